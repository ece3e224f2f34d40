/*
 * Builds a card with fields for a code, an address and a password, and keeps it in step with the
 * ActivateReferForm held by NodeRewards. Edits go from the fields into NodeRewards, and the
 * controller's updated signal runs redraw(), which copies the form back into the widgets. The
 * tick, the error text and the state of the submit button therefore follow the form and are not
 * worked out here. Submitting passes no values, because the form already has them.
 */
#include "app/modules/node/rewards/ActivateReferDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "app/modules/node/rewards/PasteField.h"
#include "app/modules/node/signin/SignInParts.h"
#include "core/utils/Web3Utils.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

ActivateReferDialog::ActivateReferDialog(NodeController *controller, QWidget *parent)
    : RewardCard(0.5, parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    // The lambdas below capture this guarded pointer by value, so an edit or click that comes
    // after the controller is destroyed gets null from rewards() and does nothing.
    QPointer<NodeController> node(controller);
    const auto rewards = [node]() -> NodeRewards * { return node ? node->rewards() : nullptr; };
    QVBoxLayout *layout = node_signin::dialogColumn(this, QStringLiteral("Reward Claim Address"), 1.2);

    auto *codeRow = new QWidget(this);
    auto *codeLayout = new QHBoxLayout(codeRow);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    m_code = node_signin::textField(QStringLiteral("Enter Refer Code"), QStringLiteral("activateReferCode"), codeRow);
    // textEdited is emitted for the user's own edits and not for setText(), so text put in by the
    // program does not come back here as a new edit.
    connect(m_code, &QLineEdit::textEdited, this, [rewards](const QString &text) {
        if (NodeRewards *r = rewards())
            r->onActivateReferCodeChange(text);
    });
    codeLayout->addWidget(m_code, 1);
    m_tick = new QLabel(QStringLiteral("\u2714"), codeRow);
    m_tick->setObjectName(QStringLiteral("codeTick"));
    m_tick->setStyleSheet(QStringLiteral("color: #0ECB81; font-size: 18px;"));
    codeLayout->addWidget(m_tick);
    layout->addWidget(codeRow);

    auto *help = ui::textLabel(QStringLiteral("You can choose or change the above referral code. "
                                              "<span style='color:%1'>Example:- AB12CD-1234</span>")
                                   .arg(t.colorScheme.primary.name()),
                               t.text(TextRole::bodySmall), this);
    help->setTextFormat(Qt::RichText);
    layout->addWidget(help);

    m_address = node_signin::textField(QStringLiteral("Enter Address"), QStringLiteral("activateReferAddress"), this);
    layout->addWidget(node_rewards::pasteField(m_address, controller, &NodeRewards::onActivateReferAddChange,
                                               &NodeRewards::onPasteActivateReferAdd, this));

    m_password = node_rewards::passwordField(QStringLiteral("Enter Password"), QStringLiteral("activateReferPassword"),
                                             this);
    layout->addWidget(node_rewards::pasteField(m_password, controller, &NodeRewards::onActivateReferPassChange,
                                               &NodeRewards::onPasteActivateReferPass, this));

    m_wallet = ui::textLabel(QString(), t.text(TextRole::bodySmall), this);
    m_wallet->setObjectName(QStringLiteral("walletLine"));
    // The line is built around wallet data, so it is fixed to plain text: a "<" in it is shown as
    // a character and never read as markup.
    m_wallet->setTextFormat(Qt::PlainText);
    layout->addWidget(m_wallet);
    auto *note = ui::textLabel(QStringLiteral("Note: Please enter the Brevane wallet address where you'd like your "
                                              "referral income to be deposited. Ensure that this address cannot be "
                                              "changed."),
                               t.text(TextRole::bodySmall), this);
    note->setWordWrap(true);
    layout->addWidget(note);

    m_error = node_signin::errorLine(this);
    m_error->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_error);
    auto *cancel = node_rewards::outlinedButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), this);
    connect(cancel, &QPushButton::clicked, this, [this] { closeLayer(); });
    m_submit = node_signin::submitButton(this);
    connect(m_submit, &QPushButton::clicked, this, [rewards] {
        if (NodeRewards *r = rewards())
            r->submitActivateRefer();
    });
    layout->addWidget(node_rewards::buttonRow(cancel, m_submit, this));
    // With a null controller the dialog is still built, but nothing is connected and redraw()
    // returns at once. The dialog is the context object of the connection, which therefore ends
    // with it.
    if (controller)
        connect(controller, &Controller::updated, this, &ActivateReferDialog::redraw);
    // The form may already hold values when the dialog opens, so they are drawn now instead of at
    // the next update.
    redraw();
}

void ActivateReferDialog::redraw()
{
    // Once the controller is gone the dialog keeps what it last showed.
    if (!m_controller)
        return;
    const NodeRewards *rewards = m_controller->rewards();
    const node_rewards::ActivateReferForm &form = rewards->activateReferForm();
    node_signin::showText(m_code, form.code);
    m_tick->setVisible(form.codeValid);
    node_signin::showText(m_address, form.address);
    node_signin::showText(m_password, form.password);
    const QString address = node_rewards::textOf(rewards->activateReferWallet(), QStringLiteral("walletAddress"));
    m_wallet->setText(QStringLiteral("Fill Password of (") + web3_wallet_backend::Utils::shortForm(address)
                      + QStringLiteral(")"));
    m_error->setText(form.error);
    // The form's own verdict is the sole condition for submitting; a new rule for a field belongs
    // where form.valid is set, not here.
    m_submit->setEnabled(form.valid);
}
