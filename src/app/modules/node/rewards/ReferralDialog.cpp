/*
 * Shows the referral question and passes its answers to NodeRewards, which holds the form. An edit
 * changes the form there, the controller's updated signal calls redraw(), and redraw() copies
 * text, error and verdict back into the widgets. The two buttons either go on without a code or
 * start the check of the typed one.
 */
#include "app/modules/node/rewards/ReferralDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "app/modules/node/rewards/PasteField.h"
#include "app/modules/node/signin/SignInParts.h"
#include "core/common/Async.h"

ReferralDialog::ReferralDialog(NodeController *controller, QWidget *parent)
    : RewardCard(0.44, parent), m_controller(controller)
{
    // The click handlers hold this guarded pointer and ask for the rewards at click time, so a
    // click after the controller's end does nothing.
    QPointer<NodeController> node(controller);
    const auto rewards = [node]() -> NodeRewards * { return node ? node->rewards() : nullptr; };
    QVBoxLayout *layout = node_signin::dialogColumn(this, QStringLiteral("Refer Code"));
    m_code = node_signin::textField(QStringLiteral("Enter Refer Code"), QStringLiteral("referralCode"), this);
    layout->addWidget(
        node_rewards::pasteField(m_code, controller, &NodeRewards::onReferralChange, &NodeRewards::onReferralPaste, this));
    m_error = node_signin::errorLine(this);
    m_error->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_error);
    m_without = node_rewards::outlinedButton(QStringLiteral("Without Referral"), QStringLiteral("withoutReferral"), this);
    connect(m_without, &QPushButton::clicked, this, [rewards] {
        if (NodeRewards *r = rewards())
            r->withoutReferral();
    });
    m_submit = node_signin::submitButton(this);
    connect(m_submit, &QPushButton::clicked, this, [rewards] {
        // The form is asked again at the click, not the button's state. The code goes into the
        // coroutine by value, so later edits do not change a request under way.
        if (NodeRewards *r = rewards(); r && r->referralForm().valid)
            async::startDetached(r->setReferCode(r->referralForm().code), kNodeLogTag + QStringLiteral("set refer"));
    });
    layout->addWidget(node_rewards::buttonRow(m_without, m_submit, this));
    if (controller)
        connect(controller, &Controller::updated, this, &ReferralDialog::redraw);
    // The first fill: without it the submit button would keep its initial state until the next
    // update.
    redraw();
}

void ReferralDialog::redraw()
{
    if (!m_controller)
        return;
    const node_rewards::ReferralForm &form = m_controller->rewards()->referralForm();
    node_signin::showText(m_code, form.code);
    m_error->setText(form.error);
    m_submit->setEnabled(form.valid);
}
