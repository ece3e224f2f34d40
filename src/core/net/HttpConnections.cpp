/*
 * Shares sockets between HTTP requests to the same origin, that is scheme, host and port. A
 * request waits in its origin's queue until serve() hands it a socket, either a connected one kept
 * from earlier or a new one that still has to be opened with connect(). The taker gives the socket
 * back with release(), which keeps or closes it and has the queue served again; without that call
 * its place under kPerOrigin stays taken. A timer closes sockets that stay idle for too long.
 */
#include "core/net/HttpConnections.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

#include <algorithm>

namespace net {

namespace {
// Property names set on the socket itself, so connect(), release() and the idle check need nothing
// but the socket.
const char *const kOrigin = "httpOrigin";
const char *const kHost = "httpHost";
const char *const kPort = "httpPort";
const char *const kTls = "httpTls";
const char *const kIdleSince = "httpIdleSince";
} // namespace

HttpConnections::HttpConnections(QObject *parent) : QObject(parent)
{
    // Checking twice per idle period means a socket is closed at an age between about one and one
    // and a half times kIdleFor.
    m_idleCheck.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kIdleFor) / 2);
    QObject::connect(&m_idleCheck, &QTimer::timeout, this, [this] {
        const qint64 now = QDeadlineTimer::current().deadline();
        const qint64 idleFor = std::chrono::duration_cast<std::chrono::milliseconds>(kIdleFor).count();
        // Collected first, because dropIdle() removes entries from the lists walked here.
        QList<QAbstractSocket *> old;
        for (const Origin &origin : std::as_const(m_origins))
            for (const QPointer<QAbstractSocket> &socket : origin.idle)
                if (socket && now - socket->property(kIdleSince).toLongLong() >= idleFor)
                    old.append(socket);
        for (QAbstractSocket *socket : std::as_const(old))
            dropIdle(socket);
    });
}

HttpConnections::~HttpConnections() = default;

QString HttpConnections::originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The default port is written out, so an https URL without a port and one with port 443 share
    // their sockets.
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
           + QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

quint64 HttpConnections::request(const QUrl &url, Ready ready, bool fresh)
{
    const QString origin = originOf(url);
    const quint64 ticket = m_nextTicket++;
    m_origins[origin].waiting.push_back(Waiting{ticket, url, std::move(ready), fresh});
    // Queued, so that ready does not run before the caller has its ticket.
    QMetaObject::invokeMethod(
        this, [this, origin] { serve(origin); }, Qt::QueuedConnection);
    return ticket;
}

void HttpConnections::cancel(quint64 ticket)
{
    // Finds only requests still waiting; once ready has been called the ticket is unknown here and
    // the socket has to come back through release().
    for (Origin &origin : m_origins) {
        auto found = std::find_if(origin.waiting.begin(), origin.waiting.end(),
                                  [ticket](const Waiting &w) { return w.ticket == ticket; });
        if (found != origin.waiting.end()) {
            origin.waiting.erase(found);
            return;
        }
    }
}

void HttpConnections::serve(const QString &origin)
{
    for (;;) {
        // Looked up again each time: a taker may ask for, or give back, a
        // connection inside `ready`.
        Origin &o = m_origins[origin];
        if (o.waiting.empty())
            return;
        QAbstractSocket *socket = nullptr;
        bool reused = false;
        if (!o.waiting.front().fresh) {
            while (!o.idle.isEmpty() && !socket) {
                QPointer<QAbstractSocket> candidate = o.idle.takeLast(); // the most recently used
                if (candidate && candidate->state() == QAbstractSocket::ConnectedState) {
                    // Takes off the idle handlers; otherwise the first bytes of the next answer
                    // would make dropIdle() close the socket.
                    candidate->disconnect(this);
                    socket = candidate;
                    reused = true;
                } else if (candidate) {
                    candidate->deleteLater();
                }
            }
        }
        // Only sockets in use count against the limit, idle ones do not. The front request holds
        // up those behind it, which keeps the order of arrival.
        if (!socket && o.inUse >= kPerOrigin)
            return; // until one is given back
        // Taken off the queue and counted before ready runs, as ready may call back into this
        // object.
        Waiting next = std::move(o.waiting.front());
        o.waiting.pop_front();
        ++o.inUse;
        if (!socket)
            socket = makeSocket(next.url);
        next.ready(socket, reused);
    }
}

