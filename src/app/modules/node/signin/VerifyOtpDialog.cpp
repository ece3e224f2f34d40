/*
 * Builds the dialog that takes the one-time code and a captcha. Code edits and the finished code
 * reach the controller through two separate signals, and each controller update runs redraw(),
 * which refreshes the captcha section, the error and Submit.
 */
#include "app/modules/node/signin/VerifyOtpDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/signin/OtpEntry.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

namespace node_signin {

VerifyOtpDialog::VerifyOtpDialog(NodeController *controller, QWidget *parent) : SignInCard(parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    QPointer<NodeController> node(controller);
    // Passing a function here replaces the default of closing the layer: the cross asks the
    // controller to close instead.
    QVBoxLayout *layout = dialogColumn(this, QStringLiteral("Verify OTP"), 1.5, [node] {
        if (node)
            node->closeVerifyOtp();
    });
    // Read once, so the sentence keeps the address known when the dialog was made.
    const QString email = controller ? controller->verifyEmail() : QString();
    auto *check = ui::textLabel(QStringLiteral("Check ") + email + QStringLiteral(" to find the OTP"),
                                t.text(brevane_theme::TextRole::bodyMedium), this);
    // Keeps the label from reading markup in the address as rich text.
    check->setTextFormat(Qt::PlainText);
    check->setWordWrap(true);
    layout->addWidget(check);
    m_otp = new OtpEntry(this);
    connect(m_otp, &QLineEdit::textEdited, this, [node](const QString &text) {
        if (node)
            node->onOtpChange(text);
    });
    // VerifyOtpForm::onOtpChange() only judges the length, so the code to submit has to arrive
    // through this signal.
    connect(m_otp, &OtpEntry::completed, this, [node](const QString &code) {
        if (node)
            node->onOtpComplete(code);
    });
    layout->addWidget(m_otp);
    m_captcha = CaptchaSection::add(layout, controller, &NodeController::onVerifyOtpCaptchaChange,
                                    &NodeController::submitVerifyOtp);

    if (controller)
        connect(controller, &Controller::updated, this, &VerifyOtpDialog::redraw);
    redraw();
}

void VerifyOtpDialog::redraw()
{
    if (!m_controller)
        return;
    // The code entry is not written back from the form: a short code is stored as "", and showing
    // that would wipe what the user is typing.
    const VerifyOtpForm &form = m_controller->verifyOtpForm();
    m_captcha.show(*m_controller, form.captcha, form.error, form.valid);
}

} // namespace node_signin
