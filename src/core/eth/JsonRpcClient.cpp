#include "core/eth/JsonRpcClient.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "core/common/Async.h"
#include "core/common/Completion.h"
#include "core/eth/BatchSize.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"
#include "core/eth/RateGate.h"
#include "core/eth/RpcReply.h"
#include "core/eth/RpcSocket.h"
#include "core/net/ExchangeLimits.h"
#include "core/net/JsonParse.h"
#include "core/net/NetworkManager.h"
#include "core/net/ReplyBody.h"
#include "core/net/ReplyEnd.h"

#include <algorithm>
#include <deque>
#include <numeric>
#include <vector>

namespace eth {

namespace {
using Deadline = std::optional<RateGate::Deadline>;

// Network objects go through the event loop: a call resumes inside its reply's
// finished() signal, and the last client handle may die right there, so the
// reply (and a socket) must not be deleted synchronously.
struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};
} // namespace

namespace client_nodes {
// The exchanges under way with one host (its scheme, name and port: what
// the network manager opens its connections to), and the calls waiting for
// one of them.
struct Exchanges
{
    int running = 0;
    std::deque<async::Completion<bool>> queued;
};

// What the wallet knows of one node (its address) on one thread, shared by
// every client of it there: its host's exchanges, the batch size it takes,
// its rate gate.
struct Node
{
    std::shared_ptr<Exchanges> exchanges;
    // The most calls one batch carries: lowered when the node refuses one.
    BatchSize batchSize;
    // Shut while the node's rate limit holds its exchanges back.
    std::shared_ptr<RateGate> gate = std::make_shared<RateGate>();
};

// The nodes of one thread, kept for the thread's life (the UI thread's: the
// run's): a client made for one piece of work finds what earlier ones learned.
class Nodes : public QObject
{
public:
    static Nodes &ofThisThread()
    {
        thread_local QPointer<Nodes> nodes;
        if (!nodes) {
            nodes = new Nodes;
            net::keepForThisThread(nodes);
        }
        return *nodes;
    }
    std::shared_ptr<Node> of(const QUrl &url)
    {
        std::shared_ptr<Node> &node = m_byUrl[url.toString()];
        if (!node) {
            node = std::make_shared<Node>();
            std::shared_ptr<Exchanges> &host =
                m_byHost[url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                             .toString()];
            if (!host)
                host = std::make_shared<Exchanges>();
            node->exchanges = host;
        }
        return node;
    }
    void forget()
    {
        m_byUrl.clear();
        m_byHost.clear();
    }

private:
    QHash<QString, std::shared_ptr<Node>> m_byUrl;
    QHash<QString, std::shared_ptr<Exchanges>> m_byHost;
};
} // namespace client_nodes

struct JsonRpcClient::State
{
    QUrl url;
    std::chrono::milliseconds timeout;
    qint64 nextId = 1;
    QUrl socketUrl;
    std::unique_ptr<RpcSocket, LaterDeleter> socket;
    std::shared_ptr<client_nodes::Node> node;
};

namespace {
std::chrono::milliseconds g_defaultTimeout = JsonRpcClient::kDefaultTimeout;
qint64 g_answerCap = net::ExchangeLimits::kMaxBodyBytes;

QString networkErrorText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connection closed by the node");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("connection timed out");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("TLS handshake failed");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("network unavailable");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("unsupported URL scheme");
    default:
        return QStringLiteral("code %1").arg(int(error));
    }
}

// One of the exchanges with a node's host (kMaxExchanges at a time on a
// thread, as many as its network manager opens connections to a host).
// While all are taken, a call waits in line without a clock: its deadline
// starts when it is sent, never while the manager holds it back.
class ExchangeSlot
{
public:
    static QCoro::Task<std::unique_ptr<ExchangeSlot>> take(std::shared_ptr<client_nodes::Exchanges> host)
    {
        if (host->running < JsonRpcClient::kMaxExchanges) {
            ++host->running;
        } else {
            async::Completion<bool> turn;
            host->queued.push_back(turn);
            co_await turn.wait(); // the slot is handed over as it is
        }
        co_return std::unique_ptr<ExchangeSlot>(new ExchangeSlot(std::move(host)));
    }
    ~ExchangeSlot()
    {
        if (m_host->queued.empty()) {
            --m_host->running;
            return;
        }
        async::Completion<bool> next = m_host->queued.front();
        m_host->queued.pop_front();
        next.resolve(true);
    }
    ExchangeSlot(const ExchangeSlot &) = delete;
    ExchangeSlot &operator=(const ExchangeSlot &) = delete;

private:
    explicit ExchangeSlot(std::shared_ptr<client_nodes::Exchanges> host) : m_host(std::move(host)) {}
    std::shared_ptr<client_nodes::Exchanges> m_host;
};

