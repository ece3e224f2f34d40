#pragma once
// The Verify OTP dialog: the six-digit code, the captcha and Submit. Its
// close button brings the Send OTP dialog back a moment later.
#include <QPointer>

#include "app/modules/node/signin/SignInParts.h"

class NodeController;
class QLabel;
class QLineEdit;
class QPushButton;

namespace node_signin {

class CaptchaBox;
class OtpEntry;

class VerifyOtpDialog : public SignInCard
{
    Q_OBJECT
public:
    explicit VerifyOtpDialog(NodeController *controller, QWidget *parent = nullptr);

    OtpEntry *otpEntry() const { return m_otp; }
    QLineEdit *captchaField() const { return m_captcha; }
    CaptchaBox *captchaBox() const { return m_captchaBox; }
    QLabel *error() const { return m_error; }
    QPushButton *submit() const { return m_submit; }

private:
    void redraw();

    QPointer<NodeController> m_controller;
    OtpEntry *m_otp;
    CaptchaBox *m_captchaBox;
    QLineEdit *m_captcha;
    QLabel *m_error;
    QPushButton *m_submit;
};

} // namespace node_signin
