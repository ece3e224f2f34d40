/*
 * Takes a wallet password and submits a claim through NodeRewards. The password goes into the
 * ClaimForm as it is typed or pasted, and each updated signal of the controller copies the form
 * back into the widgets. A held note from NodeRewards, separate from the form, can keep the claim
 * button off even when the password is accepted.
 */
#include "app/modules/node/rewards/ClaimRewardDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "app/modules/node/rewards/PasteField.h"
#include "app/modules/node/signin/SignInParts.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

ClaimRewardDialog::ClaimRewardDialog(NodeController *controller, QWidget *parent)
    : RewardCard(0.44, parent), m_controller(controller)
{
    // Captured by value in the click handler, so a click after the controller's end finds null and
    // submits nothing.
    QPointer<NodeController> node(controller);
    const auto rewards = [node]() -> NodeRewards * { return node ? node->rewards() : nullptr; };
    QVBoxLayout *layout = node_signin::dialogColumn(this, QStringLiteral("Claim Reward"));
    m_password = node_rewards::passwordField(QStringLiteral("Wallet Password"), QStringLiteral("claimPassword"), this);
    layout->addWidget(node_rewards::pasteField(m_password, controller, &NodeRewards::onClaimPassChange,
                                               &NodeRewards::onClaimPassPaste, this));
    m_error = node_signin::errorLine(this);
    m_error->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_error);
    auto *cancel = node_rewards::outlinedButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), this);
    connect(cancel, &QPushButton::clicked, this, [this] { closeLayer(); });
    m_claim = node_rewards::actionButton(QStringLiteral("Claim"), QStringLiteral("claimButton"), this);
    connect(m_claim, &QPushButton::clicked, this, [rewards] {
        if (NodeRewards *r = rewards())
            r->submitClaim();
    });
    layout->addWidget(node_rewards::buttonRow(cancel, m_claim, this));
    m_held = ui::noteLabel(brevane_theme::theme().text(brevane_theme::TextRole::bodySmall).withColor(AppColors::appGolden),
                           QStringLiteral("claimHeldNotice"), this);
    layout->addWidget(m_held);
    if (controller)
        connect(controller, &Controller::updated, this, &ClaimRewardDialog::redraw);
    // Sets the button and the held note before the dialog is first seen, since no update need come
    // while it opens.
    redraw();
}

void ClaimRewardDialog::redraw()
{
    if (!m_controller)
        return;
    const node_rewards::ClaimForm &form = m_controller->rewards()->claimForm();
    node_signin::showText(m_password, form.password);
    m_error->setText(form.error);
    const QString held = m_controller->rewards()->claimHeldNote();
    ui::showNote(m_held, held);
    // Both conditions are needed: a valid form with a non-empty held note stays disabled, and the
    // note shown above tells why. Testing form.valid alone would let a claim start while another
    // write is still followed.
    m_claim->setEnabled(form.valid && held.isEmpty());
}