QJsonObject request(qint64 id, const QString &method, const QJsonArray &params)
{
    return QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("method"), method},
                       {QStringLiteral("params"), params}};
}

// What one exchange brought: the body, in the pieces it was read in, its
// head (status, Retry-After), and its way through the node's gate, kept
// until the reply is read (a first request after a wait holds the others).
struct Received
{
    QByteArrayList body;
    RpcReplyHead head;
    RateGate::Pass pass;
};

// One exchange with the node, sent once the node's rate gate lets it through.
// Throws RpcError for a time-out, a lost connection, an oversized answer and
// a run that ends first.
QCoro::Task<Received> exchange(std::shared_ptr<JsonRpcClient::State> d, Deadline deadline, QByteArray body)
{
    // The gate first, holding no slot: a node's rate limit never keeps its
    // host's other nodes (other paths of one provider) from their slots.
    std::unique_ptr<ExchangeSlot> slot;
    RateGate::Pass pass;
    for (;;) {
        pass = co_await RateGate::pass(d->node->gate, deadline);
        slot = co_await ExchangeSlot::take(d->node->exchanges);
        if (d->node->gate->stillLets(pass))
            break;
        slot.reset(); // closed again while it waited for a slot
    }
    std::chrono::milliseconds timeout = d->timeout;
    if (deadline) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero())
            throw RpcError(RpcError::Kind::Timeout,
                           QStringLiteral("Request timed out: its time ran out before it was sent"));
        timeout = std::min(timeout, left);
    }
    QNetworkRequest request(d->url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));

    std::unique_ptr<QNetworkReply, LaterDeleter> reply(net::NetworkManager::forThisThread()->post(request, body));
    const net::ExchangeLimits limits(reply.get(), timeout);
    const qint64 cap = g_answerCap;
    net::ReplyBody received(reply.get(), cap);
    co_await net::ended(reply.get());
    QByteArrayList answer = co_await received.take();

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError netError = reply->error();
    if (received.tooLarge())
        throw RpcError::malformed(QStringLiteral("the answer is larger than %1 bytes").arg(cap));
    // Aborted by the wallet (the run ends, or its client went), not by the
    // deadline: told as such, not as the node's silence. Still a time-out's
    // kind: the request may have reached the node.
    if (!limits.timedOut() && netError == QNetworkReply::OperationCanceledError)
        throw RpcError::stopped();
    if (limits.timedOut())
        throw RpcError(RpcError::Kind::Timeout,
                       QStringLiteral("Request timed out: no answer from the node within %1 ms").arg(timeout.count()));
    if (!statusAttr.isValid() && netError != QNetworkReply::NoError)
        throw RpcError(RpcError::Kind::Network, QStringLiteral("Network error: ") + networkErrorText(netError));

    Received out;
    out.body = std::move(answer);
    out.head.status = statusAttr.toInt();
    out.head.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QByteArray retryAfter = QByteArrayLiteral("Retry-After");
    out.head.retryAfterGiven = reply->hasRawHeader(retryAfter);
    out.head.retryAfter = retryAfterSeconds(reply->rawHeader(retryAfter));
    out.pass = std::move(pass);
    co_return out; // the slot is free for the next call while this answer is read
}

RpcReading failedWith(const RpcError &error)
{
    return {RpcReading::Kind::Failed, {}, error, std::nullopt};
}

// What one exchange's reply says, and its way through the gate: a rate
// limit closes the gate before the pass ends.
struct Asked
{
    RpcReading reading;
    RateGate::Pass pass;
    // The places of the error answers that ask something of the client (a
    // wait, a smaller batch), in order, with what they ask: all the UI
    // thread reads of a batch's answers (a reload's checks are 100,000
    // calls), worked out where the reply is read, each message's words once.
    QList<std::pair<qsizetype, AnswerAsks>> asks;
};

