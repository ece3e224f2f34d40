#include "app/modules/node/signin/SendOtpDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/signin/CaptchaBox.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

namespace node_signin {

SendOtpDialog::SendOtpDialog(NodeController *controller, QWidget *parent) : SignInCard(parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    QPointer<NodeController> node(controller);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(ui::Sizes::wPx(2.5), ui::Sizes::hPx(2.5), ui::Sizes::wPx(2.5), ui::Sizes::hPx(2.5));
    layout->setSpacing(ui::Sizes::hPx(1.5));
    layout->addWidget(titleRow(
        QStringLiteral("Send OTP"), [this] { closeLayer(); }, this));
    layout->addWidget(ui::textLabel(QStringLiteral("Enter your email to login/signup"),
                                    t.text(brevane_theme::TextRole::bodyMedium), this));
    m_email = textField(QStringLiteral("Enter Mail"), QStringLiteral("emailField"), this);
    connect(m_email, &QLineEdit::textEdited, this, [node](const QString &text) {
        if (node)
            node->onMailChange(text);
    });
    layout->addWidget(m_email);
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
            node->onSendOtpCaptchaChange(text);
    });
    layout->addWidget(m_captcha);
    m_error = errorLine(this);
    layout->addWidget(m_error);
    m_submit = submitButton(this);
    connect(m_submit, &QPushButton::clicked, this, [node] {
        if (node)
            node->submitSendOtp();
    });
    layout->addWidget(m_submit);

    if (controller)
        connect(controller, &Controller::updated, this, &SendOtpDialog::redraw);
    redraw();
}

void SendOtpDialog::redraw()
{
    if (!m_controller)
        return;
    const SendOtpForm &form = m_controller->sendOtpForm();
    showText(m_email, form.email);
    showText(m_captcha, form.captcha);
    m_captchaBox->show(m_controller->captchaLoaded(), m_controller->captchaImage(), m_controller->captchaError());
    m_error->setText(form.error);
    m_submit->setEnabled(form.valid);
}

} // namespace node_signin
