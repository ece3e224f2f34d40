/*
 * Delivers a contract's past logs and then its live ones to handlers, from one detached coroutine.
 * The coroutine and the handle returned to the caller share one state object; cancelling sets a
 * flag there, which is checked again after suspensions and before handlers run. The history goes
 * out in slices with a pause between them, and only after it has ended or failed is the
 * subscription made. Socket callbacks hold the state weakly, so once the coroutine has finished,
 * live delivery lasts only while a handle exists.
 */
#include "core/eth/LogStream.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QPointer>

#include <exception>

#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/eth/RpcSocket.h"

namespace eth {

QJsonObject LogFilter::toJson(bool withFromBlock) const
{
    // The inner array lists the accepted values for the first topic position, here just one.
    QJsonObject filter{{QStringLiteral("address"), address}, {QStringLiteral("topics"), QJsonArray{QJsonArray{topic}}}};
    if (withFromBlock)
        filter.insert(QStringLiteral("fromBlock"), fromBlock);
    return filter;
}

struct LogSubscription::State
{
    JsonRpcClient client;
    LogFilter filter;
    OnLog onLog;   // one log at a time, or
    OnLogs onLogs; // a batch at a time
    OnError onError;
    std::function<void(bool complete)> onHistoryEnd;
    bool cancelled = false;
    bool live = false;
    qsizetype historyLength = -1;
    QString id;
    // Becomes null once the socket object is gone, which the unsubscribe paths test before using
    // it.
    QPointer<RpcSocket> socket;
};

namespace {

// Hands a batch over; one log at a time stops as soon as a handler cancels.
void deliver(const std::shared_ptr<LogSubscription::State> &d, const QList<QJsonObject> &logs)
{
    // A batch handler takes precedence and gets the list whole; the callers have already checked
    // for cancellation.
    if (d->onLogs) {
        d->onLogs(logs);
        return;
    }
    for (const QJsonObject &log : logs) {
        if (d->cancelled)
            return;
        d->onLog(log);
    }
}

void report(const std::shared_ptr<LogSubscription::State> &d, const QString &error)
{
    if (!d->cancelled && d->onError)
        d->onError(error);
}

void historyEnded(const std::shared_ptr<LogSubscription::State> &d, bool complete)
{
    if (!d->cancelled && d->onHistoryEnd)
        d->onHistoryEnd(complete);
}

// Takes the state by value so that it outlives the suspensions, even if the caller drops the
// handle.
QCoro::Task<void> run(std::shared_ptr<LogSubscription::State> d)
{
    try {
        const QString method = QStringLiteral("eth_getLogs");
        const QJsonArray params{d->filter.toJson(true)};
        QJsonValue history = co_await d->client.call(method, params);
        QJsonArray logs = history.toArray();
        d->historyLength = logs.size();
        QList<QJsonObject> batch;
        batch.reserve(std::min<qsizetype>(logs.size(), kHistoryBatch));
        for (qsizetype first = 0; first < logs.size(); first += kHistoryBatch) {
            if (first > 0)
                co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // the window's turn
            // A cancel may have come during the request or the pause, so the flag is read again
            // before each slice.
            if (d->cancelled)
                break;
            batch.clear();
            // With 1,200 logs the slices are 0-499, 500-999 and 1000-1199.
            const qsizetype end = std::min<qsizetype>(first + kHistoryBatch, logs.size());
            for (qsizetype i = first; i < end; ++i)
                batch.append(logs.at(i).toObject());
            deliver(d, batch);
        }
        // Freeing tens of thousands of parsed events takes tens of ms.
        batch.clear();
        // Both are released because the array shares its parsed data with the value it was taken
        // from; letting go of one alone would leave the freeing to this thread.
        async::releaseOffThread(std::move(logs));
        async::releaseOffThread(std::move(history));
        historyEnded(d, true);
    } catch (const std::exception &error) {
        report(d, QString::fromLatin1("eth_getLogs: ") + errorText(error));
        historyEnded(d, false);
    }
    if (d->cancelled)
        co_return;

    RpcSocket *socket = d->client.socket();
    if (!socket) {
        report(d, QString::fromLatin1("eth_subscribe: this client has no socket"));
        co_return;
    }
    d->socket = socket;
    std::weak_ptr<LogSubscription::State> weak = d;
    auto onResult = [weak](const QList<QJsonValue> &results) {
        const auto state = weak.lock();
        if (!state || state->cancelled)
            return;
        QList<QJsonObject> logs;
        logs.reserve(results.size());
        for (const QJsonValue &result : results)
            logs.append(result.toObject());
        deliver(state, logs);
    };
    // The socket closed under it (the node went, or sent what the socket
    // refuses): the logs from now on are not known.
    auto onEnded = [weak] {
        if (const auto state = weak.lock()) {
            state->live = false;
            report(state, QString::fromLatin1("eth_subscribe: the node's socket closed"));
        }
    };
    try {
        QJsonArray params;
        params.append(QString::fromLatin1("logs"));
        params.append(d->filter.toJson(false));
        const QString id = co_await socket->subscribe(params, std::move(onResult), std::move(onEnded));
        d->id = id;
        // A cancel that arrived while the request was pending found live unset and sent nothing,
        // so ending the subscription falls to the branch below.
        if (!d->cancelled)
            d->live = true;
        else if (d->socket) // cancelled while the subscription was on its way
            co_await d->socket->unsubscribe(id);
    } catch (const std::exception &error) {
        report(d, QString::fromLatin1("eth_subscribe: ") + errorText(error));
    }
}

} // namespace

QCoro::Task<void> LogSubscription::cancel()
{
    // A local copy keeps the state alive across the await, even if this handle is destroyed
    // meanwhile.
    std::shared_ptr<State> state = d;
    state->cancelled = true;
    if (!state->live || !state->socket)
        co_return;
    // Cleared before the await so that a second cancel returns early instead of unsubscribing
    // again.
    state->live = false;
    co_await state->socket->unsubscribe(state->id);
}

bool LogSubscription::isCancelled() const
{
    return d->cancelled;
}

bool LogSubscription::isLive() const
{
    return d->live;
}

qsizetype LogSubscription::historyLength() const
{
    return d->historyLength;
}

void LogSubscription::whenHistoryEnds(std::function<void(bool complete)> handler)
{
    d->onHistoryEnd = std::move(handler);
}

namespace {
std::shared_ptr<LogSubscription> start(LogSubscription::State state)
{
    auto shared = std::make_shared<LogSubscription::State>(std::move(state));
    async::startDetached(run(shared), QStringLiteral("Log stream"));
    return std::make_shared<LogSubscription>(shared);
}
} // namespace

std::shared_ptr<LogSubscription> streamLogBatches(JsonRpcClient client, LogFilter filter, LogSubscription::OnLogs onLogs,
                                                  LogSubscription::OnError onError)
{
    // Values follow the declaration order of State's members, the -1 being historyLength; a member
    // added or moved there needs the same change here and in streamLogs.
    return start(
        {std::move(client), std::move(filter), {}, std::move(onLogs), std::move(onError), {}, false, false, -1, {}, {}});
}

std::shared_ptr<LogSubscription> streamLogs(JsonRpcClient client, LogFilter filter, LogSubscription::OnLog onLog,
                                            LogSubscription::OnError onError)
{
    return start(
        {std::move(client), std::move(filter), std::move(onLog), {}, std::move(onError), {}, false, false, -1, {}, {}});
}

} // namespace eth