QList<std::pair<qsizetype, AnswerAsks>> asksOf(const RpcReading &reading)
{
    QList<std::pair<qsizetype, AnswerAsks>> out;
    for (qsizetype j = 0; j < reading.answers.size(); ++j)
        if (const std::optional<RpcError> &error = reading.answers.at(j).error)
            if (const AnswerAsks asks = whatItAsks(*error); asks != AnswerAsks::Nothing)
                out.append({j, asks});
    return out;
}

// One call sent alone, and what its reply says.
QCoro::Task<Asked> askCall(std::shared_ptr<JsonRpcClient::State> d, Deadline deadline, QString method, QJsonArray params)
{
    const qint64 id = d->nextId++;
    const QByteArray body = QJsonDocument(request(id, method, params)).toJson(QJsonDocument::Compact);
    Received received;
    try {
        received = co_await exchange(d, deadline, body);
    } catch (const RpcError &error) {
        co_return Asked{failedWith(error), {}, {}};
    }
    const net::ParsedJson parsed = co_await net::parseJson(std::move(received.body));
    RpcReading reading = readCallReply(id, received.head, parsed);
    QList<std::pair<qsizetype, AnswerAsks>> asks = asksOf(reading);
    co_return Asked{std::move(reading), std::move(received.pass), std::move(asks)};
}

// A single call: a rate limit closes the node's gate for its wait, and the
// call waits there and is sent again, kRateLimitTries times at most in all.
QCoro::Task<QJsonValue> callOn(std::shared_ptr<JsonRpcClient::State> d, Deadline deadline, QString method, QJsonArray params)
{
    for (int strike = 1;; ++strike) {
        Asked asked = co_await askCall(d, deadline, method, params);
        RpcReading &reading = asked.reading;
        if (reading.kind == RpcReading::Kind::RateLimited) {
            // The node's other calls wait too.
            d->node->gate->close(RateGate::waitSeconds(reading.retryAfter, strike), *reading.error);
            if (strike < JsonRpcClient::kRateLimitTries)
                continue;
        }
        if (reading.kind != RpcReading::Kind::Answered)
            throw *reading.error;
        RpcAnswer &answer = reading.answers.first();
        if (answer.error)
            throw *answer.error;
        co_return std::move(answer.result);
    }
}