QAbstractSocket *HttpConnections::makeSocket(const QUrl &url)
{
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    QAbstractSocket *socket = nullptr;
#if QT_CONFIG(ssl)
    if (tls)
        socket = new QSslSocket(this);
#endif
    if (!socket)
        socket = new QTcpSocket(this);
    // Qt stops reading from the network while this buffer is full, so a large answer does not pile
    // up in the socket when its taker is slow.
    socket->setReadBufferSize(kSocketBufferBytes);
    socket->setProperty(kOrigin, originOf(url));
    socket->setProperty(kHost, url.host());
    socket->setProperty(kPort, url.port(tls ? 443 : 80));
    socket->setProperty(kTls, tls);
    return socket;
}

void HttpConnections::connect(QAbstractSocket *socket)
{
    const QString host = socket->property(kHost).toString();
    const quint16 port = quint16(socket->property(kPort).toInt());
#if QT_CONFIG(ssl)
    if (auto *tls = qobject_cast<QSslSocket *>(socket)) {
        tls->connectToHostEncrypted(host, port);
        return;
    }
#endif
    if (socket->property(kTls).toBool()) {
        // No TLS in this build: the socket fails as a handshake would.
        QMetaObject::invokeMethod(
            socket, [socket] { emit socket->errorOccurred(QAbstractSocket::SslInternalError); }, Qt::QueuedConnection);
        return;
    }
    socket->connectToHost(host, port);
}

void HttpConnections::release(QAbstractSocket *socket, bool reusable)
{
    if (!socket)
        return;
    const QString origin = socket->property(kOrigin).toString();
    Origin &o = m_origins[origin];
    o.inUse = std::max(0, o.inUse - 1);
    // Unread bytes would be taken for the start of the next answer, so a socket that still holds
    // some is closed.
    if (reusable && socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0) {
        keepIdle(origin, socket);
    } else {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    QMetaObject::invokeMethod(
        this, [this, origin] { serve(origin); }, Qt::QueuedConnection);
}

void HttpConnections::keepIdle(const QString &origin, QAbstractSocket *socket)
{
    socket->disconnect(this);
    socket->setProperty(kIdleSince, QDeadlineTimer::current().deadline());
    // Closed by the peer, or sending what no request asked: not kept.
    QObject::connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { dropIdle(socket); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] { dropIdle(socket); });
    QObject::connect(socket, &QIODevice::readyRead, this, [this, socket] { dropIdle(socket); });
    m_origins[origin].idle.append(socket);
    if (!m_idleCheck.isActive())
        m_idleCheck.start();
}

void HttpConnections::dropIdle(QAbstractSocket *socket)
{
    bool anyIdle = false;
    for (Origin &origin : m_origins) {
        origin.idle.removeIf([socket](const QPointer<QAbstractSocket> &kept) { return !kept || kept == socket; });
        anyIdle = anyIdle || !origin.idle.isEmpty();
    }
    // The handlers go before abort(), whose disconnected signal would otherwise lead back here.
    // Deletion is deferred because the socket may be in the middle of emitting the signal that led
    // here.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    if (!anyIdle)
        m_idleCheck.stop();
}

void HttpConnections::closeIdle()
{
    // Sockets in use are not in these lists and stay open; release() may still keep them idle
    // afterwards.
    QList<QAbstractSocket *> idle;
    for (const Origin &origin : std::as_const(m_origins))
        for (const QPointer<QAbstractSocket> &socket : origin.idle)
            if (socket)
                idle.append(socket);
    for (QAbstractSocket *socket : std::as_const(idle))
        dropIdle(socket);
}

} // namespace net
