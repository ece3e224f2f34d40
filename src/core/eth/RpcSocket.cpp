#include "core/eth/RpcSocket.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <iterator>
#include <optional>

#include "core/common/Completion.h"
#include "core/common/RunEnd.h"
#include "core/eth/RpcError.h"
#include "core/net/ExchangeLimits.h"
#include "core/net/JsonParse.h"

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

namespace {
// Runs `fn` on the object's thread, queued behind what is already asked.
template <typename Fn>
void queueOn(QObject *context, Fn fn)
{
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}
} // namespace

// The socket's side: made, used and deleted on the socket's thread, and
// reached only through calls queued to `context` there. What it receives
// goes to `arrived`, and one drain at a time is queued to the UI thread.
struct RpcSocket::Link
{
    QObject context;
    QWebSocket *socket = nullptr;
    quint64 connection = 0;

    QMutex mutex; // guards the two below
    std::deque<Arrival> arrived;
    bool drainQueued = false;

    // From the socket's thread.
    void handOver(RpcSocket *self, Arrival arrival)
    {
        QMutexLocker lock(&mutex);
        arrived.push_back(std::move(arrival));
        if (std::exchange(drainQueued, true))
            return;
        lock.unlock();
        queueOn(self, [self] { self->drain(); });
    }
};

RpcSocket::RpcSocket(QUrl url, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent), m_url(std::move(url)), m_timeout(timeout), m_thread(new QThread), m_link(new Link)
{
    m_thread->setObjectName(QStringLiteral("Node socket"));
    m_link->context.moveToThread(m_thread);
    m_thread->start();
    // The run's end closes the socket (calls fail, subscriptions end), then
    // stops and joins its thread.
    run_end::at(run_end::Stage::Ending, this, [this] { close(); });
    run_end::at(run_end::Stage::Threads, this, [this] { endThread(); });
}

RpcSocket::~RpcSocket()
{
    // Callers still waiting get their error; subscriptions are not told (their
    // owner is going too).
    m_subscriptions.clear();
    close();
    endThread();
    delete m_link;
}

void RpcSocket::endThread()
{
    if (!m_thread)
        return;
    // The socket goes on its own thread; nothing is queued to this object
    // once the thread has ended.
    Link *link = m_link;
    QMetaObject::invokeMethod(
        &link->context,
        [link] {
            delete link->socket;
            link->socket = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete std::exchange(m_thread, nullptr);
}

bool RpcSocket::isOpen() const
{
    return m_connection != 0 && m_open;
}

void RpcSocket::ensureOpen()
{
    if (m_connection != 0)
        return;
    m_connection = ++m_lastConnection;
    m_open = false;
    const quint64 connection = m_connection;
    Link *link = m_link;
    RpcSocket *self = this;
    const QUrl url = m_url;
    queueOn(&link->context, [link, self, connection, url] {
        delete link->socket;
        auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, &link->context);
        // Checked as a frame's head arrives: a frame or message above the cap
        // closes the socket before its bytes are read (without the frame's
        // cap, a 1 GiB frame was buffered whole first).
        socket->setMaxAllowedIncomingFrameSize(quint64(net::ExchangeLimits::kMaxBodyBytes));
        socket->setMaxAllowedIncomingMessageSize(quint64(net::ExchangeLimits::kMaxBodyBytes));
        link->socket = socket;
        link->connection = connection;
        QObject::connect(socket, &QWebSocket::connected, &link->context, [link, self, connection] {
            link->handOver(self, {Arrival::Kind::connected, connection, {}});
        });
        QObject::connect(socket, &QWebSocket::textMessageReceived, &link->context,
                         [link, self, connection](const QString &text) {
                             QJsonObject message = net::parseJsonNow(text.toUtf8()).document.object();
                             link->handOver(self, {Arrival::Kind::message, connection, std::move(message)});
                         });
        // Either signal may come (or both): onSocketClosed() acts once per connection.
        const auto closed = [link, self, connection] { link->handOver(self, {Arrival::Kind::closed, connection, {}}); };
        QObject::connect(socket, &QWebSocket::disconnected, &link->context, closed);
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &link->context, closed);
        socket->open(url);
    });
}

