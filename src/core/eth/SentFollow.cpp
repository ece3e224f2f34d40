#include "core/eth/SentFollow.h"

#include <QHash>
#include <QJsonArray>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "core/common/Completion.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/RunEnd.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/FollowWatch.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/Resend.h"
#include "core/eth/SentBytes.h"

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

QCoro::Task<FollowEnd> followSent(QString rpcUrl, QString hash, QString from, BigInt nonce, QPointer<QObject> owner)
{
    co_return co_await followSharedNonce(std::move(rpcUrl), QStringList{std::move(hash)}, std::move(from), std::move(nonce),
                                         std::move(owner));
}

QCoro::Task<FollowEnd> followSharedNonce(QString rpcUrl, QStringList hashes, QString from, BigInt nonce,
                                         QPointer<QObject> owner)
{
    const bool owned = !owner.isNull();
    const JsonRpcClient node{QUrl(rpcUrl)};
    std::chrono::milliseconds pause = sentFollowTimings().firstPause;
    int takenReads = 0;
    std::chrono::steady_clock::time_point firstTaken;
    bool forceResend = true; // the first read of a follow: a start or an opening
    for (;;) {
        if ((owned && !owner) || run_end::isEnding())
            co_return FollowEnd{};
        bool open = false;
        try {
            // The count first: a transaction mined between the reads is then
            // found by its receipt, never taken for a replaced one.
            const QJsonArray params{from, QStringLiteral("latest")};
            const BigInt mined = co_await node.callQuantity(QStringLiteral("eth_getTransactionCount"), params);
            for (const QString &hash : hashes) {
                const ReceiptStatus status = co_await receiptStatus(node, hash);
                if (status == ReceiptStatus::Success)
                    co_return FollowEnd{SentEnd::Success, hash, {}, {}};
                if (status == ReceiptStatus::Failed)
                    co_return FollowEnd{SentEnd::Failed, hash, {}, {}};
            }
            if (mined > nonce) {
                if (takenReads++ == 0)
                    firstTaken = std::chrono::steady_clock::now();
                const SentFollowTimings &t = sentFollowTimings();
                if (takenReads >= t.settleReads && std::chrono::steady_clock::now() - firstTaken >= t.settleSpan)
                    co_return FollowEnd{SentEnd::NonceTaken, {}, {}, {}};
            } else {
                takenReads = 0;
                open = true;
            }
        } catch (const std::exception &e) {
            Log::write(QStringLiteral("Pending Transaction Error == ") + errorText(e));
        }
        // Its nonce open: the newest of them sent again when no node knows it.
        if (const std::optional<SignedTransaction> newest = SentBytes::newestOf(hashes); open && newest) {
            const ResendAnswer resent = co_await resendIfLost(node, newest->hash, forceResend);
            if (owned && !owner)
                co_return FollowEnd{};
            if (resent.end == ResendAnswer::End::Refused)
                co_return FollowEnd{SentEnd::Refused, {}, newest->hash, resent.refusal};
            // Read again by the next turn of sending.
            pause = std::min(pause, resendGap());
        }
        // A screen waiting for it: read at the poller's pace, so the screen
        // moves on within seconds of the chain's end.
        const bool watched = std::any_of(hashes.cbegin(), hashes.cend(), &FollowWatch::isWatched);
        const std::chrono::milliseconds wait = watched ? std::min(pause, sentFollowTimings().firstPause) : pause;
        forceResend = co_await pauseFor(wait, owner, hashes);
        if (!forceResend)
            pause = std::min(pause * 2, sentFollowTimings().longestPause);
    }
}

} // namespace eth
