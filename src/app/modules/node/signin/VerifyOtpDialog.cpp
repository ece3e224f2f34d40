#include "app/modules/node/signin/VerifyOtpDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/signin/CaptchaBox.h"
#include "app/modules/node/signin/OtpEntry.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

namespace node_signin {

VerifyOtpDialog::VerifyOtpDialog(NodeController *controller, QWidget *parent) : SignInCard(parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    QPointer<NodeController> node(controller);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(ui::Sizes::wPx(2.5), ui::Sizes::hPx(2.5), ui::Sizes::wPx(2.5), ui::Sizes::hPx(2.5));
    layout->setSpacing(ui::Sizes::hPx(1.5));
    layout->addWidget(titleRow(
        QStringLiteral("Verify OTP"),
        [node] {
            if (node)
                node->closeVerifyOtp();
        },
        this));
    const QString email = controller ? controller->verifyEmail() : QString();
    auto *check = ui::textLabel(QStringLiteral("Check ") + email + QStringLiteral(" to find the OTP"),
                                t.text(brevane_theme::TextRole::bodyMedium), this);
    check->setTextFormat(Qt::PlainText);
    check->setWordWrap(true);
    layout->addWidget(check);
    m_otp = new OtpEntry(this);
    connect(m_otp, &QLineEdit::textEdited, this, [node](const QString &text) {
        if (node)
            node->onOtpChange(text);
    });
    connect(m_otp, &OtpEntry::completed, this, [node](const QString &code) {
        if (node)
            node->onOtpComplete(code);
    });
    layout->addWidget(m_otp);
    m_captchaBox = new CaptchaBox(
        [node] {
            if (node)
                node->refreshCaptcha();
        },
        this);
    layout->addWidget(m_captchaBox);
    m_captcha = textField(QStringLiteral("Enter Captcha"), QStringLiteral("captchaField"), this);
    connect(m_captcha, &QLineEdit::textEdited, this, [node](const QString &text) {
        if (node)
            node->onVerifyOtpCaptchaChange(text);
    });
    layout->addWidget(m_captcha);
    m_error = errorLine(this);
    layout->addWidget(m_error);
    m_submit = submitButton(this);
    connect(m_submit, &QPushButton::clicked, this, [node] {
        if (node)
            node->submitVerifyOtp();
    });
    layout->addWidget(m_submit);

    if (controller)
        connect(controller, &Controller::updated, this, &VerifyOtpDialog::redraw);
    redraw();
}

void VerifyOtpDialog::redraw()
{
    if (!m_controller)
        return;
    const VerifyOtpForm &form = m_controller->verifyOtpForm();
    showText(m_captcha, form.captcha);
    m_captchaBox->show(m_controller->captchaLoaded(), m_controller->captchaImage(), m_controller->captchaError());
    m_error->setText(form.error);
    m_submit->setEnabled(form.valid);
}

} // namespace node_signin
