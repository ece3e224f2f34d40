#include "core/eth/SentFollow.h"

#include <QJsonArray>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "core/common/Completion.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/RunEnd.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/JsonRpcClient.h"

namespace eth {

SentFollowTimings &sentFollowTimings()
{
    static SentFollowTimings timings;
    return timings;
}

namespace {
// A pause between reads, cut short when `owner` goes or the run ends: a
// follow ends with its owner, not a pause (up to minutes) later.
QCoro::Task<void> pauseFor(std::chrono::milliseconds pause, QPointer<QObject> owner)
{
    if (!owner) {
        (void)co_await run_end::pause(pause);
        co_return;
    }
    if (run_end::isEnding())
        co_return;
    async::Completion<bool> woken;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [woken]() mutable { woken.resolve(true); });
    const QMetaObject::Connection gone = QObject::connect(owner.data(), &QObject::destroyed,
                                                          [woken]() mutable { woken.resolve(false); });
    run_end::at(run_end::Stage::Ending, &timer, [woken]() mutable { woken.resolve(false); });
    timer.start(pause);
    co_await woken.wait();
    QObject::disconnect(gone);
}
} // namespace

QCoro::Task<SentEnd> followSent(QString rpcUrl, QString hash, QString from, BigInt nonce, QPointer<QObject> owner)
{
    const SharedNonceEnd end = co_await followSharedNonce(std::move(rpcUrl), QStringList{std::move(hash)}, std::move(from),
                                                          std::move(nonce), std::move(owner));
    co_return end.end;
}

QCoro::Task<SharedNonceEnd> followSharedNonce(QString rpcUrl, QStringList hashes, QString from, BigInt nonce,
                                              QPointer<QObject> owner)
{
    const bool owned = !owner.isNull();
    const JsonRpcClient node{QUrl(rpcUrl)};
    std::chrono::milliseconds pause = sentFollowTimings().firstPause;
    int takenReads = 0;
    std::chrono::steady_clock::time_point firstTaken;
    for (;;) {
        if ((owned && !owner) || run_end::isEnding())
            co_return SharedNonceEnd{};
        try {
            // The count first: a transaction mined between the reads is then
            // found by its receipt, never taken for a replaced one.
            const QJsonArray params{from, QStringLiteral("latest")};
            const BigInt mined = co_await node.callQuantity(QStringLiteral("eth_getTransactionCount"), params);
            for (const QString &hash : hashes) {
                const ReceiptStatus status = co_await receiptStatus(node, hash);
                if (status == ReceiptStatus::Success)
                    co_return SharedNonceEnd{SentEnd::Success, hash};
                if (status == ReceiptStatus::Failed)
                    co_return SharedNonceEnd{SentEnd::Failed, hash};
            }
            if (mined > nonce) {
                if (takenReads++ == 0)
                    firstTaken = std::chrono::steady_clock::now();
                const SentFollowTimings &t = sentFollowTimings();
                if (takenReads >= t.settleReads && std::chrono::steady_clock::now() - firstTaken >= t.settleSpan)
                    co_return SharedNonceEnd{SentEnd::NonceTaken, QString()};
            } else {
                takenReads = 0;
            }
        } catch (const std::exception &e) {
            Log::write(QStringLiteral("Pending Transaction Error == ") + errorText(e));
        }
        co_await pauseFor(pause, owner);
        pause = std::min(pause * 2, sentFollowTimings().longestPause);
    }
}

} // namespace eth
