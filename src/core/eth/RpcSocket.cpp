#include "core/eth/RpcSocket.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>

#include <optional>

#include "core/common/Completion.h"
#include "core/eth/RpcError.h"
#include "core/net/ExchangeLimits.h"

namespace eth {

namespace {
// What a call got: its result, or the error to throw to the caller.
struct Answer
{
    QJsonValue result;
    std::optional<RpcError> error;
};

RpcError socketClosed()
{
    return RpcError(RpcError::Kind::Network, QStringLiteral("Network error: the node's socket closed"));
}
} // namespace

struct RpcSocket::Pending
{
    async::Completion<Answer> done;
    // For "eth_subscribe": registered as soon as the answer names the id, so
    // that no notification sent right behind the answer is lost.
    std::optional<Subscription> subscription;
};

RpcSocket::RpcSocket(QUrl url, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent), m_url(std::move(url)), m_timeout(timeout)
{
}

RpcSocket::~RpcSocket()
{
    // Callers still waiting get their error; subscriptions are not told (their
    // owner is going too).
    m_subscriptions.clear();
    close();
}

bool RpcSocket::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void RpcSocket::ensureOpen()
{
    if (m_socket)
        return;
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(quint64(net::ExchangeLimits::kMaxBodyBytes));
    m_socket = socket;
    connect(socket, &QWebSocket::connected, this, [this, socket] {
        if (socket != m_socket)
            return;
        for (const QString &frame : std::exchange(m_queued, {}))
            socket->sendTextMessage(frame);
    });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) {
        if (socket == m_socket)
            onText(text);
    });
    const auto closed = [this, socket] {
        if (socket == m_socket)
            onClosed();
    };
    connect(socket, &QWebSocket::disconnected, this, closed);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, closed);
    socket->open(m_url);
}

qint64 RpcSocket::send(const QString &method, const QJsonArray &params, std::shared_ptr<Pending> pending)
{
    ensureOpen();
    const qint64 id = m_nextId++;
    const QJsonObject body{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                           {QStringLiteral("id"), id},
                           {QStringLiteral("method"), method},
                           {QStringLiteral("params"), params}};
    m_pending.insert(id, pending);
    const QString frame = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (isOpen())
        m_socket->sendTextMessage(frame);
    else
        m_queued.append(frame);
    QTimer::singleShot(m_timeout, this, [this, id, timeout = m_timeout] {
        if (const auto waiting = m_pending.take(id))
            waiting->done.resolve(
                {{},
                 RpcError(RpcError::Kind::Timeout,
                          QStringLiteral("Request timed out: no answer from the node within %1 ms").arg(timeout.count()))});
    });
    return id;
}

void RpcSocket::onText(const QString &text)
{
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    if (message.value(QLatin1String("method")).toString() == QLatin1String("eth_subscription")) {
        const QJsonObject params = message.value(QLatin1String("params")).toObject();
        const auto found = m_subscriptions.constFind(params.value(QLatin1String("subscription")).toString());
        if (found != m_subscriptions.cend()) {
            const Notification handler = found->onResult; // the handler may unsubscribe
            handler(params.value(QLatin1String("result")));
        }
        return;
    }
    const QJsonValue idValue = message.value(QLatin1String("id"));
    if (!idValue.isDouble())
        return;
    const std::shared_ptr<Pending> pending = m_pending.take(idValue.toInteger());
    if (!pending)
        return;
    if (message.value(QLatin1String("error")).isObject()) {
        pending->done.resolve({{}, RpcError::fromErrorObject(message.value(QLatin1String("error")))});
        return;
    }
    if (!message.contains(QLatin1String("result"))) {
        pending->done.resolve({{}, RpcError::malformed(QStringLiteral("no result member"))});
        return;
    }
    const QJsonValue result = message.value(QLatin1String("result"));
    if (pending->subscription) {
        if (!result.isString() || result.toString().isEmpty()) {
            pending->done.resolve({{}, RpcError::malformed(QStringLiteral("eth_subscribe answered no id"))});
            return;
        }
        m_subscriptions.insert(result.toString(), *pending->subscription);
    }
    pending->done.resolve({result, std::nullopt});
}

void RpcSocket::onClosed()
{
    QWebSocket *socket = std::exchange(m_socket, nullptr);
    m_queued.clear();
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    for (const std::shared_ptr<Pending> &pending : std::exchange(m_pending, {}))
        pending->done.resolve({{}, socketClosed()});
    for (const Subscription &ended : std::exchange(m_subscriptions, {}))
        if (ended.onEnded)
            ended.onEnded();
}

void RpcSocket::close()
{
    if (m_socket)
        onClosed();
}

namespace {
QCoro::Task<QJsonValue> awaitAnswer(async::Completion<Answer> done)
{
    const Answer answer = co_await done.wait();
    if (answer.error)
        throw *answer.error;
    co_return answer.result;
}
} // namespace

QCoro::Task<QJsonValue> RpcSocket::call(QString method, QJsonArray params)
{
    auto pending = std::make_shared<Pending>();
    send(method, params, pending);
    return awaitAnswer(pending->done);
}

QCoro::Task<QString> RpcSocket::subscribe(QJsonArray params, Notification onResult, Ended onEnded)
{
    auto pending = std::make_shared<Pending>();
    pending->subscription = Subscription{std::move(onResult), std::move(onEnded)};
    send(QStringLiteral("eth_subscribe"), params, pending);
    const QJsonValue id = co_await awaitAnswer(pending->done);
    co_return id.toString();
}

QCoro::Task<void> RpcSocket::unsubscribe(QString id)
{
    if (!m_subscriptions.remove(id) || !m_socket)
        co_return;
    auto pending = std::make_shared<Pending>();
    QJsonArray params;
    params.append(id);
    send(QString::fromLatin1("eth_unsubscribe"), params, pending);
    const Answer answer = co_await pending->done.wait();
    (void)answer; // an unsubscribe that fails leaves nothing to undo
}

} // namespace eth
