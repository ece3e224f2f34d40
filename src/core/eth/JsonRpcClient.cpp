#include "core/eth/JsonRpcClient.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "core/common/Async.h"
#include "core/common/Completion.h"
#include "core/eth/BatchSize.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"
#include "core/eth/RpcSocket.h"
#include "core/net/ExchangeLimits.h"
#include "core/net/JsonParse.h"
#include "core/net/NetworkManager.h"
#include "core/net/ReplyBody.h"

#include <deque>
#include <vector>

namespace eth {

namespace {
// Network objects go through the event loop: a call resumes inside its reply's
// finished() signal, and the last client handle may die right there, so the
// manager (and with it the reply) must not be deleted synchronously.
struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};
} // namespace

struct JsonRpcClient::State
{
    QUrl url;
    std::chrono::milliseconds timeout;
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> nam{new net::NetworkManager};
    qint64 nextId = 1;
    QUrl socketUrl;
    std::unique_ptr<RpcSocket, LaterDeleter> socket;
    // Exchanges under way, and the calls waiting for one of them to end.
    int exchanges = 0;
    std::deque<async::Completion<bool>> queued;
    // The most calls one batch carries: lowered when the node refuses one.
    BatchSize batchSize;
};

namespace {
std::chrono::milliseconds g_defaultTimeout = JsonRpcClient::kDefaultTimeout;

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

// One of the client's exchanges with the node. While all are taken, a call
// waits in line without a clock: its deadline starts when it is sent.
class ExchangeSlot
{
public:
    static QCoro::Task<std::unique_ptr<ExchangeSlot>> take(std::shared_ptr<JsonRpcClient::State> d)
    {
        if (d->exchanges < JsonRpcClient::kMaxExchanges) {
            ++d->exchanges;
        } else {
            async::Completion<bool> turn;
            d->queued.push_back(turn);
            co_await turn.wait(); // the slot is handed over as it is
        }
        co_return std::unique_ptr<ExchangeSlot>(new ExchangeSlot(std::move(d)));
    }
    ~ExchangeSlot()
    {
        if (d->queued.empty()) {
            --d->exchanges;
            return;
        }
        async::Completion<bool> next = d->queued.front();
        d->queued.pop_front();
        next.resolve(true);
    }
    ExchangeSlot(const ExchangeSlot &) = delete;
    ExchangeSlot &operator=(const ExchangeSlot &) = delete;

private:
    explicit ExchangeSlot(std::shared_ptr<JsonRpcClient::State> state) : d(std::move(state)) {}
    std::shared_ptr<JsonRpcClient::State> d;
};

QJsonObject request(qint64 id, const QString &method, const QJsonArray &params)
{
    return QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("method"), method},
                       {QStringLiteral("params"), params}};
}

// What one exchange brought: the body, in the pieces it was read in, and the
// HTTP status.
struct Received
{
    QByteArrayList body;
    int status = 0;
    QString reason;
};

// One exchange with the node. Throws RpcError for a time-out, a lost
// connection and an oversized answer.
QCoro::Task<Received> exchange(std::shared_ptr<JsonRpcClient::State> d, QByteArray body)
{
    std::unique_ptr<ExchangeSlot> slot = co_await ExchangeSlot::take(d);
    QNetworkRequest request(d->url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));

    std::unique_ptr<QNetworkReply, LaterDeleter> reply(d->nam->post(request, body));
    const net::ExchangeLimits limits(reply.get(), d->timeout);
    net::ReplyBody received(reply.get());
    co_await reply.get();

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError netError = reply->error();
    if (limits.tooLarge())
        throw RpcError::malformed(
            QStringLiteral("the answer is larger than %1 bytes").arg(net::ExchangeLimits::kMaxBodyBytes));
    if (limits.timedOut() || netError == QNetworkReply::OperationCanceledError)
        throw RpcError(RpcError::Kind::Timeout,
                       QStringLiteral("Request timed out: no answer from the node within %1 ms").arg(d->timeout.count()));
    if (!statusAttr.isValid() && netError != QNetworkReply::NoError)
        throw RpcError(RpcError::Kind::Network, QStringLiteral("Network error: ") + networkErrorText(netError));

    Received out;
    out.body = co_await received.take();
    out.status = statusAttr.toInt();
    out.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    co_return out; // the slot is free for the next call while this answer is read
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

