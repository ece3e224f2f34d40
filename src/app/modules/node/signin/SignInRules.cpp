/*
 * Holds the sign-in rules as plain functions and form structs, with the clock passed in as an
 * argument. Each change handler stores or judges one field, sets the shared error line and ends in
 * check(), which works out whether Submit is enabled.
 */
#include "app/modules/node/signin/SignInRules.h"

#include "core/models/Enums.h"
#include "core/utils/CUtil.h"

namespace node_signin {

namespace {
constexpr qint64 kMicrosPerMinute = 60LL * 1000 * 1000;
const QString kEnterCaptcha = QStringLiteral("Please enter captcha");
} // namespace

QString newCaptchaKey(qint64 nowMicros)
{
    return QString::number(nowMicros - 10);
}

qint64 captchaKeyAge(const QString &key, qint64 nowMicros)
{
    bool ok = false;
    const qint64 made = key.toLongLong(&ok);
    // A key that is not a number gets the age `nowMicros`, so with a present-day clock
    // captchaKeyFor() replaces it.
    return nowMicros - (ok ? made : 0);
}

QString captchaKeyFor(const std::optional<QString> &current, qint64 nowMicros)
{
    // Division drops the fraction towards zero: an age of 59,999,999 gives 0 and keeps the key,
    // 60,000,000 gives 1 and makes a new one.
    if (current && captchaKeyAge(*current, nowMicros) / kMicrosPerMinute == 0)
        return *current;
    return newCaptchaKey(nowMicros);
}

std::optional<QByteArray> captchaImage(const QJsonValue &data)
{
    if (!data.isString())
        return std::nullopt;
    QString text = data.toString();
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text = text.mid(comma + 1);
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

void SendOtpForm::onMailChange(const QString &text)
{
    // The raw text is kept for showing; only the trimmed copy is checked.
    email = text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // An emptied field shows no error, yet still keeps Submit disabled.
        error.clear();
        emailValid = false;
    } else if (CUtil::getRegX(RegXType::email).match(trimmed).hasMatch()) {
        error.clear();
        emailValid = true;
    } else {
        error = QStringLiteral("Please enter valid Email");
        emailValid = false;
    }
    check();
}

void SendOtpForm::onCaptchaChange(const QString &text)
{
    captcha = text;
    captchaValid = !text.trimmed().isEmpty();
    error = captchaValid ? QString() : kEnterCaptcha;
    check();
}

void VerifyOtpForm::onOtpChange(const QString &text)
{
    // Six characters or more pass. The code itself is stored by onOtpComplete(); a shorter text
    // clears it below, so no earlier code stays behind.
    if (text.size() > kOtpLength - 1) {
        error.clear();
        otpValid = true;
    } else {
        otp.clear();
        error = QStringLiteral("Please enter valid OTP");
        otpValid = false;
    }
    check();
}

void VerifyOtpForm::onCaptchaChange(const QString &text)
{
    captcha = text;
    captchaValid = !text.trimmed().isEmpty();
    error = captchaValid ? QString() : kEnterCaptcha;
    check();
}

} // namespace node_signin
