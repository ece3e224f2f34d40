/*
 * Carries one request through its life as a QNetworkReply: start() asks for a connection,
 * onConnection() wires it up, send() writes the request and pump() moves the answer from the
 * socket through m_framing into m_pieces, from which readData() serves the reader. A redirect or a
 * retry goes back to start() with another connection. It ends once, in complete() or fail(), and
 * m_done keeps later events from doing anything. A slot may delete or abort the reply, so after a
 * signal the code looks at a QPointer to itself or at m_done before it goes on. m_buffered has to
 * match the unread bytes in m_pieces, as the room for more is worked out from it.
 */
#include "core/net/HttpReply.h"

#include <QAbstractSocket>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/net/HttpConnections.h"

namespace net {

namespace {
QByteArray verbOf(QNetworkAccessManager::Operation operation)
{
    switch (operation) {
    case QNetworkAccessManager::HeadOperation:
        return QByteArrayLiteral("HEAD");
    case QNetworkAccessManager::PostOperation:
        return QByteArrayLiteral("POST");
    default:
        return QByteArrayLiteral("GET");
    }
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The error Qt's own reply gives a status of 400 or more.
QNetworkReply::NetworkError errorOfStatus(int status)
{
    switch (status) {
    case 400:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    // A status not listed falls in its class: 502 is an unknown server error, 429 an unknown
    // content error.
    default:
        return status >= 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

QNetworkReply::NetworkError errorOfSocket(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::NetworkError:
        return QNetworkReply::TemporaryNetworkFailureError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// The origin's text as a Host header gives it: a port only when it is not
// the scheme's own, an IPv6 address in brackets.
QByteArray hostHeader(const QUrl &url)
{
    // QUrl gives an IPv6 host without its brackets, and a colon can be in no other host, so the
    // colon tells when to put them back.
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // port() is -1 when the address names none. https with port 8443 gives "host:8443", with 443
    // only "host".
    if (url.port() >= 0 && url.port() != (tls ? 443 : 80))
        host += ':' + QByteArray::number(url.port());
    return host;
}

// A line break within a header would end it early and make what follows a header of its own.
bool isOneLine(const QByteArray &text)
{
    return !text.contains('\r') && !text.contains('\n');
}
} // namespace

HttpReply::HttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QByteArray body,
                     HttpConnections *connections, QObject *parent)
    : QNetworkReply(parent), m_verb(verbOf(operation)), m_requestBody(std::move(body)), m_connections(connections),
      m_framing(operation == QNetworkAccessManager::HeadOperation)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    // Unbuffered, so QIODevice keeps no second store of the body beside m_pieces, and the read
    // buffer's size limits what is really held.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_transferTimer.setSingleShot(true);
    connect(&m_transferTimer, &QTimer::timeout, this,
            [this] { fail(OperationCanceledError, QStringLiteral("Operation canceled (no data within its time)")); });
    // Queued, so that the caller can connect to the signals and set the buffer size before
    // anything happens. The call is dropped if the reply is deleted first.
    QMetaObject::invokeMethod(
        this, [this] { start(); }, Qt::QueuedConnection);
}

HttpReply::~HttpReply()
{
    // Takes the request out of the line if it still waits; a connection already taken is closed,
    // since its answer may be half read.
    if (m_connections && m_ticket)
        m_connections->cancel(m_ticket);
    letGoOfSocket(false);
}

// Begins an attempt: the first, the one after a redirect or the retry. What belongs to one
// connection is reset here; m_redirects and m_retried outlast it.
void HttpReply::start()
{
    if (m_done)
        return;
    if (!m_connections) {
        fail(OperationCanceledError, QStringLiteral("Operation canceled"));
        return;
    }
    // Made anew from operation(), which a redirect may have changed, so that the answer's body is
    // expected or not as the request now sent requires.
    m_framing = HttpFraming(operation() == QNetworkAccessManager::HeadOperation);
    m_in.clear();
    m_answered = false;
    m_inputEnded = false;
    QPointer<HttpReply> self(this);
    QPointer<HttpConnections> connections = m_connections;
    // m_retried is passed as `fresh`: after a kept connection failed, another idle one might be
    // just as dead. If the reply is gone when the connection comes, it is given back at once, or
    // it would count against its origin for good.
    m_ticket = m_connections->request(
        url(),
        [self, connections](QAbstractSocket *socket, bool reused) {
            if (self)
                self->onConnection(socket, reused);
            else if (connections)
                connections->release(socket, false);
        },
        m_retried);
    // The wait for a free connection counts towards the transfer timeout too.
    restartTransferTimer();
}

void HttpReply::onConnection(QAbstractSocket *socket, bool reused)
{
    // The request is answered, so there is nothing left to cancel.
    m_ticket = 0;
    m_socket = socket;
    m_reused = reused;
    // The connections made here have this reply as receiver, so letGoOfSocket() can undo them
    // together before another reply gets the socket.
    connect(socket, &QIODevice::readyRead, this, [this] {
        restartTransferTimer();
        pump();
    });
    // Bytes may still be unread when the peer closes, so the end is only noted, and pump() decides
    // what it means once they are used up.
    connect(socket, &QAbstractSocket::disconnected, this, [this] {
        m_inputEnded = true;
        pump();
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this] { onSocketError(); });
    // An idle connection is already open, and TLS done with, so neither connected() nor
    // encrypted() would come to start the sending.
    if (reused) {
        send();
        return;
    }
#if QT_CONFIG(ssl)
    // On a TLS socket connected() comes before the handshake, so encrypted() is waited for
    // instead.
    if (auto *tls = qobject_cast<QSslSocket *>(socket)) {
        // The request goes once the handshake is done.
        connect(tls, &QSslSocket::encrypted, this, [this] { send(); });
        HttpConnections::connect(socket);
        return;
    }
#endif
    connect(socket, &QAbstractSocket::connected, this, [this] { send(); });
    HttpConnections::connect(socket);
}

void HttpReply::send()
{
    if (!m_socket || m_done)
        return;
    const QNetworkRequest &request = this->request();
    const QUrl &target = url();
    QByteArray path = target.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (target.hasQuery())
        path += '?' + target.query(QUrl::FullyEncoded).toLatin1();
    QByteArray head = m_verb + ' ' + path + " HTTP/1.1\r\nHost: " + hostHeader(target) + "\r\n";
    bool hasConnection = false;
    bool hasUserAgent = false;
    bool hasAuthorization = false;
    for (const QByteArray &name : request.rawHeaderList()) {
        const QByteArray value = request.rawHeader(name);
        const QByteArray lower = name.toLower();
        // The reply writes Host, Content-Length and Accept-Encoding itself, and the body goes out
        // whole under its length, so the caller's versions are left out: two that differ would
        // make the request ambiguous.
        if (lower == "host" || lower == "content-length" || lower == "transfer-encoding" || lower == "accept-encoding")
            continue;
        // Checked before anything is written, so no part of such a request reaches the peer.
        if (!isOneLine(name) || !isOneLine(value)) {
            fail(ProtocolInvalidOperationError, QStringLiteral("A header of the request is not one line"));
            return;
        }
        hasConnection = hasConnection || lower == "connection";
        hasUserAgent = hasUserAgent || lower == "user-agent";
        hasAuthorization = hasAuthorization || lower == "authorization";
        head += name + ": " + value + "\r\n";
    }
    if (!hasConnection)
        head += "Connection: keep-alive\r\n";
    if (!hasUserAgent)
        head += "User-Agent: Mozilla/5.0\r\n";
    // A user name in the address is sent as Basic credentials, unless the request has an
    // Authorization header of its own, which wins.
    if (!hasAuthorization && !target.userName().isEmpty())
        head += "Authorization: Basic "
                + (target.userName(QUrl::FullyDecoded) + QLatin1Char(':') + target.password(QUrl::FullyDecoded))
                      .toUtf8()
                      .toBase64()
                + "\r\n";
    // Asks for the body as it is, since nothing here decodes one; takeHead() refuses an answer
    // encoded all the same.
    head += "Accept-Encoding: identity\r\n";
    // A POST with an empty body still says "Content-Length: 0", so that the server waits for no
    // body.
    if (m_verb == "POST" || !m_requestBody.isEmpty())
        head += "Content-Length: " + QByteArray::number(m_requestBody.size()) + "\r\n";
    head += "\r\n";
    m_socket->write(head + m_requestBody);
    restartTransferTimer();
}

// A read buffer size of 0 means no limit. With 65536 set and 60000 bytes unread there is room for
// 5536; a size lowered below what is held gives 0, never a negative number.
qint64 HttpReply::roomForBody() const
{
    const qint64 size = readBufferSize();
    return size > 0 ? std::max<qint64>(0, size - m_buffered) : std::numeric_limits<qint64>::max();
}

// Moves what it can from the socket to the reader and then looks whether the answer has ended. It
// runs on new bytes, on the connection's end and when the reader has made room, so it may be
// called with nothing to do.
void HttpReply::pump()
{
    if (m_done || !m_socket)
        return;
    const QPointer<HttpReply> self(this);
    bool more = false;
    // Each round first gives the framing what m_in already holds and reads from the socket only
    // after that, so bytes left over from an earlier call are used before newer ones.
    for (;;) {
        const bool headBefore = m_framing.headRead();
        const qsizetype piecesBefore = m_pieces.size();
        // Not a byte of the body before its head is taken: a redirect's body
        // is never read.
        if (!m_framing.take(m_in, m_pieces, headBefore ? roomForBody() : 0)) {
            fail(ProtocolFailure, QStringLiteral("Unreadable answer: ") + m_framing.error());
            return;
        }
        // Counts only the pieces this round added; the earlier ones are in m_buffered already.
        for (qsizetype i = piecesBefore; i < m_pieces.size(); ++i)
            m_buffered += m_pieces.at(i).size();
        more = more || m_pieces.size() > piecesBefore;
        if (!headBefore && m_framing.headRead()) {
            if (!takeHead())
                return; // redirected, refused or aborted
            continue;   // the body's first bytes, as far as there is room
        }
        if (m_framing.done())
            break;
        // The rest stays in m_in and in the socket until readData() or setReadBufferSize() calls
        // for another pump.
        if (m_framing.inBody() && roomForBody() <= 0)
            break; // the reader takes what came first
        const qint64 available = m_socket->bytesAvailable();
        // m_in never grows past kInputBytes, however much the socket has at hand.
        const qint64 space = kInputBytes - m_in.size();
        if (available <= 0 || space <= 0)
            break;
        m_in.append(m_socket->read(std::min(available, space)));
        // From the first byte on the request is not sent again, as the server has begun to answer
        // it.
        m_answered = true;
    }
    // Told once for the whole call, however many pieces came.
    if (more) {
        emit readyRead();
        if (!self || m_done)
            return;
    }
    if (m_framing.done()) {
        complete();
        return;
    }
    // The end counts only when the socket is empty and the body is not held up for want of room;
    // otherwise bytes that did arrive would be lost. In that case the reader's next read brings
    // pump() back here.
    if (m_inputEnded && m_socket->bytesAvailable() == 0 && !(m_framing.inBody() && roomForBody() <= 0)) {
        if (!m_answered && retryOnAFreshConnection())
            return;
        // The framing decides what the close means: the end of a body that runs until then, or an
        // answer cut short.
        m_framing.inputEnded();
        if (m_framing.done())
            complete();
        else
            fail(RemoteHostClosedError, QStringLiteral("Connection closed: ") + m_framing.error());
    }
}

// Pumps on a later turn of the event loop, so that readyRead() is not emitted from within the
// reader's own read(). m_pumpDue makes one pump of many small reads.
void HttpReply::pumpLater()
{
    if (m_pumpDue || m_done)
        return;
    m_pumpDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pumpDue = false;
            pump();
        },
        Qt::QueuedConnection);
}

// The answer's head has come: followed when it redirects, else told
// (metaDataChanged). False when the reply goes no further on this
// connection.
bool HttpReply::takeHead()
{
    const HttpHead &head = m_framing.head();
    if (isRedirect(head.status) && followRedirect(head))
        return false;
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, head.status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, head.reason);
    setAttribute(QNetworkRequest::ConnectionEncryptedAttribute,
                 url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0);
    // Each name once, whatever its case: value() joins the repeats already, so a header sent twice
    // is set a single time with both values.
    QList<QByteArray> names;
    for (const QPair<QByteArray, QByteArray> &header : head.headers) {
        const QByteArray &name = header.first;
        if (!std::any_of(names.cbegin(), names.cend(),
                         [&name](const QByteArray &seen) { return seen.compare(name, Qt::CaseInsensitive) == 0; }))
            names.append(name);
    }
    for (const QByteArray &name : std::as_const(names))
        setRawHeader(name, head.value(name));
    // Reached when followRedirect() left the redirect to the caller, who finds its target here.
    if (isRedirect(head.status))
        setAttribute(QNetworkRequest::RedirectionTargetAttribute, QUrl::fromEncoded(head.value("location").trimmed()));
    const QByteArray encoding = head.value("content-encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") {
        fail(ProtocolFailure, QStringLiteral("Unreadable answer: its body is encoded (%1), which was not asked for")
                                  .arg(QString::fromLatin1(encoding.left(40))));
        return false;
    }
    const QPointer<HttpReply> self(this);
    emit metaDataChanged();
    return self && !m_done;
}

