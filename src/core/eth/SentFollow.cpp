#include "core/eth/SentFollow.h"

#include <QHash>
#include <QJsonArray>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "core/common/Completion.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/OutsideText.h"
#include "core/common/RunEnd.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/FollowWatch.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/MinedNonces.h"
#include "core/eth/Resend.h"
#include "core/eth/SentBytes.h"
#include "core/eth/TxSender.h"
#include "core/eth/WaitsBehind.h"

namespace eth {

SentFollowTimings &sentFollowTimings()
{
    static SentFollowTimings timings;
    return timings;
}

namespace {
// The pauses of running follows, by hash (lower case): a nudge wakes them.
QHash<QString, QList<async::Completion<bool>>> &pausesByHash()
{
    static QHash<QString, QList<async::Completion<bool>>> pauses;
    return pauses;
}

// A pause between reads, cut short when `owner` goes or the run ends (false)
// or a nudge for one of `hashes` comes (true): a follow ends with its owner,
// not a pause (up to minutes) later.
QCoro::Task<bool> pauseFor(std::chrono::milliseconds pause, QPointer<QObject> owner, QStringList hashes)
{
    if (run_end::isEnding())
        co_return false;
    const bool owned = !owner.isNull();
    async::Completion<bool> woken;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [woken]() mutable { woken.resolve(false); });
    QMetaObject::Connection gone;
    if (owned)
        gone = QObject::connect(owner.data(), &QObject::destroyed, [woken]() mutable { woken.resolve(false); });
    run_end::at(run_end::Stage::Ending, &timer, [woken]() mutable { woken.resolve(false); });
    for (const QString &hash : hashes)
        pausesByHash()[hash.toLower()].append(woken);
    timer.start(pause);
    const bool nudged = co_await woken.wait();
    QObject::disconnect(gone);
    for (const QString &hash : hashes) {
        QList<async::Completion<bool>> &pauses = pausesByHash()[hash.toLower()];
        pauses.removeIf([&woken](const async::Completion<bool> &c) { return c.sameAs(woken); });
        if (pauses.isEmpty())
            pausesByHash().remove(hash.toLower());
    }
    co_return nudged;
}
} // namespace

void nudgeFollow(const QString &hash)
{
    for (async::Completion<bool> pause : pausesByHash().value(hash.toLower()))
        pause.resolve(true);
}

bool TakenNonce::seen(bool taken, std::chrono::steady_clock::time_point at)
{
    if (!taken) {
        m_reads = 0;
        return false;
    }
    if (m_reads++ == 0)
        m_first = at;
    const SentFollowTimings &t = sentFollowTimings();
    return m_reads >= t.settleReads && at - m_first >= t.settleSpan;
}

QCoro::Task<FollowEnd> followSent(QString rpcUrl, QString hash, NonceGroup at, QPointer<QObject> owner)
{
    // (The list named first: gcc 12 cannot build a braced list inside co_await.)
    QStringList hashes{std::move(hash)};
    co_return co_await followSharedNonce(std::move(rpcUrl), std::move(hashes), std::move(at), std::move(owner));
}

namespace {
// The replacements joined to a followed transaction (joinFollow), by its hash.
QHash<QString, QStringList> &joined()
{
    static QHash<QString, QStringList> replacements;
    return replacements;
}

QStringList joinedTo(const QStringList &hashes)
{
    QStringList out;
    for (const QString &hash : hashes)
        out << joined().value(hash.toLower());
    return out;
}

// The chain ended the group of `hashes`: its bytes and last words go.
FollowEnd ended(const QStringList &hashes, SentEnd end, QString mined = {}, std::optional<BigInt> block = {})
{
    for (const QString &hash : hashes) {
        SentBytes::endGroup(hash);
        joined().remove(hash.toLower());
    }
    return FollowEnd{end, std::move(mined), std::move(block)};
}

// A receipt the follow read: the nonce of `at` was mined, in its block.
void sawMined(const NonceGroup &at, const QString &hash, const ReceiptRead &read)
{
    MinedNonces::sawReceipt(MinedReceipt{at.chainId, at.from, at.nonce, hash, read.block});
}
} // namespace

void joinFollow(const QString &hash, const QString &replacement)
{
    QStringList &to = joined()[hash.toLower()];
    if (!to.contains(replacement.toLower()))
        to << replacement.toLower();
    nudgeFollow(hash);
}