QByteArray batchBody(qint64 firstId, const QList<RpcCall> &calls)
{
    QJsonArray body;
    for (qsizetype i = 0; i < calls.size(); ++i)
        body.append(request(firstId + i, calls.at(i).method, calls.at(i).params));
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Calls sent as one batch (written and read on the work pool), and what its
// reply says.
QCoro::Task<Asked> askBatch(std::shared_ptr<JsonRpcClient::State> d, Deadline deadline, QList<RpcCall> calls)
{
    const qsizetype count = calls.size();
    const qint64 firstId = d->nextId;
    d->nextId += count;
    auto write = [firstId, calls = std::move(calls)] { return batchBody(firstId, calls); };
    const QByteArray body = co_await async::offThread(std::move(write));
    Received received;
    try {
        received = co_await exchange(d, deadline, body);
    } catch (const RpcError &error) {
        co_return Asked{failedWith(error), {}, {}}; // no answer at all: a smaller batch would fare no better
    }
    auto read = [firstId, count, head = received.head, pieces = std::move(received.body)] {
        Asked asked;
        asked.reading = readBatchReply(firstId, count, head, net::parseJsonNow(pieces.join()));
        asked.asks = asksOf(asked.reading);
        return asked;
    };
    Asked asked = co_await async::offThread(std::move(read));
    asked.pass = std::move(received.pass);
    co_return asked;
}

QList<RpcCall> callsAt(const QList<RpcCall> &calls, const QList<qsizetype> &at);

// What a part of a batch (one exchange, sent again while a rate limit
// holds some of it back) brought: each call's answer by its place in the
// part (as the reply was read when the first exchange answered every call:
// no work per call there, and a reload's checks are 100,000 calls); the
// places to ask again in a smaller batch (in order), whose answers are not
// taken (none at all when the whole part goes again); and, when its last
// exchange failed whole, why.
struct PartOutcome
{
    QList<RpcAnswer> answers;
    QList<qsizetype> again;
    std::optional<RpcError> failed;
};

// Hands a batch's calls to the work pool when the coroutine that holds them
// ends: the last copy frees thousands of small JSON values, which took a
// third of a reload's time on the UI thread.
class CallsReleased
{
public:
    explicit CallsReleased(QList<RpcCall> &calls) : m_calls(calls) {}
    ~CallsReleased() { async::releaseOffThread(std::move(m_calls)); }
    CallsReleased(const CallsReleased &) = delete;
    CallsReleased &operator=(const CallsReleased &) = delete;

private:
    QList<RpcCall> &m_calls;
};

// One part of a batch: a single call when it has one, else a batch. A rate
// limit, of the whole exchange or in the answers of some of its calls,
// closes the node's gate for its wait; then the calls it held back are sent
// again, as one batch, kRateLimitTries exchanges at most in all, after
// which they fail with its error. A refusal of size lowers the node's batch
// size and leaves the part's calls (or those whose answers were too large)
// to ask again; any other failure fails them.
QCoro::Task<PartOutcome> partOn(std::shared_ptr<JsonRpcClient::State> d, Deadline deadline, QList<RpcCall> calls)
{
    const CallsReleased released(calls);
    const qsizetype count = calls.size();
    PartOutcome out;
    // The places of `calls` asked in this exchange: empty while every call
    // is, then those a rate limit held back, in order.
    QList<qsizetype> asking;
    for (int strike = 1;; ++strike) {
        const bool lastTry = strike >= JsonRpcClient::kRateLimitTries;
        const bool every = asking.isEmpty();
        const qsizetype sent = every ? count : asking.size();
        const qsizetype firstPlace = every ? 0 : asking.first();
        Asked asked = sent == 1 ? co_await askCall(d, deadline, calls.at(firstPlace).method, calls.at(firstPlace).params)
                                : co_await askBatch(d, deadline, every ? calls : callsAt(calls, asking));
        RpcReading &reading = asked.reading;
        switch (reading.kind) {
        case RpcReading::Kind::Answered: {
            QList<qsizetype> limited; // of this exchange, in order
            bool tooLarge = false;
            bool limitedAtLastTry = false; // those calls fail with it; the node's others still wait
            std::optional<RpcError> limit;
            for (const auto &[j, asks] : std::as_const(asked.asks)) {
                if (asks == AnswerAsks::Wait) {
                    if (!limit)
                        limit = *reading.answers.at(j).error;
                    if (lastTry)
                        limitedAtLastTry = true;
                    else
                        limited.append(j);
                } else if (sent > 1 && asks == AnswerAsks::SmallerBatch) {
                    tooLarge = true; // asked again alone or in a smaller batch
                    out.again.append(every ? j : asking.at(j));
                }
            }
            if (tooLarge)
                d->node->batchSize.refused(sent);
            else
                d->node->batchSize.answered(sent);
            if (limitedAtLastTry)
                d->node->gate->close(RateGate::waitSeconds(reading.retryAfter, strike), *limit);
            if (every && limited.isEmpty()) {
                out.answers = std::move(reading.answers); // the usual case: as read
                co_return out;
            }
            if (out.answers.isEmpty())
                out.answers.resize(count);
            qsizetype nextLimited = 0;
            for (qsizetype j = 0; j < sent; ++j) {
                if (nextLimited < limited.size() && limited.at(nextLimited) == j) {
                    ++nextLimited;
                    continue;
                }
                out.answers[every ? j : asking.at(j)] = std::move(reading.answers[j]);
            }
            if (limited.isEmpty()) {
                std::sort(out.again.begin(), out.again.end());
                co_return out;
            }
            d->node->gate->close(RateGate::waitSeconds(reading.retryAfter, strike), *limit);
            QList<qsizetype> held;
            held.reserve(limited.size());
            for (const qsizetype j : std::as_const(limited))
                held.append(every ? j : asking.at(j));
            asking = std::move(held);
            continue;
        }
        case RpcReading::Kind::TooLarge:
            if (sent > 1) {
                d->node->batchSize.refused(sent);
                for (qsizetype j = 0; j < sent; ++j)
                    out.again.append(every ? j : asking.at(j));
                std::sort(out.again.begin(), out.again.end());
                co_return out;
            }
            break;
        case RpcReading::Kind::RateLimited:
            d->node->gate->close(RateGate::waitSeconds(reading.retryAfter, strike), *reading.error);
            if (!lastTry)
                continue;
            break;
        case RpcReading::Kind::Failed:
            break;
        }
        if (out.answers.isEmpty())
            out.answers.resize(count);
        for (qsizetype j = 0; j < sent; ++j)
            out.answers[every ? j : asking.at(j)] = RpcAnswer{{}, *reading.error};
        std::sort(out.again.begin(), out.again.end());
        out.failed = reading.error;
        co_return out;
    }
}

QList<RpcCall> callsAt(const QList<RpcCall> &calls, const QList<qsizetype> &at)
{
    QList<RpcCall> out;
    out.reserve(at.size());
    for (const qsizetype i : at)
        out.append(calls.at(i));
    return out;
}

// Ends a larger size's try when its part brought no verdict on it.
struct TrialEnd
{
    std::shared_ptr<JsonRpcClient::State> d;
    qsizetype size;
    TrialEnd(std::shared_ptr<JsonRpcClient::State> state, qsizetype tried) : d(std::move(state)), size(tried) {}
    TrialEnd(const TrialEnd &) = delete;
    TrialEnd &operator=(const TrialEnd &) = delete;
    ~TrialEnd() { d->node->batchSize.trialEnded(size); }
};

// Takes a part's answers into their places in the batch (`part`: the places
// of its calls) and appends the places it leaves to ask again to `again`.
void takePart(PartOutcome &outcome, const QList<qsizetype> &part, QList<std::optional<RpcAnswer>> &answers,
              QList<qsizetype> &again)
{
    qsizetype nextAgain = 0; // outcome.again is in order
    for (qsizetype j = 0; j < part.size(); ++j) {
        if (nextAgain < outcome.again.size() && outcome.again.at(nextAgain) == j) {
            again.append(part.at(j));
            ++nextAgain;
        } else {
            answers[part.at(j)] = std::move(outcome.answers[j]);
        }
    }
}

// The calls in parts of the client's batch size. A size not yet known to
// work (a larger one due, or one just lowered) is tried by the first part
// alone; the others wait for its answer and go at the size it showed. Calls
// refused for size go again in smaller parts; a first part that fails whole
// (no answer, an HTTP error, a rate limit that lasted) fails the batch.
QCoro::Task<QList<RpcAnswer>> batchOn(std::shared_ptr<JsonRpcClient::State> d, Deadline deadline, QList<RpcCall> calls)
{
    const CallsReleased released(calls);
    const qsizetype count = calls.size();
    QList<std::optional<RpcAnswer>> answers; // sized once a batch goes in parts
    QList<qsizetype> left;                   // the places still to ask
    bool firstRound = true;
    bool mayTryLarger = true; // once per batch
    if (count > 0 && count <= d->node->batchSize.limit()) {
        // The usual case: the whole batch in one exchange (no larger size is
        // tried on a batch within the size), its calls as they are and its
        // answers as the reply was read, with no work per call.
        PartOutcome outcome = co_await partOn(d, deadline, calls);
        if (outcome.again.isEmpty())
            co_return std::move(outcome.answers);
        QList<qsizetype> every(count);
        std::iota(every.begin(), every.end(), qsizetype(0));
        answers.resize(count);
        takePart(outcome, every, answers, left);
        firstRound = false;
        mayTryLarger = false;
    } else {
        left.resize(count);
        std::iota(left.begin(), left.end(), qsizetype(0));
    }
    std::optional<RpcError> failedWhole;
    while (!left.isEmpty() && !failedWhole) {
        QList<QList<qsizetype>> parts;
        std::optional<TrialEnd> trial;
        if (std::exchange(mayTryLarger, false)) {
            if (const std::optional<qsizetype> larger = d->node->batchSize.startTrial(left.size())) {
                trial.emplace(d, *larger);
                parts.append(left.first(*larger));
            }
        }
        const qsizetype limit = d->node->batchSize.limit();
        if (parts.isEmpty() && left.size() > limit && !d->node->batchSize.proven())
            parts.append(left.first(limit));
        if (parts.isEmpty())
            for (qsizetype first = 0; first < left.size(); first += std::min(limit, left.size() - first))
                parts.append(left.mid(first, std::min(limit, left.size() - first)));
        const bool tryingFirst = parts.size() == 1 && parts.first().size() < left.size();
        // The whole batch in one exchange, trying a larger size: as above.
        const bool whole = std::exchange(firstRound, false) && parts.size() == 1 && parts.first().size() == count;

        std::vector<QCoro::Task<PartOutcome>> sent;
        sent.reserve(parts.size());
        qsizetype taken = 0;
        for (const QList<qsizetype> &part : std::as_const(parts)) {
            sent.push_back(partOn(d, deadline, whole ? calls : callsAt(calls, part)));
            taken += part.size();
        }
        QList<qsizetype> again;
        for (size_t i = 0; i < sent.size(); ++i) {
            PartOutcome outcome = co_await std::move(sent[i]);
            if (whole && outcome.again.isEmpty())
                co_return std::move(outcome.answers);
            if (answers.isEmpty())
                answers.resize(count);
            takePart(outcome, parts.at(qsizetype(i)), answers, again);
            if (tryingFirst && outcome.failed)
                failedWhole = outcome.failed;
        }
        left = again + left.mid(taken);
    }
    QList<RpcAnswer> out;
    out.reserve(count);
    for (std::optional<RpcAnswer> &answer : answers)
        out.append(answer ? std::move(*answer) : RpcAnswer{{}, *failedWhole});
    co_return out;
}

QCoro::Task<BigInt> quantityOn(JsonRpcClient client, QString method, QJsonArray params)
{
    const QJsonValue result = co_await client.call(method, std::move(params));
    if (!result.isString())
        throw RpcError::malformed(method + QStringLiteral(" answered no quantity"));
    try {
        co_return fromQuantity(result.toString());
    } catch (const FormatError &) {
        throw RpcError::malformed(method + QStringLiteral(" answered no quantity"));
    }
}
} // namespace