// Follows a redirect as the request's policy allows: true when the reply
// went on elsewhere or failed, false when the redirect is its answer.
bool HttpReply::followRedirect(const HttpHead &head)
{
    // A request that sets no policy gets the one that refuses to go from https to http.
    const auto policy = QNetworkRequest::RedirectPolicy(
        request().attribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy).toInt());
    const QByteArray location = head.value("location").trimmed();
    if (policy == QNetworkRequest::ManualRedirectPolicy || location.isEmpty())
        return false;
    const QUrl target = url().resolved(QUrl::fromEncoded(location));
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        fail(ProtocolUnknownError, QStringLiteral("The redirect's target is no web address"));
        return true;
    }
    const bool lessSafe = url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                          && scheme == QLatin1String("http");
    const bool otherOrigin = target.scheme().compare(url().scheme(), Qt::CaseInsensitive) != 0
                             || target.host().compare(url().host(), Qt::CaseInsensitive) != 0
                             || target.port() != url().port();
    if ((policy == QNetworkRequest::NoLessSafeRedirectPolicy && lessSafe)
        || (policy == QNetworkRequest::SameOriginRedirectPolicy && otherOrigin)) {
        fail(InsecureRedirectError, QStringLiteral("Insecure redirect"));
        return true;
    }
    // Counts over the whole life of the reply: with 5 allowed, the sixth redirect fails. This also
    // ends a loop of redirects.
    if (++m_redirects > request().maximumRedirectsAllowed()) {
        fail(TooManyRedirectsError, QStringLiteral("Too many redirects"));
        return true;
    }
    // The next request goes as a GET without its body; after 307 or 308 the verb and the body are
    // sent again as they were. `head` belongs to m_framing, which start() replaces, so it may not
    // be read after that call.
    if (head.status == 303 || ((head.status == 301 || head.status == 302) && m_verb == "POST")) {
        m_verb = QByteArrayLiteral("GET");
        m_requestBody.clear();
        setOperation(QNetworkAccessManager::GetOperation);
    }
    // The redirect's body is left unread with its connection.
    letGoOfSocket(false);
    m_pieces.clear();
    m_pieceAt = 0;
    m_buffered = 0;
    // The new target may hand out a kept connection that has died too, so it gets a retry of its
    // own.
    m_retried = false;
    setUrl(target);
    const QPointer<HttpReply> self(this);
    // The new request starts only after this signal, so a slot that aborts the reply here stops it
    // before it is sent.
    emit QNetworkReply::redirected(target);
    if (self && !m_done)
        start();
    return true;
}

