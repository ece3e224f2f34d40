#pragma once
// The Verify OTP dialog: the six-digit code, the captcha and Submit. Its
// close button brings the Send OTP dialog back a moment later.
#include <QPointer>

#include "app/modules/node/signin/CaptchaSection.h"
#include "app/modules/node/signin/SignInParts.h"

namespace node_signin {

class OtpEntry;

class VerifyOtpDialog : public SignInCard
{
    Q_OBJECT
public:
    explicit VerifyOtpDialog(NodeController *controller, QWidget *parent = nullptr);

    OtpEntry *otpEntry() const { return m_otp; }
    QLineEdit *captchaField() const { return m_captcha.field; }
    CaptchaBox *captchaBox() const { return m_captcha.box; }
    QLabel *error() const { return m_captcha.error; }
    QPushButton *submit() const { return m_captcha.submit; }

private:
    void redraw();

    QPointer<NodeController> m_controller;
    OtpEntry *m_otp;
    CaptchaSection m_captcha;
};

} // namespace node_signin
