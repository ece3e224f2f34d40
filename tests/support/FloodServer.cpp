/*
 * Serves one client at a time on a loopback port, from a single thread, sending each a body of
 * known size in the framing asked for. The constructor binds and listens before it starts the
 * thread, so a client can connect as soon as it returns. serve() accepts, answer() reads the
 * request's head and sends an HTTP body or turns to sendSocketMessage(), and both send through
 * sendAll(). The test reads the progress from m_sent while the thread runs.
 */
#include "support/FloodServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <stdexcept>

namespace testing_support {

namespace {
constexpr qint64 kPiece = 64 * 1024;

} // namespace

// Sends all of `data`; false once the client has gone or the server stops.
bool FloodServer::sendAll(int socket, const char *data, qint64 size)
{
    while (size > 0) {
        // send() may take only part of the data, so the loop moves on by what was taken.
        // MSG_NOSIGNAL turns a write to a gone client into an error instead of a SIGPIPE that
        // would end the process.
        const ssize_t sent = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !m_stopping)
            continue; // the client reads slowly: a blocked send wakes now and then to see whether to stop
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

FloodServer::FloodServer(Framing framing, QByteArray body, qint64 piece, std::chrono::milliseconds pause)
    : FloodServer(framing, body.size())
{
    m_body = std::move(body);
    m_piece = piece;
    m_pause = pause;
}

FloodServer::FloodServer(Framing framing, qint64 bytes) : m_framing(framing), m_bytes(bytes), m_piece(kPiece)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system pick a free one; getsockname() then reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(m_listener, 4) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("the flood server cannot listen");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

FloodServer::~FloodServer()
{
    // The flag ends the loops in serve() and the senders, and the shutdown wakes a waiting poll.
    // The listener is closed only after the join, as the thread uses it until then.
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    ::close(m_listener);
}

QString FloodServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QString FloodServer::socketUrl() const
{
    return QStringLiteral("ws://127.0.0.1:%1/").arg(m_port);
}

void FloodServer::serve()
{
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        // A send blocked for 100 ms returns EAGAIN, which gives sendAll() its chance to see
        // m_stopping.
        const timeval wake{0, 100 * 1000};
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &wake, sizeof(wake));
        answer(client);
        ::close(client);
    }
}

void FloodServer::answer(int client)
{
    // The request's head, read and let go of.
    QByteArray request;
    char buffer[4096];
    // The head may come in several pieces, so it is gathered until the blank line that ends it; a
    // client that leaves sooner gets no answer.
    while (!request.contains("\r\n\r\n")) {
        const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        request.append(buffer, got);
    }
    if (m_framing == Framing::SocketFrame || m_framing == Framing::SocketFrames) {
        sendSocketMessage(client, request);
        return;
    }
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n";
    if (m_framing == Framing::WithLength)
        head += "Content-Length: " + QByteArray::number(m_bytes) + "\r\n";
    else if (m_framing == Framing::Chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Connection: close\r\n";
    head += "\r\n";
    if (!sendAll(client, head.constData(), head.size()))
        return;
    const QByteArray flood(kPiece, 'x');
    const bool chunked = m_framing == Framing::Chunked;
    for (qint64 sent = 0; sent < m_bytes && !m_stopping; sent += m_piece) {
        const qint64 size = std::min(m_bytes - sent, m_piece);
        // Without a body the same block of x is sent each time; with one, sent is the offset into
        // it. A body of 10 bytes in pieces of 4 goes out as 4, 4 and 2.
        const char *bytes = m_body.isEmpty() ? flood.constData() : m_body.constData() + sent;
        // A chunk is its size in hex, a line end, the bytes and a line end, so a 64 KiB piece is
        // headed 10000.
        const QByteArray chunkHead = QByteArray::number(size, 16) + "\r\n";
        if (chunked && !sendAll(client, chunkHead.constData(), chunkHead.size()))
            return;
        if (!sendAll(client, bytes, size))
            return;
        if (chunked && !sendAll(client, "\r\n", 2))
            return;
        m_sent += size;
        if (m_pause.count() > 0)
            std::this_thread::sleep_for(m_pause);
    }
    // The zero-sized chunk ends a chunked body; the other framings end by their length or by the
    // close in serve().
    if (m_framing == Framing::Chunked)
        sendAll(client, "0\r\n\r\n", 5);
}

void FloodServer::sendSocketMessage(int client, const QByteArray &request)
{
    QByteArray key;
    for (const QByteArray &line : request.split('\n'))
        if (line.toLower().startsWith("sec-websocket-key:"))
            key = line.mid(int(sizeof("sec-websocket-key:")) - 1).trimmed();
    // The handshake proof that RFC 6455 asks for: SHA-1 over the client's key and this fixed text,
    // in Base64.
    const QByteArray accept =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
    const QByteArray head = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Accept: "
                            + accept + "\r\n\r\n";
    if (!sendAll(client, head.constData(), head.size()))
        return;
    // A frame's head: FIN and the opcode (text, or the continuation of one),
    // then a 64-bit length; nothing masked from a server.
    const auto frameHead = [](bool first, bool last, qint64 length) {
        // The byte 127 says that the length follows in eight bytes, highest first; 1 MiB gives 00
        // 00 00 00 00 10 00 00.
        QByteArray out(10, '\0');
        out[0] = char((last ? 0x80 : 0x00) | (first ? 0x01 : 0x00));
        out[1] = char(127);
        for (int i = 0; i < 8; ++i)
            out[2 + i] = char((quint64(length) >> (8 * (7 - i))) & 0xff);
        return out;
    };
    const qint64 frameBytes = m_framing == Framing::SocketFrame ? m_bytes : qint64(1024 * 1024);
    const QByteArray piece(kPiece, 'x');
    for (qint64 left = m_bytes; left > 0 && !m_stopping;) {
        const qint64 frame = std::min(left, frameBytes);
        // A message of 2.5 MiB in 1 MiB frames starts them with 0x01, 0x00 and 0x80; sent as one
        // frame it starts with 0x81.
        const QByteArray frameHeadBytes = frameHead(left == m_bytes, frame == left, frame);
        if (!sendAll(client, frameHeadBytes.constData(), frameHeadBytes.size()))
            return;
        for (qint64 inFrame = frame; inFrame > 0 && !m_stopping; inFrame -= kPiece) {
            const qint64 size = std::min(inFrame, kPiece);
            if (!sendAll(client, piece.constData(), size))
                return;
            m_sent += size;
        }
        left -= frame;
    }
}

const char *framingName(FloodServer::Framing framing)
{
    switch (framing) {
    case FloodServer::Framing::WithLength:
        return "with its length";
    case FloodServer::Framing::Chunked:
        return "chunked";
    case FloodServer::Framing::SocketFrame:
        return "a socket's one frame";
    case FloodServer::Framing::SocketFrames:
        return "a socket's message in frames of 1 MiB";
    case FloodServer::Framing::UntilClosed:
        break;
    }
    return "until the connection closes";
}

} // namespace testing_support
