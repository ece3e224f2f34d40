// The pending-mint tracker: the stored list under "NFT_PENDING_TRX_DETAIL"
// is worked through one entry at a time, in the background. Each entry waits
// for its receipt on the shared poller and is removed once mined: a success
// shows "Mint Success", a failure "Mint Failed", and either has price and
// stock read again. An entry whose wait gives up moves to the end of the
// list, so the entries behind it are checked, and counts the give-up in its
// stored entry; after kMaxGiveUps give-ups it is dropped with a log line.
// The next entry follows after two pauses. A mint's entry is stored (and on
// disk) before its broadcast; one the node refused is dropped again, ending
// the wait on it. An entry held (every mint that left, answered or not) is
// never dropped for its waits: it holds the wallet's Mint, across screens
// and runs, until the chain settles it, which its own follow finds (its
// receipt, or its nonce taken, which drops it). With no screen of its chain
// tracking the list then, that follow tells the end by a toast naming it. A screen works only on the entries of its own
// chain (and on those of earlier versions, which name none): the others stay in the stored list as they are, for a screen on
// their chain; the list's writes change entries by hash and keep all others. Every entry stored with its signed bytes is
// sent again while no node knows it (by its follow, and by the tracker's wait): from the start of a run (followStoredMints),
// and at each opening; what the node answers to a re-send drops nothing (only the chain ends a mint that has left).
#include <QCoroTimer>

#include "app/flows/FollowedWrites.h"
#include "app/flows/SignedWriteFlow.h"
#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftLogTag.h"
#include "core/common/Async.h"
#include "core/common/DecimalText.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "core/common/RunEnd.h"
#include "core/storage/Storage.h"
#include "store/DBController.h"
#include "ui/toast/BrevaneToast.h"

namespace {
// Waits (each the poller's whole limit) before an entry is given up for good.
constexpr int kMaxGiveUps = 3;

// Where the mint was signed; 0 for the chain of an entry of an earlier
// version, which names none.
flows::SignedAt signedAtOf(const MintPendingTrx &entry, const BigInt &nonce)
{
    return flows::SignedAt{entry.from, nonce, plainCount(entry.chainId).value_or(BigInt(0))};
}
} // namespace

QJsonArray NftController::dropUnreadableMints()
{
    return flows::keepReadable(nft_pending::kKey, &nft_pending::readable, nft_pending::kMaxEntries,
                               kNftLogTag + QStringLiteral("Pending Mint == "));
}

QCoro::Task<void> NftController::dropUnreadableMintsOnWorkPool()
{
    (void)co_await flows::keepReadableOnWorkPool(nft_pending::kKey, &nft_pending::readable, nft_pending::kMaxEntries,
                                                 kNftLogTag + QStringLiteral("Pending Mint == "));
}

QCoro::Task<void> NftController::addPendingTrx(QString hash)
{
    MintPendingTrx entry;
    entry.trxHash = hash;
    co_await addPendingTrx(entry);
}

QCoro::Task<void> NftController::addPendingTrx(MintPendingTrx entry)
{
    auto change = [entry](const QJsonValue &stored) { return QJsonValue(nft_pending::appended(stored, entry)); };
    co_await flows::rememberOnDisk(nft_pending::kKey, change, QStringLiteral("mint"), nft_pending::kMaxEntries);
}

void NftController::releaseMint(const QString &hash)
{
    if (!storageIsOpen())
        return;
    const QJsonValue stored = storage().read(nft_pending::kKey);
    if (nft_pending::isHeld(stored, hash))
        storage().write(nft_pending::kKey, nft_pending::released(stored, hash));
}

QCoro::Task<void> NftController::rememberMintCancel(QString hash, QString cancel)
{
    auto change = [hash, cancel](const QJsonValue &stored) {
        return QJsonValue(nft_pending::withCancel(stored, hash, cancel));
    };
    co_await flows::rememberOnDisk(nft_pending::kKey, change, QStringLiteral("cancel"), nft_pending::kMaxEntries);
}

