// How an HTTP/1.1 answer is read off its connection: its head, then its body
// as the head frames it, whether the bytes come at once or one at a time,
// never more of the body per take than the reader's room; and every answer
// that breaks the framing (or a cap) fails with a reason.
#include <gtest/gtest.h>

#include "core/net/HttpFraming.h"

namespace {

using net::HttpFraming;

// The end state of one HttpFraming, copied out so the tests can compare it after the reader is
// gone. A status of 0 means that no head was read.
struct Read
{
    bool done = false;
    bool failed = false;
    QString error;
    int status = 0;
    QByteArray body;
    bool keeps = false;
    qint64 largestTake = 0; // the most body one take gave
};

// Feeds `answer` in pieces of `step` bytes (all at once for 0), taking at
// most `room` bytes of body a time; `closed`: the connection ends after it.
Read readAnswer(const QByteArray &answer, qsizetype step, qint64 room, bool closed, bool bodyless = false)
{
    // `bodyless` is told from outside because the head alone cannot show it: an answer to HEAD may
    // name a length and still have no body.
    HttpFraming framing(bodyless);
    Read out;
    QByteArray in;
    qsizetype fed = 0;
    // The guard ends a reader that neither finishes nor fails. It leaves ample room for the
    // longest answers here, a little over 32768 bytes fed one at a time.
    for (int guard = 0; guard < 1000000 && !framing.done() && !framing.failed(); ++guard) {
        // Outside the body, bytes are added even when some are left over, since an unfinished line
        // can only be completed by more input. Within the body, the next piece waits until the
        // buffer is empty.
        if (fed < answer.size() && (in.isEmpty() || !framing.inBody())) {
            // The last piece may be shorter: 10 bytes in steps of 7 go in as 7 and 3.
            const qsizetype n = step == 0 ? answer.size() : std::min(step, answer.size() - fed);
            in.append(answer.mid(fed, n));
            fed += n;
        }
        QByteArrayList pieces;
        const qsizetype before = in.size();
        (void)framing.take(in, pieces, room);
        const QByteArray taken = pieces.join();
        out.largestTake = std::max<qint64>(out.largestTake, taken.size());
        out.body += taken;
        // Everything was fed, and this take neither used input nor gave body, so another round
        // would change nothing. Only now is the end of the connection reported, after all that
        // arrived has been read. An open connection just leaves the answer unfinished.
        if (fed == answer.size() && in.size() == before && taken.isEmpty()) {
            if (closed)
                framing.inputEnded();
            break;
        }
    }
    out.done = framing.done();
    out.failed = framing.failed();
    out.error = framing.error();
    // The head is asked for only once it has been read.
    out.status = framing.headRead() ? framing.head().status : 0;
    out.keeps = framing.keepsConnection();
    return out;
}

// `status` begins with the minor version, so "1 200 OK" gives HTTP/1.1 200 OK. Each header must
// bring its own line end, because the last one added here is the empty line that closes the head.
QByteArray head(const QByteArray &status, const QByteArray &headers)
{
    return "HTTP/1." + status + "\r\n" + headers + "\r\n";
}

} // namespace

TEST(HttpFraming, ReadsEveryFramingWholeHoweverTheBytesCome)
{
    struct Case
    {
        const char *name;
        QByteArray answer;
        bool closed;
        bool bodyless;
        int status;
        QByteArray body;
        bool keeps;
    };
    // Chunks of 5 and 6 bytes join to the 11 of "hello world"; the extension after the size and
    // the trailer after the last chunk must not reach the body.
    const QByteArray chunked = head("1 200 OK", "Transfer-Encoding: chunked\r\n")
                               + "5;name=value\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: 1\r\n\r\n";
    // The last field of a row says whether the connection can be used again. HTTP/1.1 keeps it
    // unless the answer says close or its body ends only with the connection; HTTP/1.0 drops it
    // unless keep-alive is named. The 100 answer is passed over, so the status reported is the 201
    // behind it.
    const Case cases[] = {
        {"a length", head("1 200 OK", "Content-Length: 5\r\n") + "hello", false, false, 200, "hello", true},
        {"a length given twice alike", head("1 200 OK", "Content-Length: 5\r\nContent-Length: 5\r\n") + "hello", false,
         false, 200, "hello", true},
        {"chunks, an extension and a trailer", chunked, false, false, 200, "hello world", true},
        {"bare line ends", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, false, 200, "ok", true},
        {"until the connection closes", head("1 200 OK", "Content-Type: text/plain\r\n") + "all of it", true, false, 200,
         "all of it", false},
        {"a continue first", head("1 100 Continue", "") + head("1 201 Created", "Content-Length: 1\r\n") + "x", false, false,
         201, "x", true},
        {"no body for 204", head("1 204 No Content", ""), false, false, 204, "", true},
        {"no body for HEAD", head("1 200 OK", "Content-Length: 99\r\n"), false, true, 200, "", true},
        {"HTTP/1.0 closes", head("0 200 OK", "Content-Length: 1\r\n") + "x", false, false, 200, "x", false},
        {"HTTP/1.0 kept alive", head("0 200 OK", "Content-Length: 1\r\nConnection: Keep-Alive\r\n") + "x", false, false, 200,
         "x", true},
        {"closed by the answer", head("1 500 Oops", "Content-Length: 1\r\nConnection: close\r\n") + "x", false, false, 500,
         "x", false},
    };
    for (const Case &c : cases) {
        // 0 gives the answer whole, 1 cuts it at every possible place, including between the two
        // characters of a line end, and 7 mixes parts of neighbouring lines in one piece.
        for (const qsizetype step : {qsizetype(0), qsizetype(1), qsizetype(7)}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(step));
            // The room of 1 MiB exceeds every body here, so it plays no part in this test.
            const Read read = readAnswer(c.answer, step, 1 << 20, c.closed, c.bodyless);
            EXPECT_TRUE(read.done) << read.error.toStdString();
            EXPECT_EQ(read.status, c.status);
            EXPECT_EQ(read.body, c.body);
            EXPECT_EQ(read.keeps, c.keeps);
        }
    }
}

