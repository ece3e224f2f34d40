#pragma once
// What the sign-in dialogs decide without widgets: the captcha key's making
// and reuse, the captcha image inside its data URL, and the checks of the
// Send OTP and Verify OTP fields with their one error line.
#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace node_signin {

// ---- captcha key ----

// A new key: the decimal text of `nowMicros` (microseconds since the epoch) minus 10.
QString newCaptchaKey(qint64 nowMicros);
// The key's age in microseconds; a key that is not a number counts as 0.
qint64 captchaKeyAge(const QString &key, qint64 nowMicros);
// The key to ask with: `current` while its age in whole minutes is 0 (under
// 60 s either way), else a new one.
QString captchaKeyFor(const std::optional<QString> &current, qint64 nowMicros);

// The image of a captcha answer's data: the Base64 after the first ",", or
// the whole text without one. Nothing for data that is not a text or does
// not decode.
std::optional<QByteArray> captchaImage(const QJsonValue &data);

// ---- Send OTP ----

struct SendOtpForm
{
    QString email;
    QString captcha;
    QString error;
    bool emailValid = false;
    bool captchaValid = false;
    bool valid = false; // Submit enabled

    void onMailChange(const QString &text);
    void onCaptchaChange(const QString &text);
    void check() { valid = emailValid && captchaValid; }
};

// ---- Verify OTP ----

struct VerifyOtpForm
{
    QString otp; // the complete code, else ""
    QString captcha;
    QString error;
    bool otpValid = false;
    bool captchaValid = false;
    bool valid = false; // Submit enabled

    // The code entry's change (then check()), and its completion.
    void onOtpChange(const QString &text);
    void onOtpComplete(const QString &text) { otp = text; }
    void onCaptchaChange(const QString &text);
    void check() { valid = otpValid && captchaValid; }
};

inline constexpr int kOtpLength = 6;

} // namespace node_signin
