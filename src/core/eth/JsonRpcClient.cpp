#include "core/eth/JsonRpcClient.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "core/common/Completion.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"
#include "core/eth/RpcSocket.h"
#include "core/net/ExchangeLimits.h"
#include "core/net/JsonParse.h"
#include "core/net/ReplyBody.h"

#include <deque>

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
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> nam{new QNetworkAccessManager};
    qint64 nextId = 1;
    QUrl socketUrl;
    std::unique_ptr<RpcSocket, LaterDeleter> socket;
    // Exchanges under way, and the calls waiting for one of them to end.
    int exchanges = 0;
    std::deque<async::Completion<bool>> queued;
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

QCoro::Task<QJsonValue> callOn(std::shared_ptr<JsonRpcClient::State> d, QString method, QJsonArray params)
{
    std::unique_ptr<ExchangeSlot> slot = co_await ExchangeSlot::take(d);
    const QJsonObject body{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                           {QStringLiteral("id"), d->nextId++},
                           {QStringLiteral("method"), method},
                           {QStringLiteral("params"), params}};
    QNetworkRequest request(d->url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));

    std::unique_ptr<QNetworkReply, LaterDeleter> reply(
        d->nam->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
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

    QByteArrayList payload = co_await received.take();
    slot.reset(); // the next call goes out while this answer is read
    const net::ParsedJson parsed = co_await net::parseJson(std::move(payload));
    const QJsonParseError parseError = parsed.error;
    const QJsonDocument &doc = parsed.document;
    const QJsonObject answer = doc.object();

    const int status = statusAttr.toInt();
    if (status < 200 || status > 299) {
        // Some nodes send their error objects with an error status.
        if (answer.value(QLatin1String("error")).isObject())
            throw RpcError::fromErrorObject(answer.value(QLatin1String("error")));
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        throw RpcError(RpcError::Kind::Http,
                       reason.isEmpty() ? QStringLiteral("HTTP error %1").arg(status)
                                        : QStringLiteral("HTTP error %1 (%2)").arg(status).arg(reason),
                       status);
    }
    if (parseError.error != QJsonParseError::NoError)
        throw RpcError::malformed(QStringLiteral("the body is not JSON"));
    if (!doc.isObject())
        throw RpcError::malformed(QStringLiteral("the body is not a JSON object"));
    if (answer.contains(QLatin1String("error"))) {
        const QJsonValue error = answer.value(QLatin1String("error"));
        if (!error.isObject())
            throw RpcError::malformed(QStringLiteral("the error member is not an object"));
        throw RpcError::fromErrorObject(error);
    }
    if (!answer.contains(QLatin1String("result")))
        throw RpcError::malformed(QStringLiteral("no result member"));
    co_return answer.value(QLatin1String("result"));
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

} // namespace eth