RpcError httpError(const Received &received)
{
    return RpcError(RpcError::Kind::Http,
                    received.reason.isEmpty()
                        ? QStringLiteral("HTTP error %1").arg(received.status)
                        : QStringLiteral("HTTP error %1 (%2)").arg(received.status).arg(received.reason),
                    received.status);
}

// The answer to one call: its result, or its failure.
RpcAnswer answerOf(const QJsonObject &answer)
{
    if (answer.contains(QLatin1String("error"))) {
        const QJsonValue error = answer.value(QLatin1String("error"));
        if (!error.isObject())
            return {{}, RpcError::malformed(QStringLiteral("the error member is not an object"))};
        return {{}, RpcError::fromErrorObject(error)};
    }
    if (!answer.contains(QLatin1String("result")))
        return {{}, RpcError::malformed(QStringLiteral("no result member"))};
    return {answer.value(QLatin1String("result")), std::nullopt};
}

QCoro::Task<QJsonValue> callOn(std::shared_ptr<JsonRpcClient::State> d, QString method, QJsonArray params)
{
    const QByteArray body = QJsonDocument(request(d->nextId++, method, params)).toJson(QJsonDocument::Compact);
    Received received = co_await exchange(d, body);
    const net::ParsedJson parsed = co_await net::parseJson(std::move(received.body));
    const QJsonDocument &doc = parsed.document;
    const QJsonObject answer = doc.object();

    if (!isSuccess(received.status)) {
        // Some nodes send their error objects with an error status; the
        // status stays with it (a gateway's 5xx says nothing of whether the
        // node behind it took a transaction).
        if (answer.value(QLatin1String("error")).isObject())
            throw RpcError::fromErrorObject(answer.value(QLatin1String("error"))).withHttpStatus(received.status);
        throw httpError(received);
    }
    if (parsed.error.error != QJsonParseError::NoError)
        throw RpcError::malformed(QStringLiteral("the body is not JSON"));
    if (!doc.isObject())
        throw RpcError::malformed(QStringLiteral("the body is not a JSON object"));
    RpcAnswer result = answerOf(answer);
    if (result.error)
        throw result.error->withHttpStatus(received.status);
    co_return result.result;
}

QCoro::Task<RpcAnswer> singleOn(std::shared_ptr<JsonRpcClient::State> d, RpcCall call)
{
    try {
        QJsonValue result = co_await callOn(d, std::move(call.method), std::move(call.params));
        co_return RpcAnswer{std::move(result), std::nullopt};
    } catch (const RpcError &error) {
        co_return RpcAnswer{{}, error};
    }
}