void NftController::forgetMintCancel(const QString &hash, const QString &cancel)
{
    if (!storageIsOpen())
        return;
    const QJsonValue stored = storage().read(nft_pending::kKey);
    for (const MintPendingTrx &entry : nft_pending::entries(stored))
        if (entry.trxHash == hash && entry.cancel == cancel.toLower()) {
            storage().write(nft_pending::kKey, nft_pending::withCancel(stored, hash, QString()));
            return;
        }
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
        m_pendingMints = nft_pending::entriesOn(value, m_chain.chainId);
    followHeldMints(value);
    if (m_pendingMintHash.isEmpty() && !m_trackerBusy)
        async::startDetached(startHandlePendingTrx(), kNftLogTag + QStringLiteral("Pending"));
}

QCoro::Task<eth::FollowEnd> NftController::followMint(MintPendingTrx entry, Chain chain)
{
    const std::optional<BigInt> nonce = plainCount(entry.nonce);
    if (!nonce)
        co_return eth::FollowEnd{}; // only its receipt can tell: the tracker's
    const BigInt paidOn = plainCount(chain.chainId).value_or(BigInt(0));
    const eth::FollowEnd end = co_await flows::followRemembered(
        {chain.primaryRPCUrl, entry.trxHash, signedAtOf(entry, *nonce), entry.signedBytes, paidOn, entry.cancel});
    // The stored list changes whether or not a screen is there to show it.
    if (end.end == eth::SentEnd::Success || end.end == eth::SentEnd::Failed) {
        // A tracker tells it once it is released; one that told it already
        // removed it.
        const bool untold = storageIsOpen() && nft_pending::contains(storage().read(nft_pending::kKey), entry.trxHash);
        if (aScreenTells(entry) || !untold) {
            releaseMint(entry.trxHash);
        } else {
            flows::tellWriteEnd(
                mintLabel(), entry.trxHash,
                end.end == eth::SentEnd::Success ? eth::ReceiptOutcome::Success : eth::ReceiptOutcome::Failed, nullptr);
            co_await removeSolvedTrx(entry.trxHash);
        }
    } else if (end.end == eth::SentEnd::NonceTaken) {
        Log::write(kNftLogTag + QStringLiteral("Pending Mint == its nonce was taken by another transaction, dropped: ")
                   + entry.trxHash);
        BrevaneToast::showError(nullptr, flows::writeEndText(mintLabel(), entry.trxHash, end.end));
        co_await removeSolvedTrx(entry.trxHash);
    } else if (end.end == eth::SentEnd::Unfollowable) {
        Log::write(kNftLogTag + QStringLiteral("Pending Mint == dropped ") + entry.trxHash
                   + QStringLiteral(": its chain cannot be followed"));
        co_await removeSolvedTrx(entry.trxHash);
    }
    co_return end;
}

namespace {
QCoro::Task<void> followMintToItsEnd(MintPendingTrx entry, Chain chain)
{
    (void)co_await NftController::followMint(std::move(entry), std::move(chain)); // the stored list tells
}
} // namespace

QCoro::Task<void> NftController::followStoredMints()
{
    const QJsonArray stored = dropUnreadableMints();
    QPointer<DBController> store = Registry::find<DBController>();
    if (stored.isEmpty() || !store)
        co_return;
    QList<Chain> chains;
    try {
        chains = co_await store->getAllChain();
    } catch (const std::exception &e) {
        Log::write(kNftLogTag + QStringLiteral("Pending Mint Error == ") + errorText(e));
        co_return;
    }
    for (const MintPendingTrx &entry : nft_pending::entries(stored)) {
        if (entry.from.isEmpty() || entry.chainId.isEmpty())
            continue; // of an earlier version: an NFT screen follows it (paid on its chain row)
        // On the node of its chain's row; one that no row serves is dropped.
        Chain row;
        for (const Chain &chain : chains)
            if (chain.chainId == entry.chainId)
                row = chain;
        async::startDetached(followMintToItsEnd(entry, row), kNftLogTag + QStringLiteral("Pending"));
    }
}

