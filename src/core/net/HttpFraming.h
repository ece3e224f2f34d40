#pragma once
// How the wallet reads an HTTP/1.1 answer off its connection: its head (the
// status line and the headers), then its body as the head frames it (a
// length, chunks, or up to the connection's end), never more of the body at
// a time than its reader has room for. It sees only the bytes it is given,
// so the bytes a peer sends are measured as they come: a head, a chunk's
// size line and the trailers each have a cap, and a body is taken a piece at
// a time however it is framed.
#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace net {

struct HttpHead
{
    int status = 0;
    QByteArray reason;
    int minorVersion = 1;                         // HTTP/1.x
    QList<QPair<QByteArray, QByteArray>> headers; // as sent, in order

    // The values of the header `name` (any case) joined by ", "; null when
    // there is none.
    QByteArray value(const QByteArray &name) const;
};

class HttpFraming
{
public:
    // A head, or the trailers after the last chunk, longer than this is
    // refused; a chunk's size line longer than kMaxLineBytes too.
    static constexpr qsizetype kMaxHeadBytes = 32 * 1024;
    static constexpr qsizetype kMaxLineBytes = 4 * 1024;

    enum class Body {
        None,        // a HEAD request's answer, 1xx, 204, 304
        Length,      // Content-Length
        Chunked,     // Transfer-Encoding: chunked
        UntilClosed, // neither: the body ends with the connection
    };

    // `bodyless`: the request was HEAD, whose answer has no body whatever
    // its head says.
    explicit HttpFraming(bool bodyless = false);

    // Takes what it can of `in` (what it takes is removed from it): the head
    // first (informational answers, 1xx, are skipped), then at most `room`
    // bytes of the body, appended to `body` in pieces. False once the bytes
    // break the framing (error()).
    [[nodiscard]] bool take(QByteArray &in, QByteArrayList &body, qint64 room);
    // The connection ended: a body that runs until then is whole; an answer
    // cut off anywhere else fails.
    void inputEnded();

    bool headRead() const { return m_state != State::Head; }
    const HttpHead &head() const { return m_head; }
    Body body() const { return m_body; }
    // The length the head gives the body (Body::Length).
    std::optional<qint64> length() const { return m_length; }
    // The whole answer is read.
    bool done() const { return m_state == State::Done; }
    // The framing waits for room for more of the body, not for bytes.
    bool inBody() const;
    bool failed() const { return m_state == State::Failed; }
    const QString &error() const { return m_error; }
    // The connection may carry another request once this answer is read.
    bool keepsConnection() const;

private:
    enum class State { Head, LengthData, ChunkSize, ChunkData, ChunkEnd, Trailers, UntilClosedData, Done, Failed };
    bool fail(QString why);
    bool readHead(const QByteArray &in, qsizetype &at);
    bool frameBody();
    qsizetype takeData(const QByteArray &in, qsizetype at, qint64 wanted, QByteArrayList &body);

    bool m_bodyless = false;
    State m_state = State::Head;
    HttpHead m_head;
    Body m_body = Body::None;
    std::optional<qint64> m_length;
    qint64 m_left = 0; // of the length, or of the chunk under way
    qsizetype m_trailerBytes = 0;
    QByteArrayList m_lines;  // of a head not yet whole
    qsizetype m_scanned = 0; // the bytes of it split into m_lines
    QString m_error;
};

} // namespace net
