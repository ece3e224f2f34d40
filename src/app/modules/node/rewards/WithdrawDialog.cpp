/*
 * Builds the withdrawal form and keeps it in step with the WithdrawForm reached through the
 * controller's rewards object. An edit or click goes out by calling a NodeRewards method. State
 * comes back through Controller::updated, which runs redraw() to copy the form, the captcha and
 * the held note into the widgets. The dialog keeps no verdict of its own: each redraw decides from
 * the form and the held note whether the button can be pressed.
 */
#include "app/modules/node/rewards/WithdrawDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "app/modules/node/rewards/PasteField.h"
#include "app/modules/node/signin/CaptchaBox.h"
#include "app/modules/node/signin/SignInParts.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/Dropdown.h"
#include "ui/widgets/TextLabel.h"

using node_signin::showText;

WithdrawDialog::WithdrawDialog(NodeController *controller, QWidget *parent)
    : RewardCard(0.6, parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    // The handlers below can outlive the controller, so they hold a guarded pointer and look the
    // rewards object up at each call. Once the controller is destroyed the lookup gives null and
    // the edit or click does nothing.
    QPointer<NodeController> node(controller);
    const auto rewards = [node]() -> NodeRewards * { return node ? node->rewards() : nullptr; };
    QVBoxLayout *layout = node_signin::dialogColumn(this, QStringLiteral("Fund Withdraw"), 1.2);
    if (auto *label = findChild<QLabel *>(QStringLiteral("dialogTitle")))
        label->setAlignment(Qt::AlignCenter);

    // Filled like the dialog's text fields below it.
    auto *coin = new ui::Dropdown(QStringLiteral("withdrawCoin"), QStringLiteral("Select Withdraw Asset"),
                                  t.colorScheme.background, this);
    coin->setChoices({{node_rewards::kBrv, std::nullopt}, {node_rewards::kBrvn, std::nullopt}}, 0);
    m_coin = coin;
    m_coin->setMinimumHeight(ui::Sizes::hPx(4.5));
    m_coin->setFont(t.text(brevane_theme::TextRole::bodyLarge).font());
    // activated fires for the user's own choice only, so the setCurrentText() in redraw() is not
    // sent back as a new choice.
    connect(m_coin, &QComboBox::activated, this, [this, rewards](int) {
        if (NodeRewards *r = rewards())
            r->onWithdrawCoinChange(m_coin->currentText());
    });
    layout->addWidget(m_coin);

    m_address = node_signin::textField(QStringLiteral("Address"), QStringLiteral("withdrawAddress"), this);
    layout->addWidget(node_rewards::pasteField(m_address, controller, &NodeRewards::onWithdrawAddChange,
                                               &NodeRewards::onPasteWithdrawAdd, this));

    m_amount = node_signin::textField(QStringLiteral("Amount"), QStringLiteral("withdrawAmount"), this);
    connect(m_amount, &QLineEdit::textEdited, this, [this, rewards](const QString &text) {
        // Only the leading amount survives an edit: digits, one point, 18 decimals.
        const QString kept = node_rewards::filterAmount(text);
        // setText() moves the cursor to the end, so the position is read first and capped at the
        // kept length. Typing "x" after the 2 of "12.5" gives "12x.5", which is cut to "12", and
        // the cursor goes from 3 to 2. setText() does not emit textEdited, so this handler is not
        // entered again.
        if (kept != text) {
            const int cursor = qMin(m_amount->cursorPosition(), int(kept.size()));
            m_amount->setText(kept);
            m_amount->setCursorPosition(cursor);
        }
        if (NodeRewards *r = rewards())
            r->onWithdrawAmtChange(kept);
    });
    layout->addWidget(m_amount);

    m_password = node_rewards::passwordField(QStringLiteral("Wallet Password"), QStringLiteral("withdrawPassword"), this);
    layout->addWidget(node_rewards::pasteField(m_password, controller, &NodeRewards::onWithdrawPassChange,
                                               &NodeRewards::onPasteWithdrawPass, this));

    m_captchaBox = new node_signin::CaptchaBox(
        [rewards] {
            if (NodeRewards *r = rewards())
                r->reloadWithdrawCaptcha();
        },
        this);
    layout->addWidget(m_captchaBox);
    m_captcha = node_signin::textField(QStringLiteral("Captcha"), QStringLiteral("withdrawCaptcha"), this);
    connect(m_captcha, &QLineEdit::textEdited, this, [rewards](const QString &text) {
        if (NodeRewards *r = rewards())
            r->onWithdrawCaptchaChange(text);
    });
    layout->addWidget(m_captcha);

    // One band for the error line or, while it is empty and "Withdraw" is
    // off, the reason why, in the quieter colour.
    auto *band = new QWidget(this);
    // The height is fixed so that the buttons below stay in place when a text appears, changes or
    // goes away.
    band->setFixedHeight(ui::Sizes::hPx(4.8));
    auto *bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    m_error = node_signin::errorLine(band);
    m_error->setAlignment(Qt::AlignCenter);
    bandLayout->addWidget(m_error);
    m_reason = ui::textLabel(QString(), t.text(brevane_theme::TextRole::bodySmall).withColor(t.colorScheme.onSurface), band);
    m_reason->setObjectName(QStringLiteral("withdrawReason"));
    m_reason->setAlignment(Qt::AlignCenter);
    m_reason->setWordWrap(true);
    bandLayout->addWidget(m_reason);
    layout->addWidget(band);

    auto *cancel = node_rewards::outlinedButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), this);
    connect(cancel, &QPushButton::clicked, this, [this] { closeLayer(); });
    m_withdraw = node_rewards::actionButton(QStringLiteral("Withdraw"), QStringLiteral("withdrawButton"), this);
    connect(m_withdraw, &QPushButton::clicked, this, [rewards] {
        if (NodeRewards *r = rewards())
            r->submitWithdraw();
    });
    layout->addWidget(node_rewards::buttonRow(cancel, m_withdraw, this));
    m_held = ui::noteLabel(brevane_theme::theme().text(brevane_theme::TextRole::bodySmall).withColor(AppColors::appGolden),
                           QStringLiteral("withdrawHeldNotice"), this);
    layout->addWidget(m_held);

    if (controller)
        connect(controller, &Controller::updated, this, &WithdrawDialog::redraw);
    // The signal only brings later changes, so the state that already exists is drawn once here.
    redraw();
}

