/*
 * Builds the dialog that asks for an e-mail and a captcha. Edits go to the controller, whose
 * update signal runs redraw(), which copies the controller's form back into the widgets. The
 * dialog keeps no form state of its own.
 */
#include "app/modules/node/signin/SendOtpDialog.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

namespace node_signin {

SendOtpDialog::SendOtpDialog(NodeController *controller, QWidget *parent) : SignInCard(parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    QPointer<NodeController> node(controller);
    QVBoxLayout *layout = dialogColumn(this, QStringLiteral("Send OTP"));
    layout->addWidget(ui::textLabel(QStringLiteral("Enter your email to login/signup"),
                                    t.text(brevane_theme::TextRole::bodyMedium), this));
    m_email = textField(QStringLiteral("Enter Mail"), QStringLiteral("emailField"), this);
    // textEdited reports only the user's typing, so the setText() done by redraw() does not come
    // back here as an edit.
    connect(m_email, &QLineEdit::textEdited, this, [node](const QString &text) {
        if (node)
            node->onMailChange(text);
    });
    layout->addWidget(m_email);
    m_captcha = CaptchaSection::add(layout, controller, &NodeController::onSendOtpCaptchaChange,
                                    &NodeController::submitSendOtp);

    if (controller)
        connect(controller, &Controller::updated, this, &SendOtpDialog::redraw);
    // Fills the widgets from the form at once, without waiting for the first update.
    redraw();
}

void SendOtpDialog::redraw()
{
    if (!m_controller)
        return;
    const SendOtpForm &form = m_controller->sendOtpForm();
    // The form keeps the e-mail untrimmed, so this comparison matches while the user types a
    // space.
    showText(m_email, form.email);
    m_captcha.show(*m_controller, form.captcha, form.error, form.valid);
}

} // namespace node_signin
