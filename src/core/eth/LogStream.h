#pragma once
// A stream of a contract's event logs: first the history ("eth_getLogs" over
// HTTP from a start block up to the latest, no "toBlock"), then the live logs
// ("eth_subscribe" "logs" over the client's WebSocket, the same filter without
// "fromBlock"). A failed history is reported and the live phase still starts;
// a failed subscription, and one its socket's closing ends, is reported and
// ends the stream. The history is handed
// over in the node's order, in batches of at most kHistoryBatch logs, one
// batch per turn of the event loop, so a history of 100,000 logs never holds
// the window longer than a batch; live logs in the batches the socket hands
// over (RpcSocket: the logs that came since the last turn, at most
// kMessageBatch).
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <QCoroTask>

#include <QList>

#include <functional>
#include <memory>

#include "core/eth/JsonRpcClient.h"

namespace eth {

struct LogFilter
{
    QString address;      // the contract, lower-case "0x" hex
    QString topic;        // the event's signature hash, "0x" hex
    QJsonValue fromBlock; // a quantity text ("0x2467c") or a tag ("earliest")

    // {"fromBlock"?, "address", "topics": [[topic]]}
    QJsonObject toJson(bool withFromBlock) const;
};

class LogSubscription
{
public:
    using OnLog = std::function<void(const QJsonObject &log)>;
    // A batch of logs, in order: a batch of the history, or of live logs.
    using OnLogs = std::function<void(const QList<QJsonObject> &logs)>;
    using OnError = std::function<void(const QString &error)>;

    // Nothing more is delivered once this returns; a live subscription is
    // ended with "eth_unsubscribe" first. Never throws.
    QCoro::Task<void> cancel();

    bool isCancelled() const;
    bool isLive() const; // subscribed and not ended
    // The logs of the history, once it has arrived (before its first batch is
    // handed over); -1 until then. A listener that keeps a table of them can
    // size it once rather than grow it, a rehash at a time.
    qsizetype historyLength() const;
    // Called once the history has been handed over in full (true), or has
    // failed (false), unless the stream was cancelled first. Set it right
    // after the stream started: the history is asked then and answered later.
    void whenHistoryEnds(std::function<void(bool complete)> handler);

    struct State;
    explicit LogSubscription(std::shared_ptr<State> state) : d(std::move(state)) {}

private:
    std::shared_ptr<State> d;
};

// The most history logs handed over in one turn of the event loop.
inline constexpr int kHistoryBatch = 500;

// Starts the stream at once. `client` needs a socket (JsonRpcClient::withSocket);
// without one the stream ends after the history with an error.
std::shared_ptr<LogSubscription> streamLogs(JsonRpcClient client, LogFilter filter, LogSubscription::OnLog onLog,
                                            LogSubscription::OnError onError);
// The same stream handed over a batch at a time, for a listener that redraws
// once per batch.
std::shared_ptr<LogSubscription> streamLogBatches(JsonRpcClient client, LogFilter filter, LogSubscription::OnLogs onLogs,
                                                  LogSubscription::OnError onError);

} // namespace eth
