// The refer state the header shows; the rewards part owns and loads it
// (rewards/NodeRewards.cpp).
#include "app/modules/node/NodeController.h"
#include "app/modules/node/rewards/NodeRewards.h"

const QList<QVariantMap> &NodeController::referNodes() const
{
    return m_rewards->referNodes();
}

const QString &NodeController::ownReferCode() const
{
    return m_rewards->ownReferCode();
}

const QString &NodeController::inviteLink() const
{
    return m_rewards->inviteLink();
}

bool NodeController::referCodeLoading() const
{
    return m_rewards->referCodeLoading();
}

bool NodeController::showActivateReferCode() const
{
    return m_rewards->showActivateReferCode();
}
