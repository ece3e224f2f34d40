// The pending-mint tracker: the stored list under "NFT_PENDING_TRX_DETAIL"
// is worked through one entry at a time, in the background. Each entry waits
// for its receipt on the shared poller and is removed once mined: a success
// shows "Mint Success", a failure "Mint Failed", and either has price and
// stock read again. An entry whose wait gives up moves to the end of the
// list, so the entries behind it are checked, and counts the give-up in its
// stored entry; after kMaxGiveUps give-ups it is dropped with a log line.
// The next entry follows after two pauses. A mint's entry is stored before
// its broadcast; one the node refused is dropped again, ending the wait on it.
#include <QCoroTimer>

#include "app/flows/SignedWriteFlow.h"
#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftLogTag.h"
#include "core/common/Async.h"
#include "core/common/Log.h"
#include "core/storage/Storage.h"
#include "ui/toast/BrevaneToast.h"

namespace {
// Waits (each the poller's whole limit) before an entry is given up for good.
constexpr int kMaxGiveUps = 3;
} // namespace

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

void NftController::dropRefusedMint(const QString &hash)
{
    async::startDetached(removeSolvedTrx(hash), kNftLogTag + QStringLiteral("Pending"));
    if (m_pendingMintHash == hash)
        delete m_trackerWait.data();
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
        auto *wait = new QObject(this);
        m_trackerWait = wait;
        const eth::ReceiptOutcome outcome = co_await flows::awaitReceipt(m_chain.primaryRPCUrl, hash, wait);
        if (!alive)
            co_return;
        delete m_trackerWait.data();
        if (outcome == eth::ReceiptOutcome::Stopped) {
            m_pendingMintHash.clear();
            update();
            // Refused by the node: it never left, and its entry is gone.
            // Otherwise the poller went: the next write starts a new pass.
            if (storageIsOpen() && nft_pending::contains(storage().read(nft_pending::kKey), hash))
                break;
            m_pendingMints.removeIf([&hash](const MintPendingTrx &entry) { return entry.trxHash == hash; });
            continue;
        }
        if (outcome == eth::ReceiptOutcome::StillPending) {
            // The count lives in the stored entry: the screen (and this
            // controller) may go and come back between two waits.
            const QJsonValue stored = storageIsOpen() ? storage().read(nft_pending::kKey)
                                                      : QJsonValue(nft_pending::toJson(m_pendingMints));
            const int giveUps = nft_pending::waitsOf(stored, hash) + 1;
            const bool dropped = giveUps >= kMaxGiveUps;
            if (dropped)
                Log::write(kNftLogTag
                           + QStringLiteral("Pending Mint Error == no receipt after %1 waits, dropped: ").arg(giveUps)
                           + hash);
            else
                Log::write(kNftLogTag + QStringLiteral("Pending Mint Error == no receipt yet, checked again later: ")
                           + hash);
            if (dropped && hash == m_followedMint)
                m_followedMint.clear();
            const QJsonArray next = dropped ? nft_pending::withoutHash(stored, hash) : nft_pending::movedToEnd(stored, hash);
            // The stored list's listener refreshes the copy; without a store
            // the copy moves the same way.
            if (storageIsOpen())
                storage().write(nft_pending::kKey, next);
            else
                m_pendingMints = nft_pending::entries(next);
        } else {
            if (outcome == eth::ReceiptOutcome::Success)
                BrevaneToast::show(m_context, QStringLiteral("Mint Success"));
            else
                BrevaneToast::showError(m_context, QStringLiteral("Mint Failed"));
            if (hash == m_followedMint)
                m_followedMint.clear();
            // The stock changed with the mint: read it (and the price) now.
            async::startDetached(nftGlobalData(), kNftLogTag + QStringLiteral("Price"));
            update();
            co_await removeSolvedTrx(hash);
            if (!alive)
                co_return;
            m_pendingMints.removeIf([&hash](const MintPendingTrx &entry) { return entry.trxHash == hash; });
        }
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
