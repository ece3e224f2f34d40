#include "app/modules/node/rewards/ClaimRewardDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "app/modules/node/signin/SignInParts.h"
#include "core/common/Async.h"
#include "ui/theme/Sizes.h"

ClaimRewardDialog::ClaimRewardDialog(NodeController *controller, QWidget *parent)
    : RewardCard(0.44, parent), m_controller(controller)
{
    QPointer<NodeController> node(controller);
    const auto rewards = [node]() -> NodeRewards * { return node ? node->rewards() : nullptr; };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(ui::Sizes::wPx(2.5), ui::Sizes::hPx(2.5), ui::Sizes::wPx(2.5), ui::Sizes::hPx(2.5));
    layout->setSpacing(ui::Sizes::hPx(1.5));
    layout->addWidget(node_signin::titleRow(
        QStringLiteral("Claim Reward"), [this] { closeLayer(); }, this));
    m_password = node_rewards::passwordField(QStringLiteral("Wallet Password"), QStringLiteral("claimPassword"), this);
    connect(m_password, &QLineEdit::textEdited, this, [rewards](const QString &text) {
        if (NodeRewards *r = rewards())
            r->onClaimPassChange(text);
    });
    layout->addWidget(node_rewards::withPaste(
        m_password,
        [rewards] {
            if (NodeRewards *r = rewards())
                async::startDetached(r->onClaimPassPaste(), kNodeLogTag + QStringLiteral("paste"));
        },
        this));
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
    if (controller)
        connect(controller, &Controller::updated, this, &ClaimRewardDialog::redraw);
    redraw();
}

void ClaimRewardDialog::redraw()
{
    if (!m_controller)
        return;
    const node_rewards::ClaimForm &form = m_controller->rewards()->claimForm();
    node_signin::showText(m_password, form.password);
    m_error->setText(form.error);
    m_claim->setEnabled(form.valid);
}
