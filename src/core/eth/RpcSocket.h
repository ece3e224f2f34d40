#pragma once
// JSON-RPC over one WebSocket (text frames) to a node's ws:// address, for
// "eth_subscribe" and what goes with it. The socket opens on the first call
// and is shared by every subscription; answers are matched to their call by
// id and notifications to their subscription by its id. When the socket
// closes (the node, the network or close()) every open call fails, every
// subscription ends, and the next call opens a new socket. When the run ends
// (run_end) it closes, opens no other, and its thread is stopped and joined.
// Each frame and each message is capped at net::ExchangeLimits::kMaxBodyBytes
// as its head arrives: one above it closes the socket unread.
//
// The socket itself lives on a thread of its own, where each message is
// assembled and parsed: a 30 MiB message held the window for 220-320 ms when
// the UI thread did that. Messages reach the UI thread parsed, in the order
// they came, a turn of the event loop at a time, each turn handing over
// what fits in HandOverPace::kTurnBudget by what the handlers have cost (a
// call queued per message held it for a second under 50,000 small ones, and
// 500 per turn held it 50 ms when each cost its handler 20 us). A
// subscription gets the notifications that follow each other in one call,
// at most kMessageBatch, as many as its handler's pace allows.
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

#include <deque>

#include "core/common/HandOverPace.h"

class QThread;

namespace eth {

// The most notifications handed to one handler call.
inline constexpr int kMessageBatch = 500;

class RpcSocket : public QObject
{
    Q_OBJECT
public:
    // The results of one or more notifications, in the order they came.
    using Notification = std::function<void(const QList<QJsonValue> &results)>;
    using Ended = std::function<void()>;

    RpcSocket(QUrl url, std::chrono::milliseconds timeout, QObject *parent = nullptr);
    ~RpcSocket() override;

    const QUrl &url() const { return m_url; }
    bool isOpen() const;
    int subscriptionCount() const { return int(m_subscriptions.size()); }

    // One call; throws RpcError as JsonRpcClient::call does (Network when the
    // socket cannot open or closes before the answer).
    [[nodiscard]] QCoro::Task<QJsonValue> call(QString method, QJsonArray params = {});

    // "eth_subscribe" with `params`; the subscription id. Notifications for it
    // go to `onResult` from the moment the answer arrives; `onEnded` runs once
    // when the socket closes while it is open (not after unsubscribe()).
    [[nodiscard]] QCoro::Task<QString> subscribe(QJsonArray params, Notification onResult, Ended onEnded);
    // "eth_unsubscribe"; the handlers are dropped at once, before the answer.
    // Never throws: a socket that is gone has ended the subscription anyway.
    QCoro::Task<void> unsubscribe(QString id);

    // Closes the socket: calls fail, subscriptions end.
    void close();

private:
    struct Pending;
    struct Subscription
    {
        Notification onResult;
        Ended onEnded;
    };

    struct Link;
    // What the socket's thread hands over, tagged with the connection it is about.
    struct Arrival
    {
        enum class Kind { connected, message, closed } kind;
        quint64 connection;
        QJsonObject message;
    };

    void ensureOpen();
    // Deletes the socket on its thread, then ends and joins the thread.
    void endThread();
    // Takes what the socket's thread handed over and handles a batch of it.
    void drain();
    void onConnected(quint64 connection);
    // Notifications of one subscription that came one after another.
    void notify(const QString &subscription, const QList<QJsonValue> &results);
    // An answer to a call (notifications go to notify()).
    void onMessage(quint64 connection, const QJsonObject &message);
    void onSocketClosed(quint64 connection);
    void onClosed();
    qint64 send(const QString &method, const QJsonArray &params, std::shared_ptr<Pending> pending);

    QUrl m_url;
    std::chrono::milliseconds m_timeout;
    QThread *m_thread = nullptr; // null once ended
    Link *m_link = nullptr;      // the socket's side, on m_thread
    // The current connection (0: none) and whether it is open.
    quint64 m_connection = 0;
    quint64 m_lastConnection = 0;
    bool m_open = false;
    qint64 m_nextId = 1;
    QHash<qint64, std::shared_ptr<Pending>> m_pending;
    QHash<QString, Subscription> m_subscriptions;
    QList<QString> m_queued;       // frames waiting for the socket to open
    std::deque<Arrival> m_arrived; // handed over, not handled yet
    HandOverPace m_pace{kMessageBatch};
};

} // namespace eth
