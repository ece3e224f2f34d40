#pragma once
// A loopback HTTP server on a thread of its own that answers every request
// with a body of `bytes` bytes, sent as fast as the client takes it: with its
// length (Content-Length), in chunks, or with neither until it closes. It
// holds one 64 KiB piece, whatever it sends, so what the process keeps of
// the body is the client's. For the caps of the wallet's downloads. As a
// node's WebSocket, it takes the socket's opening and sends one text
// message of `bytes` bytes: as one frame, or in frames of 1 MiB.
//
//   testing_support::FloodServer server(FloodServer::Framing::Chunked, 1 << 30);
//   ... the client against server.url("/picture.png") ...
//   server.bytesSent() // stops once the client lets go
//
// Given a body instead, it sends that body in pieces of `piece` bytes (one
// chunk each when chunked), pausing `pause` after each.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

namespace testing_support {

class FloodServer
{
public:
    enum class Framing { WithLength, Chunked, UntilClosed, SocketFrame, SocketFrames };

    FloodServer(Framing framing, qint64 bytes);
    FloodServer(Framing framing, QByteArray body, qint64 piece, std::chrono::milliseconds pause);
    ~FloodServer();
    FloodServer(const FloodServer &) = delete;
    FloodServer &operator=(const FloodServer &) = delete;

    QString url(const QString &path) const;
    QString socketUrl() const; // ws://
    qint64 bytesSent() const { return m_sent; }

private:
    void serve();
    void answer(int client);
    void sendSocketMessage(int client, const QByteArray &request);
    bool sendAll(int socket, const char *data, qint64 size);

    Framing m_framing;
    qint64 m_bytes;
    QByteArray m_body; // empty: m_bytes of 'x'
    qint64 m_piece;
    std::chrono::milliseconds m_pause{0};
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<qint64> m_sent{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

const char *framingName(FloodServer::Framing framing);

} // namespace testing_support