void HttpReply::onSocketError()
{
    if (m_done || !m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    if (error == QAbstractSocket::RemoteHostClosedError) {
        m_inputEnded = true; // what came before the close is read first
        pump();
        return;
    }
    // An idle connection can fail on its first use with an error other than a close, and this
    // earns the same retry.
    if (!m_answered && retryOnAFreshConnection())
        return;
    fail(errorOfSocket(error), m_socket->errorString());
}

// A kept connection the peer closed before a byte of the answer came: the
// request goes once more, on a new connection.
bool HttpReply::retryOnAFreshConnection()
{
    // Only a kept connection is retried, and once: on a new one the failure tells of the server
    // itself, and a second retry could go on without end.
    if (!m_reused || m_retried)
        return false;
    m_retried = true;
    // Given back before start() asks for another, so the dead connection no longer takes up one of
    // the origin's places.
    letGoOfSocket(false);
    start();
    return true;
}

void HttpReply::complete()
{
    m_transferTimer.stop();
    // Bytes left in m_in came after the answer's end, and the next request on this connection
    // would lose them, so it is closed then. Giving the connection back before the signals lets a
    // request made in a slot use it.
    letGoOfSocket(m_framing.keepsConnection() && m_in.isEmpty());
    m_done = true;
    const int status = attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Unlike in fail(), m_pieces is kept: the body of a 404 can still be read after the error.
    const bool failedStatus = status >= 400;
    if (failedStatus)
        setError(errorOfStatus(status),
                 QStringLiteral("Error transferring %1 - server replied: %2")
                     .arg(url().toString(QUrl::RemoveUserInfo), QString::fromLatin1(m_framing.head().reason)));
    // Set before the signals, so a slot that asks isFinished() is told yes.
    setFinished(true);
    const QPointer<HttpReply> self(this);
    if (failedStatus)
        emit errorOccurred(error());
    if (self)
        emit finished();
}

void HttpReply::fail(NetworkError code, const QString &text)
{
    if (m_done)
        return;
    // Set before anything else, so whatever the steps below set off finds the reply done and can't
    // finish it a second time.
    m_done = true;
    m_transferTimer.stop();
    if (m_connections && m_ticket)
        m_connections->cancel(std::exchange(m_ticket, 0));
    letGoOfSocket(false);
    // The part of the body not yet read is dropped, so a failed answer is not taken for a whole
    // one.
    m_pieces.clear();
    m_pieceAt = 0;
    m_buffered = 0;
    setError(code, text);
    setFinished(true);
    const QPointer<HttpReply> self(this);
    emit errorOccurred(code);
    if (self)
        emit finished();
}

void HttpReply::abort()
{
    if (m_done)
        return;
    fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

// Parts from the socket, if there is one; `reusable` may be true only after an answer read to its
// end, since leftover bytes would be taken for the next answer.
void HttpReply::letGoOfSocket(bool reusable)
{
    QAbstractSocket *socket = m_socket;
    m_socket = nullptr;
    if (!socket)
        return;
    // Before the release: a kept socket's later signals belong to the next request, and a closing
    // one would otherwise call pump() here.
    socket->disconnect(this);
    if (m_connections)
        m_connections->release(socket, reusable);
}

// Restarted whenever bytes come, so the time limits a silence and not the whole transfer; a slow
// but steady answer runs on. A timeout of 0 sets no limit.
void HttpReply::restartTransferTimer()
{
    const int timeout = request().transferTimeout();
    if (timeout > 0 && !m_done)
        m_transferTimer.start(timeout);
}

qint64 HttpReply::bytesAvailable() const
{
    return m_buffered + QNetworkReply::bytesAvailable();
}

void HttpReply::setReadBufferSize(qint64 size)
{
    const qint64 before = readBufferSize();
    QNetworkReply::setReadBufferSize(size);
    // A pump is due only when the room grew: the limit was lifted (0), or an existing one was
    // raised. Going from no limit to some limit makes no room.
    if (size == 0 || (before > 0 && size > before))
        pumpLater(); // more room
}

qint64 HttpReply::readData(char *data, qint64 maxSize)
{
    qint64 copied = 0;
    while (copied < maxSize && !m_pieces.isEmpty()) {
        const QByteArray &first = m_pieces.first();
        // Reading 15 bytes from pieces of 10 and 20 takes the whole first piece and 5 of the
        // second; m_pieceAt is then 5 and m_buffered 15. `first` refers into the list and must not
        // be used after removeFirst().
        const qint64 n = std::min<qint64>(maxSize - copied, first.size() - m_pieceAt);
        std::memcpy(data + copied, first.constData() + m_pieceAt, size_t(n));
        copied += n;
        m_pieceAt += qsizetype(n);
        if (m_pieceAt == first.size()) {
            m_pieces.removeFirst();
            m_pieceAt = 0;
        }
    }
    m_buffered -= copied;
    if (copied > 0)
        pumpLater(); // room again
    // Before the end, 0 says that nothing is there yet; once the reply is done and the pieces are
    // used up, -1 says that nothing more will come.
    if (copied == 0 && m_done)
        return -1;
    return copied;
}

} // namespace net