TEST(HttpFraming, TakesNoMoreOfTheBodyThanItsRoom)
{
    const QByteArray body(1000, 'b');
    QByteArray chunks;
    // The size is written in hex: 64 is 100 bytes, and ten such chunks carry the same 1000 bytes
    // as the plain answer.
    for (int i = 0; i < 10; ++i)
        chunks += "64\r\n" + body.mid(i * 100, 100) + "\r\n";
    const QByteArray answers[] = {
        head("1 200 OK", "Content-Length: 1000\r\n") + body,
        head("1 200 OK", "Transfer-Encoding: chunked\r\n") + chunks + "0\r\n\r\n",
    };
    for (const QByteArray &answer : answers) {
        // The whole answer is fed at once, so the body is waiting in the buffer and only the room
        // of 64 limits a take.
        const Read read = readAnswer(answer, 0, 64, false);
        EXPECT_TRUE(read.done);
        EXPECT_EQ(read.body, body);
        // Equal, not merely at most: the reader must also use the room it has. 1000 bytes by
        // length make 15 takes of 64 and one of 40.
        EXPECT_EQ(read.largestTake, 64);
    }
}

TEST(HttpFraming, AnAnswerThatBreaksItsFramingFailsWithItsReason)
{
    struct Case
    {
        const char *name;
        QByteArray answer;
        bool closed;
        QString error;
    };
    const QByteArray chunkedHead = head("1 200 OK", "Transfer-Encoding: chunked\r\n");
    // The texts spell out 32768 and 4096, so a change of kMaxHeadBytes or kMaxLineBytes must be
    // made here too. The 19-digit length and the 16-digit chunk size would both still fit a signed
    // 64-bit number; they are refused for their digits, before any overflow. A connection that
    // closes is reported differently before the head is complete and after it.
    const Case cases[] = {
        {"no status line", "SSH-2.0-OpenSSH\r\n\r\n", false, "the answer does not begin with an HTTP/1 status line"},
        {"a head without end", "HTTP/1.1 200 OK\r\nX: " + QByteArray(HttpFraming::kMaxHeadBytes, 'a'), false,
         "the answer's head is larger than 32768 bytes"},
        {"a line that is no header", head("1 200 OK", "no colon here\r\n"), false,
         "the answer's head has a line that is no header"},
        {"a folded header", head("1 200 OK", "X: a\r\n b\r\n"), false, "the answer's head has a line that is no header"},
        {"two lengths", head("1 200 OK", "Content-Length: 5\r\nContent-Length: 6\r\n") + "hello!", false,
         "the answer's Content-Length is no length"},
        {"a negative length", head("1 200 OK", "Content-Length: -1\r\n"), false, "the answer's Content-Length is no length"},
        {"a length of 19 digits", head("1 200 OK", "Content-Length: 1000000000000000000\r\n"), false,
         "the answer's Content-Length is no length"},
        {"a coding not asked for", head("1 200 OK", "Transfer-Encoding: gzip, chunked\r\n"), false,
         "the answer's body is sent encoded (gzip, chunked), which was not asked for"},
        {"a chunk size of no hex", chunkedHead + "zz\r\n", false, "a chunk's size is no size"},
        {"a chunk size of 16 hex digits", chunkedHead + "1000000000000000\r\n", false, "a chunk's size is no size"},
        {"a chunk size line without end", chunkedHead + QByteArray(HttpFraming::kMaxLineBytes + 1, '1'), false,
         "a chunk's size line is longer than 4096 bytes"},
        {"a chunk longer than its size", chunkedHead + "2\r\nabc\r\n", false, "a chunk does not end where its size says"},
        {"endless trailers", chunkedHead + "0\r\n" + QByteArray(HttpFraming::kMaxHeadBytes + 1, 't'), false,
         "the answer's trailers are larger than 32768 bytes"},
        {"switching protocols", head("1 101 Switching Protocols", ""), false,
         "the answer switches protocols, which was not asked"},
        {"closed within the body", head("1 200 OK", "Content-Length: 5\r\n") + "hel", true,
         "the connection closed before the answer's end"},
        {"closed within the chunks", chunkedHead + "5\r\nhel", true, "the connection closed before the answer's end"},
        {"closed before an answer", "HTTP/1.1 200", true, "the connection closed before an answer"},
    };
    for (const Case &c : cases) {
        // The reason must not depend on how the bytes were split, so each case runs whole and byte
        // by byte.
        for (const qsizetype step : {qsizetype(0), qsizetype(1)}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(step));
            const Read read = readAnswer(c.answer, step, 1 << 20, c.closed);
            // `failed` is asked for, not just an unfinished answer: a reader still waiting for
            // more input would not pass.
            EXPECT_TRUE(read.failed);
            EXPECT_EQ(read.error, c.error);
        }
    }
}
