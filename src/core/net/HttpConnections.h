#pragma once
// The HTTP connections of one thread (net::HttpReply's), kept alive between
// requests: at most kPerOrigin to one origin (scheme, host and port) at a
// time, as a browser or Qt's own manager opens, further requests waiting in
// line for one of them. A connection is a socket of the thread (TLS for
// https) whose read buffer holds kSocketBufferBytes at most: past that the
// kernel holds the peer back, so what the peer sends waits outside the
// process until a reader takes it.
#include <QAbstractSocket>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>

namespace net {

class HttpConnections : public QObject
{
public:
    static constexpr int kPerOrigin = 6;
    static constexpr qint64 kSocketBufferBytes = 64 * 1024;
    // An idle connection is closed after this long.
    static constexpr std::chrono::seconds kIdleFor{60};

    explicit HttpConnections(QObject *parent = nullptr);
    ~HttpConnections() override;

    // A connection to `url`'s origin for `ready`, on a later turn of the
    // event loop: an idle one (`reused`), or a new one, not yet connected
    // (the taker connects it: connect()). Without an idle one and with
    // kPerOrigin in use, it waits for one to be given back. `fresh`: never
    // an idle one. Answers a ticket for cancel().
    using Ready = std::function<void(QAbstractSocket *socket, bool reused)>;
    quint64 request(const QUrl &url, Ready ready, bool fresh = false);
    // The request of `ticket` is no longer waited for (nothing when it was
    // answered already).
    void cancel(quint64 ticket);
    // Gives back the connection a request took: kept for the origin's next
    // request when `reusable` (an answer read whole, the connection kept
    // open), else closed.
    void release(QAbstractSocket *socket, bool reusable);
    // Connects a new socket to its origin (TLS for https).
    static void connect(QAbstractSocket *socket);

    // Closes every idle connection; those in use close when given back.
    void closeIdle();

private:
    struct Waiting
    {
        quint64 ticket = 0;
        QUrl url;
        Ready ready;
        bool fresh = false;
    };
    struct Origin
    {
        int inUse = 0;
        std::deque<Waiting> waiting;
        QList<QPointer<QAbstractSocket>> idle; // the longest idle first
    };
    static QString originOf(const QUrl &url);
    QAbstractSocket *makeSocket(const QUrl &url);
    void serve(const QString &origin);
    void keepIdle(const QString &origin, QAbstractSocket *socket);
    void dropIdle(QAbstractSocket *socket);

    QHash<QString, Origin> m_origins;
    quint64 m_nextTicket = 1;
    QTimer m_idleCheck;
};

} // namespace net
