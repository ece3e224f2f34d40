// What the node's sign-in dialogs decide without widgets: the captcha key,
// the captcha image inside its data URL, and the field checks.
#include <QJsonArray>
#include <gtest/gtest.h>

#include "app/modules/node/signin/SignInRules.h"
#include "support/QStringPrinting.h"

using namespace node_signin;

namespace {
// Pins the rules behind the sign-in forms by calling them directly, mostly through tables of
// inputs and expected results. The captcha key functions take the clock as an argument, so a key's
// age can be set exactly. The forms keep state between calls: a change handler works out error and
// valid against what earlier calls left, so the order of calls within a test matters.
constexpr qint64 kSecond = 1000000;
// Times are in microseconds: a minute is 60 * kSecond = 60000000.
constexpr qint64 kNow = 1700000000LL * kSecond;
} // namespace

TEST(NodeCaptchaKey, ReusedForUnderAMinuteThenRenewed)
{
    // A key is its time of making less 10, written as decimal text. At kNow the key below is
    // therefore already 10 old, and the age cases start from kNow - 10 to land exactly on the
    // limit.
    EXPECT_EQ(newCaptchaKey(kNow), QString::number(kNow - 10));
    const QString key = newCaptchaKey(kNow);
    struct Case
    {
        const char *name;
        std::optional<QString> current;
        qint64 now;
        bool reused;
    };
    // The limit is exclusive: an age of 59999999 keeps the key, 60000000 renews it. A clock set
    // back makes the age negative: 30 s back still reuses the key, 2 min back does not, so a key
    // dated far ahead does not stay in use.
    const Case cases[] = {
        {"no key yet", std::nullopt, kNow, false},
        {"just made", key, kNow, true},
        {"59.9 s old", key, kNow - 10 + 60 * kSecond - 1, true},
        {"60 s old", key, kNow - 10 + 60 * kSecond, false},
        {"an hour old", key, kNow + 3600 * kSecond, false},
        {"a key that is not a number is as old as the epoch", QStringLiteral("abc"), kNow, false},
        {"clock set back by 30 s", key, kNow - 30 * kSecond, true},
        {"clock set back by 2 min", key, kNow - 120 * kSecond, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString chosen = captchaKeyFor(c.current, c.now);
        // A reused row must have a current key, since the optional is dereferenced unchecked. A
        // renewed key comes from the row's own time: for the key 60 s old it is kNow - 10 +
        // 60000000 - 10.
        EXPECT_EQ(chosen, c.reused ? *c.current : newCaptchaKey(c.now));
    }
    EXPECT_EQ(captchaKeyAge(QStringLiteral("x1"), kNow), kNow);
}

TEST(NodeCaptchaKey, ImageIsTheBase64AfterTheFirstComma)
{
    // The image bytes hold a comma themselves, but Base64 has none, so only the commas written in
    // the text can split it.
    const QByteArray png("\x89PNG,raw", 8);
    const QString b64 = QString::fromLatin1(png.toBase64());
    struct Case
    {
        const char *name;
        QJsonValue data;
        std::optional<QByteArray> image;
    };
    // Cutting "a,b," at its first comma leaves "b," before the Base64. A comma is no Base64
    // character, and decoding refuses the whole text instead of skipping it. An empty payload
    // gives no image, not an empty one.
    const Case cases[] = {
        {"data URL", QStringLiteral("data:image/png;base64,") + b64, png},
        {"no comma: decoded whole", b64, png},
        {"text after a second comma is part of the image", QStringLiteral("a,b,") + b64, std::nullopt},
        {"not Base64", QStringLiteral("data:image/png;base64,***"), std::nullopt},
        {"empty", QStringLiteral("data:,"), std::nullopt},
        {"not a text", QJsonValue(12), std::nullopt},
        {"a list", QJsonArray{b64}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(captchaImage(c.data), c.image);
    }
}

TEST(NodeSignInForms, SendOtpChecksTheMailAndTheCaptcha)
{
    struct Case
    {
        const char *mail;
        const char *error;
        bool emailValid;
    };
    // A blank mail is not valid but shows no error, so an untouched field does not complain. The
    // domain needs no dot: "a@b" passes.
    const Case cases[] = {
        {"", "", false},
        {"   ", "", false},
        {"a@b", "", true},
        {"  user.name+x@mail.example.org ", "", true},
        {"user@", "Please enter valid Email", false},
        {"user@@example.com", "Please enter valid Email", false},
        {"us er@example.com", "Please enter valid Email", false},
        {"user@example.com\n", "", true}, // trimmed before the check
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mail);
        SendOtpForm form;
        form.onMailChange(QString::fromUtf8(c.mail));
        EXPECT_EQ(form.error, QString::fromUtf8(c.error));
        EXPECT_EQ(form.emailValid, c.emailValid);
        // No captcha has been entered on this form, so even a good mail leaves it invalid.
        EXPECT_FALSE(form.valid);
    }

    SendOtpForm form;
    form.onMailChange(QStringLiteral("a@b"));
    form.onCaptchaChange(QStringLiteral("XY12"));
    EXPECT_TRUE(form.valid);
    form.onCaptchaChange(QStringLiteral("  "));
    EXPECT_EQ(form.error, QStringLiteral("Please enter captcha"));
    EXPECT_FALSE(form.valid);
    // Only the captcha changed, yet the one error line is cleared.
    form.onCaptchaChange(QStringLiteral("Q"));
    EXPECT_EQ(form.error, QString());
    // The mail accepted earlier still counts, so the captcha alone makes the form valid again.
    EXPECT_TRUE(form.valid);
}

TEST(NodeSignInForms, VerifyOtpNeedsSixCharactersAndACaptcha)
{
    VerifyOtpForm form;
    // The captcha goes in first, so that below only the code decides whether the form is valid.
    form.onCaptchaChange(QStringLiteral("AB"));
    form.onOtpChange(QStringLiteral("12345"));
    EXPECT_EQ(form.error, QStringLiteral("Please enter valid OTP"));
    EXPECT_FALSE(form.valid);
    EXPECT_EQ(form.otp, QString());
    form.onOtpChange(QStringLiteral("123456"));
    form.onOtpComplete(QStringLiteral("123456"));
    EXPECT_EQ(form.error, QString());
    EXPECT_TRUE(form.valid);
    EXPECT_EQ(form.otp, QStringLiteral("123456"));
    // Shortened again: the complete code is forgotten.
    form.onOtpChange(QStringLiteral("1234"));
    EXPECT_EQ(form.otp, QString());
    EXPECT_FALSE(form.valid);

    VerifyOtpForm noCaptcha;
    noCaptcha.onOtpChange(QStringLiteral("123456"));
    EXPECT_FALSE(noCaptcha.valid);
}