QByteArray batchBody(qint64 firstId, const QList<RpcCall> &calls)
{
    QJsonArray body;
    for (qsizetype i = 0; i < calls.size(); ++i)
        body.append(request(firstId + i, calls.at(i).method, calls.at(i).params));
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// A batch's answer as read on the work pool: the calls' answers when it is an
// array (matched by id, whatever their order); none when the body is not.
std::optional<QList<RpcAnswer>> readBatch(qint64 firstId, qsizetype count, const QByteArrayList &pieces)
{
    const net::ParsedJson parsed = net::parseJsonNow(pieces.join());
    if (parsed.error.error != QJsonParseError::NoError || !parsed.document.isArray())
        return std::nullopt;
    QList<std::optional<RpcAnswer>> byCall(count);
    const QJsonArray answers = parsed.document.array();
    for (const QJsonValue &item : answers) {
        const QJsonObject answer = item.toObject();
        const qint64 at = answer.value(QLatin1String("id")).toInteger(-1) - firstId;
        if (at < 0 || at >= count || byCall.at(at))
            continue; // not one of ours, or a second answer
        byCall[at] = answerOf(answer);
    }
    QList<RpcAnswer> out;
    out.reserve(count);
    for (std::optional<RpcAnswer> &answer : byCall)
        out.append(answer ? std::move(*answer)
                          : RpcAnswer{{}, RpcError::malformed(QStringLiteral("the batch has no answer to this call"))});
    return out;
}

QList<RpcAnswer> failedAlike(qsizetype count, const RpcError &error)
{
    return QList<RpcAnswer>(count, RpcAnswer{{}, error});
}

QCoro::Task<QList<RpcAnswer>> batchOn(std::shared_ptr<JsonRpcClient::State> d, QList<RpcCall> calls)
{
    const qsizetype count = calls.size();
    if (count == 0)
        co_return {};
    const qsizetype limit = d->batchSize.limit();
    if (count == 1 || limit == 1) {
        // Started together, each waits for its exchange.
        std::vector<QCoro::Task<RpcAnswer>> singles;
        singles.reserve(count);
        for (RpcCall &call : calls)
            singles.push_back(singleOn(d, std::move(call)));
        QList<RpcAnswer> out;
        out.reserve(count);
        for (QCoro::Task<RpcAnswer> &single : singles) {
            out.append(co_await std::move(single));
            if (out.constLast().ok() || out.constLast().error->kind() == RpcError::Kind::Node)
                d->batchSize.answered(1); // the node was reached
        }
        co_return out;
    }
    if (count > limit) {
        std::vector<QCoro::Task<QList<RpcAnswer>>> parts;
        for (qsizetype first = 0; first < count; first += limit)
            parts.push_back(batchOn(d, calls.mid(first, limit)));
        QList<RpcAnswer> out;
        out.reserve(count);
        for (QCoro::Task<QList<RpcAnswer>> &part : parts)
            out.append(co_await std::move(part));
        co_return out;
    }

    const qint64 firstId = d->nextId;
    d->nextId += count;
    auto write = [firstId, calls] { return batchBody(firstId, calls); };
    const QByteArray body = co_await async::offThread(std::move(write));
    Received received;
    try {
        received = co_await exchange(d, body);
    } catch (const RpcError &error) {
        co_return failedAlike(count, error); // no answer at all: a smaller batch would fare no better
    }
    auto read = [firstId, count, pieces = std::move(received.body)] { return readBatch(firstId, count, pieces); };
    std::optional<QList<RpcAnswer>> answers = co_await async::offThread(std::move(read));
    if (answers) {
        d->batchSize.answered(count);
        async::releaseOffThread(std::move(calls)); // hundreds of small parts
        co_return std::move(*answers);
    }
    // Refused whole: one error object, an HTTP error status (a gateway's
    // cap on calls or body size, a rate limit), or a body that is not the
    // answers. Sent again in smaller batches, down to single calls, each of
    // which ends answered or failed alone.
    d->batchSize.refused(count);
    co_return co_await batchOn(d, std::move(calls));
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

const QUrl &JsonRpcClient::url() const
{
    return d->url;
}

std::chrono::milliseconds JsonRpcClient::timeout() const
{
    return d->timeout;
}

QCoro::Task<QJsonValue> JsonRpcClient::call(QString method, QJsonArray params) const
{
    return callOn(d, std::move(method), std::move(params));
}

QCoro::Task<BigInt> JsonRpcClient::callQuantity(QString method, QJsonArray params) const
{
    return quantityOn(*this, std::move(method), std::move(params));
}

QCoro::Task<QList<RpcAnswer>> JsonRpcClient::batch(QList<RpcCall> calls) const
{
    return batchOn(d, std::move(calls));
}

} // namespace eth
