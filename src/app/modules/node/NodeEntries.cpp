// The actions of the screen's entries (NodeEntry.h); an entry without one is
// drawn disabled. The rewards part runs on the selected node wallet, the
// refer code's activation on the first.
#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/keys/NodeKeys.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "core/common/Async.h"

void NodeController::registerEntryActions()
{
    m_rewards->setSelectedWalletSource([this]() -> std::optional<QVariantMap> {
        if (const QVariantMap *selected = selectedNodeWallet())
            return *selected;
        if (m_wallets.entries.isEmpty())
            return std::nullopt;
        return m_wallets.entries.first();
    });
    // Another selection starts its claim history over; the same one again
    // (every list reload) only looks for new rows.
    connect(this, &NodeController::claimHistoryReload, m_rewards, &NodeRewards::refreshClaims);
    connect(this, &NodeController::claimHistoryRecheck, m_rewards, &NodeRewards::recheckClaims);

    setEntryAction(NodeEntry::Withdraw,
                   [this] { async::startDetached(m_rewards->withdrawDialog(), kNodeLogTag + QStringLiteral("withdraw")); });
    setEntryAction(NodeEntry::ClaimReward, [this] { m_rewards->claimRewardDialog(); });
    // The account's refer code is activated with the first node wallet's
    // password, whichever node wallet is selected.
    setEntryAction(NodeEntry::ActivateReferCode, [this] {
        if (!m_wallets.entries.isEmpty())
            m_rewards->activateReferDialog(m_wallets.entries.first());
    });
    setEntryAction(NodeEntry::Buy,
                   [this] { async::startDetached(m_keys->checkReferByCode(), kNodeLogTag + QStringLiteral("buy key")); });
    setEntryAction(NodeEntry::RenewKey,
                   [this] { async::startDetached(m_keys->renewEntry(), kNodeLogTag + QStringLiteral("renew key")); });
    setEntryAction(NodeEntry::CopyReferCode, [this] { m_rewards->copyReferCode(); });
    setEntryAction(NodeEntry::CopyInviteLink, [this] { m_rewards->copyInviteLink(); });
}

void NodeController::runEntry(NodeEntry entry)
{
    const auto it = m_entryActions.constFind(entry);
    if (it != m_entryActions.cend() && *it)
        (*it)();
}

void NodeController::setEntryAction(NodeEntry entry, std::function<void()> action)
{
    m_entryActions.insert(entry, std::move(action));
    update();
}
