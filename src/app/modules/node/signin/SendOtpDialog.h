#pragma once
// The Send OTP dialog: the e-mail, the captcha and Submit. It draws the
// controller's state on every update and forwards each edit to it.
#include <QPointer>

#include "app/modules/node/signin/CaptchaSection.h"
#include "app/modules/node/signin/SignInParts.h"

namespace node_signin {

class SendOtpDialog : public SignInCard
{
    Q_OBJECT
public:
    explicit SendOtpDialog(NodeController *controller, QWidget *parent = nullptr);

    QLineEdit *emailField() const { return m_email; }
    QLineEdit *captchaField() const { return m_captcha.field; }
    CaptchaBox *captchaBox() const { return m_captcha.box; }
    QLabel *error() const { return m_captcha.error; }
    QPushButton *submit() const { return m_captcha.submit; }

private:
    void redraw();

    QPointer<NodeController> m_controller;
    QLineEdit *m_email;
    CaptchaSection m_captcha;
};

} // namespace node_signin