void RpcSocket::drain()
{
    {
        QMutexLocker lock(&m_link->mutex);
        // A backlog of tens of thousands is taken whole, not moved one by one.
        if (m_arrived.empty())
            std::swap(m_arrived, m_link->arrived);
        else
            std::move(m_link->arrived.begin(), m_link->arrived.end(), std::back_inserter(m_arrived));
        m_link->arrived.clear();
        m_link->drainQueued = false;
    }
    QPointer<RpcSocket> self(this); // a handler may end the socket's owner
    QString subscription;           // the notifications gathered, of this subscription
    QList<QJsonValue> results;
    const auto flush = [this, &subscription, &results] {
        if (results.isEmpty())
            return;
        const qsizetype count = results.size();
        QElapsedTimer call;
        call.start();
        notify(subscription, std::exchange(results, {}));
        m_pace.took(count, std::chrono::nanoseconds(call.nsecsElapsed()));
    };
    QElapsedTimer turn;
    turn.start();
    while (!m_arrived.empty() && self && std::chrono::nanoseconds(turn.nsecsElapsed()) < HandOverPace::kTurnBudget) {
        Arrival arrival = std::move(m_arrived.front());
        m_arrived.pop_front();
        if (arrival.kind == Arrival::Kind::message && arrival.connection == m_connection
            && arrival.message.value(QLatin1String("method")).toString() == QLatin1String("eth_subscription")) {
            const QJsonObject params = arrival.message.value(QLatin1String("params")).toObject();
            const QString id = params.value(QLatin1String("subscription")).toString();
            if (id != subscription)
                flush();
            subscription = id;
            results.append(params.value(QLatin1String("result")));
            if (results.size() >= m_pace.next())
                flush();
            continue;
        }
        flush();
        if (!self)
            return;
        switch (arrival.kind) {
        case Arrival::Kind::connected:
            onConnected(arrival.connection);
            break;
        case Arrival::Kind::message:
            onMessage(arrival.connection, arrival.message);
            break;
        case Arrival::Kind::closed:
            onSocketClosed(arrival.connection);
            break;
        }
    }
    if (self)
        flush();
    if (!self || m_arrived.empty())
        return;
    // The rest on the next turn, behind what the window has to do.
    QMutexLocker lock(&m_link->mutex);
    if (!std::exchange(m_link->drainQueued, true))
        queueOn(this, [this] { drain(); });
}

void RpcSocket::notify(const QString &subscription, const QList<QJsonValue> &results)
{
    const auto found = m_subscriptions.constFind(subscription);
    if (found == m_subscriptions.cend())
        return;
    const Notification handler = found->onResult; // the handler may unsubscribe
    handler(results);
}

void RpcSocket::onConnected(quint64 connection)
{
    if (connection != m_connection)
        return;
    m_open = true;
    const QList<QString> frames = std::exchange(m_queued, {});
    Link *link = m_link;
    queueOn(&link->context, [link, connection, frames] {
        if (link->socket && link->connection == connection)
            for (const QString &frame : frames)
                link->socket->sendTextMessage(frame);
    });
}

void RpcSocket::onSocketClosed(quint64 connection)
{
    if (connection == m_connection)
        onClosed();
}

qint64 RpcSocket::send(const QString &method, const QJsonArray &params, std::shared_ptr<Pending> pending)
{
    const qint64 id = m_nextId++;
    if (run_end::isEnding() || !m_thread) {
        // The run is ending: no socket opens again.
        pending->done.resolve({{}, socketClosed()});
        return id;
    }
    ensureOpen();
    const QJsonObject body{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                           {QStringLiteral("id"), id},
                           {QStringLiteral("method"), method},
                           {QStringLiteral("params"), params}};
    m_pending.insert(id, pending);
    const QString frame = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (isOpen()) {
        Link *link = m_link;
        const quint64 connection = m_connection;
        queueOn(&link->context, [link, connection, frame] {
            if (link->socket && link->connection == connection)
                link->socket->sendTextMessage(frame);
        });
    } else {
        m_queued.append(frame);
    }
    QTimer::singleShot(m_timeout, this, [this, id, timeout = m_timeout] {
        if (const auto waiting = m_pending.take(id))
            waiting->done.resolve(
                {{},
                 RpcError(RpcError::Kind::Timeout,
                          QStringLiteral("Request timed out: no answer from the node within %1 ms").arg(timeout.count()))});
    });
    return id;
}

void RpcSocket::onMessage(quint64 connection, const QJsonObject &message)
{
    if (connection != m_connection)
        return; // from a socket closed since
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
    const quint64 connection = std::exchange(m_connection, 0);
    m_open = false;
    m_queued.clear();
    if (connection != 0) {
        Link *link = m_link;
        queueOn(&link->context, [link, connection] {
            if (!link->socket || link->connection != connection)
                return;
            QWebSocket *socket = std::exchange(link->socket, nullptr);
            socket->disconnect(&link->context);
            socket->abort();
            socket->deleteLater();
        });
    }
    for (const std::shared_ptr<Pending> &pending : std::exchange(m_pending, {}))
        pending->done.resolve({{}, socketClosed()});
    for (const Subscription &ended : std::exchange(m_subscriptions, {}))
        if (ended.onEnded)
            ended.onEnded();
}

void RpcSocket::close()
{
    if (m_connection != 0)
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
    if (!m_subscriptions.remove(id) || m_connection == 0)
        co_return;
    auto pending = std::make_shared<Pending>();
    QJsonArray params;
    params.append(id);
    send(QString::fromLatin1("eth_unsubscribe"), params, pending);
    const Answer answer = co_await pending->done.wait();
    (void)answer; // an unsubscribe that fails leaves nothing to undo
}

} // namespace eth