void WithdrawDialog::redraw()
{
    // The guarded pointer is null once the controller is destroyed; the dialog then keeps what it
    // last showed.
    if (!m_controller)
        return;
    const node_rewards::WithdrawForm &form = m_controller->rewards()->withdrawForm();
    if (m_coin->currentText() != form.coin)
        m_coin->setCurrentText(form.coin);
    showText(m_address, form.address);
    showText(m_amount, form.amount);
    showText(m_password, form.password);
    showText(m_captcha, form.captcha);
    m_captchaBox->show(m_controller->captchaLoaded(), m_controller->captchaImage(), m_controller->captchaError());
    m_error->setText(form.error);
    m_error->setVisible(!form.error.isEmpty());
    const QString reason = form.blockedReason();
    m_reason->setText(reason);
    // The reason gives way to the error line, so at most one of the two labels is shown in the
    // band.
    m_reason->setVisible(form.error.isEmpty() && !reason.isEmpty());
    const QString held = m_controller->rewards()->withdrawHeldNote();
    ui::showNote(m_held, held);
    // A valid form is not enough: the button also stays off while the held note has text. The
    // tooltip carries the form's reason even when the error line hides its label, and the held
    // note is shown separately.
    m_withdraw->setEnabled(form.valid && held.isEmpty());
    m_withdraw->setToolTip(reason);
}
