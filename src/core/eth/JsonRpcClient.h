#pragma once
// JSON-RPC 2.0 over HTTP POST to one node URL and, for subscriptions, over a
// WebSocket to the node's ws:// address (RpcSocket), opened on first use.
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/RpcError.h"

namespace eth {

class RpcSocket;

// One call of a batch (JsonRpcClient::batch), and what it answered: its
// result, or its own failure.
struct RpcCall
{
    QString method;
    QJsonArray params;
};
struct RpcAnswer
{
    QJsonValue result;
    std::optional<RpcError> error;
    bool ok() const { return !error; }
};

// A cheap, copyable handle, cheap to make too: a client made for one piece of
// work costs no connection. Every client of a thread sends over the thread's
// one network manager (net::NetworkManager::forThisThread), so connections to
// a node are kept alive between calls and clients; and what is learned of a
// node (the batch size it takes, its rate gate, its exchanges under way) is
// kept per node address for the thread's life, shared by every client of it.
// A call may outlive the handle it was started from. Use on the thread that
// made it.
class JsonRpcClient
{
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{60000};
    // Exchanges with one node's host at a time (the clients of a thread
    // together, as many as the manager opens connections to a host);
    // further calls wait in line, their deadlines not yet running.
    static constexpr int kMaxExchanges = 6;
    // How often a call, a batch or a part of one is sent while the node's
    // rate limit refuses it, the first time included.
    static constexpr int kRateLimitTries = 4;

    // Uses defaultTimeout().
    explicit JsonRpcClient(QUrl url);
    JsonRpcClient(QUrl url, std::chrono::milliseconds timeout);
    // A client that also reaches the node over a WebSocket at `socketUrl`.
    static JsonRpcClient withSocket(QUrl url, QUrl socketUrl);

    // The time-out of clients made without an explicit one (60 s unless a
    // test changes it; applies to clients made afterwards). It bounds each
    // call's whole exchange, from the moment it is sent (not while it waits
    // for one of the kMaxExchanges); answers are capped at
    // ExchangeLimits::kMaxBodyBytes, and one above net::kOffThreadBytes is
    // parsed on the work pool.
    static std::chrono::milliseconds defaultTimeout();
    static void setDefaultTimeout(std::chrono::milliseconds timeout);
    // The cap of an answer's body: ExchangeLimits::kMaxBodyBytes unless a
    // test changes it (for the exchanges sent afterwards). An answer is cut
    // off the moment it passes the cap, however it is framed (net::ReplyBody
    // on net::HttpReply), and its call fails as malformed.
    static qint64 answerCap();
    static void setAnswerCap(qint64 bytes);

    const QUrl &url() const;
    std::chrono::milliseconds timeout() const;

    // A copy whose calls and batches end by `deadline`, their waits at the
    // node's rate gate included: one the gate would hold past it fails at
    // once with the rate limit that closed the gate (a call met by a limit
    // it cannot wait out fails so too), and each exchange's time-out ends
    // at it. For a piece of work that must end in bounded time (a write's
    // preparation and first broadcast); the client it was made from, and
    // its other copies, keep no deadline. A client bound already keeps the
    // earlier of its deadline and `deadline`.
    [[nodiscard]] JsonRpcClient until(std::chrono::steady_clock::time_point deadline) const;

    // The node's rate limit holds its calls back now (RateGate::holdsBack).
    bool heldBack() const;

    // The "result" member of the answer (QJsonValue::Null for a null result).
    // A caller that lets go of a large result frees it off the UI thread
    // (async::releaseOffThread): freeing 50,000 parsed events takes 50-180 ms.
    // Throws RpcError: Node for an error object, Http for an error status
    // (unless its body is a JSON-RPC error object, which is then a Node error
    // that keeps the status: RpcError::httpStatus), Malformed (also for an
    // oversized answer, and an answer whose id is not the call's), Timeout,
    // Network. The call is sent once the node's rate limit lets its calls
    // through (RateGate, shared by every client of the node); an answer that
    // is a rate limit (RateLimit.h) holds them back for its wait, and the
    // call is sent again, kRateLimitTries times at most in all: a limit that
    // outlasts them fails it with its error. A call the run's end stops
    // throws RpcError::stopped().
    [[nodiscard]] QCoro::Task<QJsonValue> call(QString method, QJsonArray params = {}) const;

    // call() whose result must be a quantity ("0x" and at most 64 hex digits),
    // read as an integer; anything else throws RpcError(Malformed).
    [[nodiscard]] QCoro::Task<BigInt> callQuantity(QString method, QJsonArray params = {}) const;

    // The calls as one JSON-RPC batch (an array of calls in one exchange,
    // written and read on the work pool): each call's answer, in order,
    // matched by id. A call the node answered with an error, left
    // unanswered or answered twice fails alone; an exchange that brings no
    // answer (time-out, network, oversized) or another HTTP error status
    // fails each of its calls with that error. Never throws. A refusal of
    // size (RpcReply.h: HTTP 413, a body that is not the answers, the node
    // saying the batch is too large, calls whose answers were too large)
    // sends the calls again in smaller batches, and the client keeps the size
    // that worked, trying a larger one by one exchange after a run of
    // answered batches (BatchSize). A rate limit holds the node's calls
    // back for its wait, then the same batch is sent again, whole, up to
    // kRateLimitTries times in all; after that its calls fail with the rate
    // limit's error. Calls whose own answers in the batch say a rate limit
    // are sent again so, as one batch. Callers keep batches to a few
    // hundred calls.
    [[nodiscard]] QCoro::Task<QList<RpcAnswer>> batch(QList<RpcCall> calls) const;

    // The WebSocket channel, shared by the copies of this client; none for a
    // client made without a socket address. Opens its socket on its first call.
    RpcSocket *socket() const;
    // Closes the socket (its subscriptions end); the next call opens another.
    void closeSocket() const;

    // Forgets what this thread's clients learned of every node: for tests,
    // whose stand-in nodes may come back on a port an earlier one had.
    static void forgetNodes();

    struct State;

private:
    std::shared_ptr<State> d;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
};

} // namespace eth