JsonRpcClient::JsonRpcClient(QUrl url) : JsonRpcClient(std::move(url), g_defaultTimeout) {}

JsonRpcClient::JsonRpcClient(QUrl url, std::chrono::milliseconds timeout) : d(std::make_shared<State>())
{
    d->url = std::move(url);
    d->timeout = timeout;
    d->node = client_nodes::Nodes::ofThisThread().of(d->url);
}

void JsonRpcClient::forgetNodes()
{
    client_nodes::Nodes::ofThisThread().forget();
}

JsonRpcClient JsonRpcClient::withSocket(QUrl url, QUrl socketUrl)
{
    JsonRpcClient client(std::move(url));
    client.d->socketUrl = std::move(socketUrl);
    return client;
}

RpcSocket *JsonRpcClient::socket() const
{
    if (!d->socket && d->socketUrl.isValid() && !d->socketUrl.isEmpty())
        d->socket.reset(new RpcSocket(d->socketUrl, d->timeout));
    return d->socket.get();
}

void JsonRpcClient::closeSocket() const
{
    if (d->socket)
        d->socket->close();
}

std::chrono::milliseconds JsonRpcClient::defaultTimeout()
{
    return g_defaultTimeout;
}

void JsonRpcClient::setDefaultTimeout(std::chrono::milliseconds timeout)
{
    g_defaultTimeout = timeout;
}

