#pragma once
// The lower part both sign-in dialogs end with: the captcha box, the captcha
// field, the error line and Submit. Edits and taps go to the controller; the
// dialog hands its form's state back through show().
#include <QString>

class NodeController;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace node_signin {

class CaptchaBox;

struct CaptchaSection
{
    using Edit = void (NodeController::*)(const QString &);
    using Submit = void (NodeController::*)();

    // Adds the four rows to `layout`: the field's edits go to `onCaptcha`, Submit to `onSubmit`.
    static CaptchaSection add(QVBoxLayout *layout, NodeController *controller, Edit onCaptcha, Submit onSubmit);

    // The controller's captcha, and the form's captcha text, error line and whether it may be sent.
    void show(const NodeController &controller, const QString &captcha, const QString &message, bool valid) const;

    CaptchaBox *box = nullptr;
    QLineEdit *field = nullptr;
    QLabel *error = nullptr;
    QPushButton *submit = nullptr;
};

} // namespace node_signin