QCoro::Task<FollowEnd> followSharedNonce(QString rpcUrl, QStringList hashes, NonceGroup at, QPointer<QObject> owner)
{
    const bool owned = !owner.isNull();
    // Every read is checked against the chain it was signed for: without one
    // no node's reads could be told from another chain's.
    if (at.chainId <= 0) {
        Log::write(QStringLiteral("Pending Transaction == ") + hashes.join(QStringLiteral(", "))
                   + QStringLiteral(": no chain named; not followed"));
        co_return FollowEnd{};
    }
    const JsonRpcClient node{QUrl(rpcUrl)};
    std::chrono::milliseconds pause = sentFollowTimings().firstPause;
    TakenNonce taken;
    bool otherChainTold = false;
    bool forceResend = true; // the first read of a follow: a start or an opening
    for (;;) {
        if ((owned && !owner) || run_end::isEnding())
            co_return FollowEnd{};
        bool open = false;
        bool unread = false; // a read failed: the re-send's own reads tell (and its last word says why)
        // A node of another chain tells nothing of this one.
        bool otherChain = false;
        // A round's reads end within the wait bound whatever a rate limit
        // asks: held at the node's gate they fail, and the re-send's word
        // says why.
        const JsonRpcClient reads = node.until(std::chrono::steady_clock::now() + TxSender::waitBound());
        try {
            const BigInt served = co_await servedChainId(reads);
            otherChain = served != at.chainId;
            if (otherChain && !otherChainTold)
                Log::write(QStringLiteral("Pending Transaction == ") + hashes.join(QStringLiteral(", "))
                           + QStringLiteral(": the node serves chain %1, not chain %2; its reads tell nothing")
                                 .arg(outside_text::excerpt(QString::fromStdString(served.str())),
                                      QString::fromStdString(at.chainId.str())));
            otherChainTold = otherChainTold || otherChain;
            // The count first: a transaction mined between the reads is then
            // found by its receipt, never taken for a replaced one.
            if (!otherChain) {
                const BigInt mined = co_await minedCount(reads, at.from);
                ReadCounts::read(at.chainId, at.from, mined);
                for (const QString &hash : hashes) {
                    const ReceiptRead read = co_await readReceipt(reads, hash);
                    if (read.status != ReceiptStatus::Pending)
                        sawMined(at, hash, read);
                    if (read.status == ReceiptStatus::Success)
                        co_return ended(hashes, SentEnd::Success, hash, read.block);
                    if (read.status == ReceiptStatus::Failed)
                        co_return ended(hashes, SentEnd::Failed, hash, read.block);
                }
                // A cancel that joined it mined: it took the nonce.
                for (const QString &member : joinedTo(hashes)) {
                    const ReceiptRead read = co_await readReceipt(reads, member);
                    if (read.status == ReceiptStatus::Pending)
                        continue;
                    sawMined(at, member, read);
                    co_return ended(hashes, SentEnd::NonceTaken);
                }
                if (taken.seen(mined > at.nonce, std::chrono::steady_clock::now()))
                    co_return ended(hashes, SentEnd::NonceTaken);
                open = mined <= at.nonce;
            }
        } catch (const std::exception &e) {
            Log::write(QStringLiteral("Pending Transaction Error == ") + errorText(e));
            unread = true;
        }
        std::chrono::milliseconds wait = pause;
        // Its nonce open: the newest of its group sent again when no node knows it.
        if (const std::optional<SignedTransaction> newest = SentBytes::newestOf(hashes); (open || unread) && newest) {
            (void)co_await resendIfLost(node, newest->hash, forceResend);
            if (owned && !owner)
                co_return FollowEnd{};
            // Read again by the group's next turn.
            if (const auto next = SentBytes::nextTurn(newest->hash, resendGap())) {
                const auto untilNext = std::chrono::duration_cast<std::chrono::milliseconds>(
                    *next - std::chrono::steady_clock::now());
                wait = std::min(wait, std::max(untilNext, sentFollowTimings().firstPause));
            }
        }
        // A screen waiting for it: read at the poller's pace, so the screen
        // moves on within seconds of the chain's end (not a node of another
        // chain: its reads would tell nothing at that pace for as long).
        const bool watched = std::any_of(hashes.cbegin(), hashes.cend(), &FollowWatch::isWatched);
        if (watched && !otherChain)
            wait = std::min(wait, sentFollowTimings().firstPause);
        forceResend = co_await pauseFor(wait, owner, hashes);
        if (!forceResend)
            pause = std::min(pause * 2, sentFollowTimings().longestPause);
    }
}

} // namespace eth
