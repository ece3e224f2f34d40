/*
 * Accepts loopback connections and turns the bytes that arrive on them into requests, and the
 * replies of a test's handlers back into bytes. Each socket has its own buffer, which gathers
 * input until it holds a whole request; that request is noted, matched to a handler by its path
 * and run as a detached task. When the task ends, its reply goes through deliver(), which applies
 * silence, hang-up or delay, and then answer(), which writes it. Plain handlers are wrapped as
 * asynchronous ones, so both kinds take the same way.
 */
#include "support/HttpFake.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>
#include <string>

#include "core/common/Async.h"

namespace testing_support {

namespace {

// An unlisted status still gets a valid status line: 418 goes out as "HTTP/1.1 418 Status".
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

QByteArray jsonText(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A QJsonDocument holds only an object or an array, so a bare value is put in an array and the
    // brackets are cut off again: true becomes [true], and mid(1, 4) leaves true. This relies on
    // the compact format, which adds no spaces or line ends.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// Takes the reply by value so that the coroutine's frame owns it, not the caller.
QCoro::Task<HttpFake::Reply> ready(HttpFake::Reply reply)
{
    co_return reply;
}

// A plain handler as an asynchronous one whose task is done at once, so its
// answer goes out before the next request on the connection is read.
HttpFake::AsyncHandler asAsync(HttpFake::Handler handler)
{
    // The handler runs before ready() is entered, so its exception leaves this call directly
    // instead of through the task; serve() has both the call and the await in its try block.
    return [handler = std::move(handler)](HttpFake::Request request) { return ready(handler(request)); };
}

} // namespace

HttpFake::Reply HttpFake::Reply::json(const QJsonValue &value, int status)
{
    Reply r;
    r.status = status;
    r.body = jsonText(value);
    return r;
}

HttpFake::Reply HttpFake::Reply::envelope(bool ok, const QString &message, const QJsonValue &data, int status)
{
    QJsonObject body{{QStringLiteral("status"), ok}, {QStringLiteral("message"), message}};
    if (ok)
        body.insert(QStringLiteral("data"), data);
    return json(body, status);
}

HttpFake::Reply HttpFake::Reply::text(const QByteArray &body, const QByteArray &contentType, int status)
{
    Reply r;
    r.status = status;
    r.contentType = contentType;
    r.body = body;
    return r;
}

HttpFake::Reply HttpFake::Reply::redirect(const QString &location, int status)
{
    Reply r;
    r.status = status;
    // Empty, so that answer() leaves out the Content-Type line for a reply without a body.
    r.contentType.clear();
    r.headers.append({"Location", location.toUtf8()});
    return r;
}

HttpFake::Reply HttpFake::Reply::silent()
{
    Reply r;
    r.neverAnswer = true;
    return r;
}

HttpFake::Reply HttpFake::Reply::hungUp()
{
    Reply r;
    r.hangUp = true;
    return r;
}

HttpFake::HttpFake(QObject *parent, quint16 port) : QObject(parent), m_server(new QTcpServer(this))
{
    // LocalHost is the IPv4 loopback, the address origin() spells out. With port 0 the system
    // picks one, which port() then reads back from the server.
    if (!m_server->listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("HttpFake: cannot listen on loopback port " + std::to_string(port) + ": "
                                 + m_server->errorString().toStdString());
    connect(m_server, &QTcpServer::newConnection, this, &HttpFake::onConnection);
}

HttpFake::~HttpFake()
{
    m_server->close();
}

quint16 HttpFake::port() const
{
    return m_server->serverPort();
}

QString HttpFake::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString HttpFake::url(const QString &pathAndQuery) const
{
    return origin() + pathAndQuery;
}

void HttpFake::route(const QString &path, const Reply &reply)
{
    route(path, [reply](const Request &) { return reply; });
}

void HttpFake::route(const QString &path, Handler handler)
{
    m_routes.insert(path, asAsync(std::move(handler)));
}

void HttpFake::routeAsync(const QString &path, AsyncHandler handler)
{
    m_routes.insert(path, std::move(handler));
}

void HttpFake::routeUnmatched(Handler handler)
{
    m_unmatched = asAsync(std::move(handler));
}

void HttpFake::routeUnmatchedAsync(AsyncHandler handler)
{
    m_unmatched = std::move(handler);
}

void HttpFake::clearRoutes()
{
    // The handler for unmatched paths stays, so after this it answers every path; the recorded
    // requests stay too.
    m_routes.clear();
}

QList<HttpFake::Request> HttpFake::requests(const QString &path) const
{
    QList<Request> out;
    for (const Request &r : m_requests)
        if (r.path == path)
            out.append(r);
    return out;
}

void HttpFake::onConnection()
{
    // One signal may stand for several waiting connections, so all of them are taken.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        // The buffer lives as long as the connection. The socket is the sender of this signal, so
        // its deletion is put off to the event loop.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpFake::onReadable(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Several requests may sit in the buffer on a kept-alive connection.
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        // The head is still incomplete: what came so far stays in the buffer until the next
        // readyRead.
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = QString::fromUtf8(first.value(1));
        // For "/a?x=1" q is 2, which gives the path "/a" and the query "x=1".
        const qsizetype q = request.target.indexOf(QLatin1Char('?'));
        request.path = q < 0 ? request.target : request.target.left(q);
        request.query = q < 0 ? QString() : request.target.mid(q + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers[name] = request.headers.contains(name) ? request.headers[name] + ", " + value : value;
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The 4 is the blank line's "\r\n\r\n". With headEnd 100 and a length of 20, 124 bytes are
        // needed; until then nothing is removed, and the head is parsed anew when more arrives.
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        // Takes away just this request; bytes after it begin the next one, which the loop looks at
        // in turn.
        buffer.remove(0, headEnd + 4 + length);

        // Noted before the handler runs, so a request that is never answered is recorded as well.
        if (m_record)
            m_requests.append(request);
        // A copy, so the running handler does not depend on its route staying in the table.
        AsyncHandler handler = m_routes.value(request.path, m_unmatched);
        if (!handler)
            handler = asAsync([](const Request &) { return Reply::text(QByteArray(), QByteArray(), 404); });
        async::startDetached(
            serve(QPointer<HttpFake>(this), QPointer<QTcpSocket>(socket), std::move(handler), std::move(request)),
            QStringLiteral("HttpFake"));
    }
}

// Static and given weak pointers, because the server or the socket may go while the handler is
// awaited. The handler is held by value in this coroutine's frame, which keeps its captures alive
// until its task is done.
QCoro::Task<void> HttpFake::serve(QPointer<HttpFake> server, QPointer<QTcpSocket> socket, AsyncHandler handler,
                                  Request request)
{
    Reply reply;
    try {
        reply = co_await handler(std::move(request));
    } catch (const std::exception &error) {
        reply = Reply::text(QByteArray(error.what()), "text/plain", 500);
    }
    if (server && socket)
        server->deliver(socket, reply);
}

// The flags have an order: neverAnswer wins over hangUp, and hangUp over delayMs.
void HttpFake::deliver(QTcpSocket *socket, const Reply &reply)
{
    if (reply.neverAnswer)
        return;
    if (reply.hangUp) {
        socket->abort();
        m_buffers.remove(socket);
        socket->deleteLater();
        return;
    }
    if (reply.delayMs > 0) {
        QPointer<QTcpSocket> alive(socket);
        // With this as context the timer does nothing once the server is gone, and the weak
        // pointer covers a socket that closed meanwhile. The reply is copied because the caller's
        // ends before the timer fires.
        QTimer::singleShot(reply.delayMs, this, [this, alive, reply] {
            if (alive)
                answer(alive, reply);
        });
    } else {
        answer(socket, reply);
    }
}

void HttpFake::answer(QTcpSocket *socket, const Reply &reply)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    // Written even for an empty body: on a connection that stays open, the length tells the client
    // where the reply ends.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: keep-alive\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n" + reply.body;
    socket->write(out);
}

} // namespace testing_support
