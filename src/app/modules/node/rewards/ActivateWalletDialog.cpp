/*
 * Asks for a wallet password and submits it for one of the flows of NodeRewards. The flow given at
 * construction is passed with each edit, paste and submit and picks the form that redraw() reads,
 * so the same class serves separate forms without mixing them. Edits go to NodeRewards, and the
 * updated signal brings password, error and validity back to the widgets.
 */
#include "app/modules/node/rewards/ActivateWalletDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/signin/SignInParts.h"
#include "core/common/Async.h"
#include "ui/theme/Sizes.h"

ActivateWalletDialog::ActivateWalletDialog(NodeController *controller, NodeRewards::Flow flow, QWidget *parent)
    : RewardCard(0.66, parent), m_controller(controller), m_flow(flow)
{
    QPointer<NodeController> node(controller);
    const auto rewards = [node]() -> NodeRewards * { return node ? node->rewards() : nullptr; };
    QVBoxLayout *layout = node_signin::dialogColumn(this, QStringLiteral("Activate Account"));
    m_password = node_rewards::passwordField(QStringLiteral("Enter Wallet Password"), QStringLiteral("activatePassword"),
                                             this);
    connect(m_password, &QLineEdit::textEdited, this, [rewards, flow](const QString &text) {
        if (NodeRewards *r = rewards())
            r->onPassActivateWalletChange(flow, text);
    });
    QWidget *field = node_rewards::withPaste(
        m_password,
        [rewards, flow] {
            // The paste handler is a coroutine that a click cannot wait for, so it is started
            // detached; the tag names it in the log.
            if (NodeRewards *r = rewards())
                async::startDetached(r->onPassActivateWalletPaste(flow), kNodeLogTag + QStringLiteral("paste"));
        },
        this);
    // The field with its paste button is 60 % of the window wide and starts
    // under the title: the card is that and its margins wide.
    const int fieldWidth = qRound(ui::Sizes::recorded().width() * 0.6);
    // With a recorded width of 1280 the field becomes qRound(768.0) = 768 wide; layout margins of
    // 24 on each side would make the card 768 + 48 = 816.
    field->setFixedWidth(fieldWidth);
    const QMargins margins = layout->contentsMargins();
    setFixedWidth(fieldWidth + margins.left() + margins.right());
    layout->addWidget(field);
    m_error = node_signin::errorLine(this);
    m_error->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_error);
    m_activate = node_rewards::actionButton(QStringLiteral("Activate"), QStringLiteral("activateButton"), this);
    connect(m_activate, &QPushButton::clicked, this, [rewards, flow] {
        if (NodeRewards *r = rewards())
            r->submitActivation(flow);
    });
    layout->addWidget(m_activate);
    if (controller)
        connect(controller, &Controller::updated, this, &ActivateWalletDialog::redraw);
    redraw();
}

void ActivateWalletDialog::redraw()
{
    if (!m_controller)
        return;
    // The form is looked up by flow on each redraw, so an update caused by another flow's form
    // leaves this dialog showing its own values.
    const node_rewards::ActivationForm &form = m_controller->rewards()->activationForm(m_flow);
    node_signin::showText(m_password, form.password);
    m_error->setText(form.error);
    m_activate->setEnabled(form.valid);
}