void NftController::followHeldMints(const QJsonValue &stored)
{
    const QList<MintPendingTrx> held = nft_pending::heldBy(stored, m_wallet.walletAddress, m_chain.chainId);
    const QString heldMint = held.isEmpty() ? QString() : held.first().trxHash;
    if (heldMint != m_heldMint) {
        m_heldMint = heldMint;
        update();
    }
    // It holds Mint's form ahead of an approval; its stored bytes sign its
    // cancel when the run kept none, and its entry notes the cancel before
    // it leaves (no later start sends the mint again).
    std::optional<flows::HeldCancel> remembered;
    if (!held.isEmpty())
        remembered = flows::HeldCancel{
            heldMint,
            m_wallet,
            m_chain,
            held.first().signedBytes,
            [heldMint](QString cancel) { return rememberMintCancel(heldMint, std::move(cancel)); },
            [heldMint](QString cancel) { forgetMintCancel(heldMint, cancel); }};
    m_heldMintForm->holdRemembered(std::move(remembered), mintLabel());
    endMintWaitUnlessHeld(stored);
    for (const MintPendingTrx &entry : held)
        if (!m_heldFollows.contains(entry.trxHash)) {
            m_heldFollows.insert(entry.trxHash);
            async::startDetached(followHeldMint(entry), kNftLogTag + QStringLiteral("Pending"));
        }
}

QCoro::Task<void> NftController::followHeldMint(MintPendingTrx entry)
{
    auto alive = guard();
    const eth::FollowEnd end = co_await followMint(entry, m_chain);
    if (!alive)
        co_return;
    m_heldFollows.remove(entry.trxHash);
    const bool dropped = end.end == eth::SentEnd::NonceTaken || end.end == eth::SentEnd::Unfollowable;
    if (dropped && m_pendingMintHash == entry.trxHash) {
        // Its entry is gone: the tracker waits for it no more, Mint comes back.
        delete m_trackerWait.data();
    }
}

QCoro::Task<void> NftController::startHandlePendingTrx()
{
    auto alive = guard();
    if (m_trackerBusy)
        co_return;
    m_trackerBusy = true;
    while (!m_pendingMints.isEmpty()) {
        const MintPendingTrx entry = m_pendingMints.first();
        const QString hash = entry.trxHash;
        m_pendingMintHash = hash;
        update();
        // Its bytes, for the wait to send again while no node knows it (those
        // of an entry that names no chain are read by its follow, which finds
        // their chain).
        // (A mint a cancel replaced is never sent again.)
        const std::optional<BigInt> nonce = plainCount(entry.nonce);
        if (nonce && !entry.signedBytes.isEmpty() && !entry.chainId.isEmpty() && entry.cancel.isEmpty())
            (void)flows::rememberSignedBytes(entry.signedBytes, hash, signedAtOf(entry, *nonce));
        auto *wait = new QObject(this);
        m_trackerWait = wait;
        const eth::ReceiptEnd end = co_await flows::awaitReceipt(m_chain.primaryRPCUrl, hash, wait);
        const eth::ReceiptOutcome outcome = end.outcome;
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
            const bool dropped = giveUps >= kMaxGiveUps && !nft_pending::isHeld(stored, hash);
            if (dropped)
                Log::write(kNftLogTag
                           + QStringLiteral("Pending Mint Error == no receipt after %1 waits, dropped: ").arg(giveUps)
                           + hash);
            else
                Log::write(kNftLogTag + QStringLiteral("Pending Mint Error == no receipt yet, checked again later: ")
                           + hash);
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
            // The stock changed with the mint: read it (and the price) now.
            async::startDetached(nftGlobalData(), kNftLogTag + QStringLiteral("Price"));
            update();
            co_await removeSolvedTrx(hash);
            if (!alive)
                co_return;
            m_pendingMints.removeIf([&hash](const MintPendingTrx &entry) { return entry.trxHash == hash; });
        }
        (void)co_await run_end::pause(m_timings.pendingPause);
        if (!alive)
            co_return;
        m_pendingMintHash.clear();
        update();
        (void)co_await run_end::pause(m_timings.pendingPause);
        if (!alive)
            co_return;
    }
    m_pendingMintHash.clear();
    m_trackerBusy = false;
    update();
}