qint64 JsonRpcClient::answerCap()
{
    return g_answerCap;
}

void JsonRpcClient::setAnswerCap(qint64 bytes)
{
    g_answerCap = bytes;
}

const QUrl &JsonRpcClient::url() const
{
    return d->url;
}

std::chrono::milliseconds JsonRpcClient::timeout() const
{
    return d->timeout;
}

JsonRpcClient JsonRpcClient::until(std::chrono::steady_clock::time_point deadline) const
{
    JsonRpcClient bounded = *this;
    // A client bound already keeps the earlier of the two.
    bounded.m_deadline = m_deadline ? std::min(*m_deadline, deadline) : deadline;
    return bounded;
}

bool JsonRpcClient::heldBack() const
{
    return d->node->gate->holdsBack();
}

QCoro::Task<QJsonValue> JsonRpcClient::call(QString method, QJsonArray params) const
{
    return callOn(d, m_deadline, std::move(method), std::move(params));
}

QCoro::Task<BigInt> JsonRpcClient::callQuantity(QString method, QJsonArray params) const
{
    return quantityOn(*this, std::move(method), std::move(params));
}

QCoro::Task<QList<RpcAnswer>> JsonRpcClient::batch(QList<RpcCall> calls) const
{
    return batchOn(d, m_deadline, std::move(calls));
}

} // namespace eth
