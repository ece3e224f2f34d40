#pragma once
// The Send OTP dialog: the e-mail, the captcha and Submit. It draws the
// controller's state on every update and forwards each edit to it.
#include <QPointer>

#include "app/modules/node/signin/SignInParts.h"

class NodeController;
class QLabel;
class QLineEdit;
class QPushButton;

namespace node_signin {

class CaptchaBox;

class SendOtpDialog : public SignInCard
{
    Q_OBJECT
public:
    explicit SendOtpDialog(NodeController *controller, QWidget *parent = nullptr);

    QLineEdit *emailField() const { return m_email; }
    QLineEdit *captchaField() const { return m_captcha; }
    CaptchaBox *captchaBox() const { return m_captchaBox; }
    QLabel *error() const { return m_error; }
    QPushButton *submit() const { return m_submit; }

private:
    void redraw();

    QPointer<NodeController> m_controller;
    QLineEdit *m_email;
    CaptchaBox *m_captchaBox;
    QLineEdit *m_captcha;
    QLabel *m_error;
    QPushButton *m_submit;
};

} // namespace node_signin
