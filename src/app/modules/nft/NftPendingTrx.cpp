// The pending-mint tracker: the stored list under "NFT_PENDING_TRX_DETAIL"
// is worked through one entry at a time, in the background. Each entry waits
// for its receipt on the shared poller, is removed once mined (success or
// failure; a failure is told), and the next entry follows after two pauses.
// An entry whose wait gives up stays stored and the tracker goes idle; the
// next write of the key (the next mint) starts it again, oldest entry first.
#include <QCoroTimer>

#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftLogTag.h"
#include "core/common/Async.h"
#include "core/common/Log.h"
#include "core/storage/Storage.h"
#include "ui/toast/BrevaneToast.h"

QCoro::Task<void> NftController::addPendingTrx(QString hash)
{
    if (storageIsOpen())
        storage().write(nft_pending::kKey, nft_pending::appended(storage().read(nft_pending::kKey), hash));
    co_return;
}

QCoro::Task<void> NftController::removeSolvedTrx(QString hash)
{
    if (storageIsOpen())
        storage().write(nft_pending::kKey, nft_pending::withoutHash(storage().read(nft_pending::kKey), hash));
    co_return;
}

void NftController::onPendingChanged(const QJsonValue &value)
{
    if (value.isArray())
        m_pendingMints = nft_pending::entries(value);
    if (m_pendingMintHash.isEmpty() && !m_trackerBusy)
        async::startDetached(startHandlePendingTrx(), kNftLogTag + QStringLiteral("Pending"));
}

QCoro::Task<void> NftController::startHandlePendingTrx()
{
    auto alive = guard();
    if (m_trackerBusy)
        co_return;
    m_trackerBusy = true;
    while (!m_pendingMints.isEmpty()) {
        const QString hash = m_pendingMints.first().trxHash;
        m_pendingMintHash = hash;
        update();
        const int status = co_await checkMintTrx(hash);
        if (!alive)
            co_return;
        if (status == 0) {
            Log::write(kNftLogTag + QStringLiteral("Pending Mint Error == no receipt yet for ") + hash);
            break;
        }
        if (status == 2)
            BrevaneToast::showError(m_context, QStringLiteral("Mint Failed"));
        update();
        co_await removeSolvedTrx(hash);
        if (!alive)
            co_return;
        m_pendingMints.removeIf([&hash](const MintPendingTrx &entry) { return entry.trxHash == hash; });
        co_await QCoro::sleepFor(m_timings.pendingPause);
        if (!alive)
            co_return;
        m_pendingMintHash.clear();
        update();
        co_await QCoro::sleepFor(m_timings.pendingPause);
        if (!alive)
            co_return;
    }
    m_pendingMintHash.clear();
    m_trackerBusy = false;
    update();
}
