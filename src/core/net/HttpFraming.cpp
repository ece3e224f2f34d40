/*
 * Reads an answer as a state machine: take() loops over the states, from the head through the
 * body's framing to Done or Failed, and stops when it needs more bytes or more room. readHead()
 * collects the head's lines and frameBody() picks the state that follows from the headers.
 * Progress is kept in the members, so the input may be split at any byte between calls. Both end
 * states are final, and an instance reads one answer. When the connection ends, inputEnded() has
 * to be called, as one kind of body ends only there.
 */
#include "core/net/HttpFraming.h"

#include <algorithm>
#include <utility>

namespace net {

namespace {
QByteArray withoutCarriageReturn(QByteArray line)
{
    // Lines are split at '\n', so one ending in "\r\n" and one ending in '\n' alone come out the
    // same.
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool isDigits(const QByteArray &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

// A header's value as a list of its comma-separated items, trimmed and in
// lower case ("Keep-Alive, Upgrade": keep-alive, upgrade).
QByteArrayList items(const QByteArray &value)
{
    QByteArrayList out;
    for (const QByteArray &item : value.split(','))
        if (const QByteArray trimmed = item.trimmed().toLower(); !trimmed.isEmpty())
            out.append(trimmed);
    return out;
}

// The status line: "HTTP/1.1 200 OK".
bool readStatusLine(const QByteArray &line, HttpHead &head)
{
    // Twelve bytes is the shortest line taken, "HTTP/1.1 200" with no reason; the check also keeps
    // the fixed positions read below within the line.
    if (!line.startsWith("HTTP/1.") || line.size() < 12 || line.at(8) != ' ')
        return false;
    const char minor = line.at(7);
    const QByteArray code = line.mid(9, 3);
    if (minor < '0' || minor > '9' || !isDigits(code) || (line.size() > 12 && line.at(12) != ' '))
        return false;
    head.minorVersion = minor - '0';
    head.status = code.toInt();
    head.reason = line.mid(13).trimmed();
    return head.status >= 100;
}
} // namespace

QByteArray HttpHead::value(const QByteArray &name) const
{
    QByteArray out;
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // A null `out` means no header matched yet, so the separator goes only between values.
        if (!out.isNull())
            out += ", ";
        out += value;
    }
    return out;
}

HttpFraming::HttpFraming(bool bodyless) : m_bodyless(bodyless) {}

// Answers false so that a caller can return the failure in one step.
bool HttpFraming::fail(QString why)
{
    m_state = State::Failed;
    m_error = std::move(why);
    return false;
}

bool HttpFraming::inBody() const
{
    return m_state == State::LengthData || m_state == State::ChunkData || m_state == State::UntilClosedData;
}

// A body that ran until the close has used its connection up. Otherwise "close" wins over anything
// else in the header; HTTP/1.1 keeps the connection by default, while HTTP/1.0 has to say
// keep-alive.
bool HttpFraming::keepsConnection() const
{
    if (m_state != State::Done || m_body == Body::UntilClosed)
        return false;
    const QByteArrayList connection = items(m_head.value("connection"));
    if (connection.contains("close"))
        return false;
    return m_head.minorVersion >= 1 || connection.contains("keep-alive");
}

// The head from `at` on, once it has come whole: true when it was read
// (`at` past it), false while it has not come yet or failed.
bool HttpFraming::readHead(const QByteArray &in, qsizetype &at)
{
    // The lines up to the first empty one, each looked at once however the
    // head comes in: what an earlier call split is kept (m_lines, up to
    // m_scanned bytes past `at`).
    qsizetype from = at + m_scanned;
    qsizetype end = -1;
    for (qsizetype newline = in.indexOf('\n', from); newline >= 0; newline = in.indexOf('\n', from)) {
        QByteArray line = withoutCarriageReturn(in.mid(from, newline - from));
        from = newline + 1;
        // Measured from the head's first byte, so many short lines reach the cap as one long line
        // does.
        if (from - at > kMaxHeadBytes)
            return fail(QStringLiteral("the answer's head is larger than %1 bytes").arg(kMaxHeadBytes));
        if (line.isEmpty()) {
            if (m_lines.isEmpty())
                continue; // an empty line before the status line
            end = from;
            break;
        }
        m_lines.append(std::move(line));
    }
    // `at` does not move until the head is whole, so the bytes stay in `in` and the next call
    // looks on from here. Should the caller drop bytes of an unfinished head, this offset would
    // point to the wrong place.
    m_scanned = from - at;
    if (end < 0) {
        // The line under way counts too, so a line that never ends is refused as well.
        if (in.size() - at > kMaxHeadBytes)
            return fail(QStringLiteral("the answer's head is larger than %1 bytes").arg(kMaxHeadBytes));
        return false;
    }
    // Both are emptied for the next head, as one follows an informational answer.
    const QByteArrayList lines = std::exchange(m_lines, {});
    m_scanned = 0;
    HttpHead head;
    if (!readStatusLine(lines.first(), head))
        return fail(QStringLiteral("the answer does not begin with an HTTP/1 status line"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // Refuses a line with no name before the colon, a header continued on a second line (it
        // begins with a space or tab) and a space within or after the name.
        if (colon <= 0 || line.at(0) == ' ' || line.at(0) == '\t' || line.left(colon).contains(' '))
            return fail(QStringLiteral("the answer's head has a line that is no header"));
        head.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    at = end;
    if (head.status == 101)
        return fail(QStringLiteral("the answer switches protocols, which was not asked"));
    // The state is still Head, so take() comes back here for the next head, with `at` past this
    // one.
    if (head.status < 200)
        return true; // informational: the answer's own head follows
    m_head = std::move(head);
    return frameBody();
}

bool HttpFraming::frameBody()
{
    // Asked before the headers are: the answer to HEAD may give a Content-Length though no body
    // follows, and waiting for it would never end.
    if (m_bodyless || m_head.status == 204 || m_head.status == 304) {
        m_body = Body::None;
        m_state = State::Done;
        return true;
    }
    // Looked at before Content-Length, so chunks decide where the body ends when an answer has
    // both headers.
    if (const QByteArray coding = m_head.value("transfer-encoding"); !coding.isNull()) {
        // Only chunks are taken: the wallet asks for no other coding.
        QByteArrayList codings = items(coding);
        // "identity, chunked" is taken as chunked; "gzip, chunked" is refused.
        codings.removeAll("identity");
        if (codings != QByteArrayList{"chunked"})
            return fail(QStringLiteral("the answer's body is sent encoded (%1), which was not asked for")
                            .arg(QString::fromLatin1(coding.left(40))));
        m_body = Body::Chunked;
        m_state = State::ChunkSize;
        return true;
    }
    if (const QByteArray length = m_head.value("content-length"); !length.isNull()) {
        // "5", or "5, 5" when it came twice; at most 18 digits (no overflow).
        std::optional<qint64> said;
        for (const QByteArray &item : length.split(',')) {
            const QByteArray digits = item.trimmed();
            if (!isDigits(digits) || digits.size() > 18 || (said && *said != digits.toLongLong()))
                return fail(QStringLiteral("the answer's Content-Length is no length"));
            said = digits.toLongLong();
        }
        m_body = Body::Length;
        m_length = said;
        m_left = *said;
        // With a length of 0 the answer is whole with its head, and no further byte is waited for.
        m_state = m_left > 0 ? State::LengthData : State::Done;
        return true;
    }
    m_body = Body::UntilClosed;
    m_state = State::UntilClosedData;
    return true;
}

// Appends at most `wanted` bytes of `in` from `at` and answers how many; without input or room it
// appends nothing, so `body` gets no empty pieces.
qsizetype HttpFraming::takeData(const QByteArray &in, qsizetype at, qint64 wanted, QByteArrayList &body)
{
    const qsizetype n = qsizetype(std::min<qint64>(in.size() - at, wanted));
    if (n <= 0)
        return 0;
    body.append(at == 0 && n == in.size() ? in : in.mid(at, n)); // the whole of `in` is shared, not copied
    return n;
}

bool HttpFraming::take(QByteArray &in, QByteArrayList &body, qint64 room)
{
    // How far `in` is used up; the bytes are removed once, at the end, rather than at each step. A
    // failure that returns from within the loop leaves `in` as it was.
    qsizetype at = 0;
    bool more = true;
    while (more && !done() && !failed()) {
        switch (m_state) {
        case State::Head:
            more = readHead(in, at);
            break;
        case State::LengthData:
        case State::ChunkData: {
            const qsizetype n = takeData(in, at, std::min(room, m_left), body);
            at += n;
            room -= n;
            m_left -= n;
            // When bytes are still missing, either the input or the room has run out, and the loop
            // has to stop. For a chunk of 10 with 4 bytes at hand, 4 are taken, m_left is 6 and
            // the next call goes on in the same state.
            if (m_left == 0)
                m_state = m_state == State::LengthData ? State::Done : State::ChunkEnd;
            more = m_left == 0;
            break;
        }
        case State::UntilClosedData: {
            const qsizetype n = takeData(in, at, room, body);
            at += n;
            room -= n;
            more = false; // the rest comes with the connection's end
            break;
        }
        case State::ChunkSize: {
            const qsizetype newline = in.indexOf('\n', at);
            // The cap holds for a line that has come whole and for one still without its end; only
            // a short unfinished line waits for more.
            if (newline < 0 || newline - at > kMaxLineBytes) {
                if (newline >= 0 || in.size() - at > kMaxLineBytes)
                    return fail(QStringLiteral("a chunk's size line is longer than %1 bytes").arg(kMaxLineBytes));
                more = false;
                break;
            }
            QByteArray size = withoutCarriageReturn(in.mid(at, newline - at));
            // Whatever follows a ';' is an extension of the chunk and is passed over.
            if (const qsizetype extension = size.indexOf(';'); extension >= 0)
                size.truncate(extension);
            size = size.trimmed();
            bool read = false;
            // Fifteen hexadecimal digits stay below 2^63, so the number can't overflow; "1a" is
            // 26. toLongLong() would take a sign, so signs are refused by hand below.
            const qint64 bytes = size.size() <= 15 ? size.toLongLong(&read, 16) : 0;
            if (!read || bytes < 0 || size.startsWith('+') || size.startsWith('-'))
                return fail(QStringLiteral("a chunk's size is no size"));
            at = newline + 1;
            m_left = bytes;
            // A chunk of size 0 is the last and has no data or line end of its own, so the
            // trailers come next.
            m_state = bytes > 0 ? State::ChunkData : State::Trailers;
            break;
        }
        case State::ChunkEnd:
            // The line end after a chunk's data may be "\n" or "\r\n". A lone '\r' as the last
            // byte at hand may be half of the second, so it waits for the next byte; anything else
            // means the size was wrong.
            if (in.size() - at >= 1 && in.at(at) == '\n') {
                at += 1;
            } else if (in.size() - at >= 2 && in.at(at) == '\r' && in.at(at + 1) == '\n') {
                at += 2;
            } else if (in.size() - at >= 2 || (in.size() - at == 1 && in.at(at) != '\r')) {
                return fail(QStringLiteral("a chunk does not end where its size says"));
            } else {
                more = false;
                break;
            }
            m_state = State::ChunkSize;
            break;
        case State::Trailers: {
            const qsizetype newline = in.indexOf('\n', at);
            const qsizetype line = newline < 0 ? in.size() - at : newline + 1 - at;
            // An unfinished line is held against the cap but not yet added to m_trailerBytes, as
            // the next call measures it again from its start.
            if (m_trailerBytes + line > kMaxHeadBytes)
                return fail(QStringLiteral("the answer's trailers are larger than %1 bytes").arg(kMaxHeadBytes));
            if (newline < 0) {
                more = false;
                break;
            }
            m_trailerBytes += line;
            // The empty line ends the answer; the trailers before it are read past and not kept.
            const bool last = withoutCarriageReturn(in.mid(at, newline - at)).isEmpty();
            at = newline + 1;
            if (last)
                m_state = State::Done;
            break;
        }
        case State::Done:
        case State::Failed:
            break;
        }
        // Only data needs room: size lines, chunk ends and trailers are read without it. So an
        // answer whose last data byte filled the room can still reach Done.
        if (room <= 0 && inBody())
            more = false;
    }
    // What remains is an unfinished line, data there was no room for, or bytes after the answer's
    // end; the caller passes it in again with new bytes behind it.
    if (at >= in.size())
        in.clear();
    else if (at > 0)
        in.remove(0, at);
    return !failed();
}

void HttpFraming::inputEnded()
{
    if (m_state == State::UntilClosedData) {
        m_state = State::Done;
        return;
    }
    if (!done() && !failed())
        fail(headRead() ? QStringLiteral("the connection closed before the answer's end")
                        : QStringLiteral("the connection closed before an answer"));
}

} // namespace net
