#pragma once
// The one reader of a downloaded body (a node's answer, an API's, a feed, a
// picture): it takes the body off its reply as it arrives, in pieces of at
// most kPieceBytes, a turn of the event loop at a time, each turn reading
// for HandOverPace::kTurnBudget at most, so no one turn copies a large body:
// reading 30 MiB at once held the window for 150-270 ms, most of it in the
// page faults of the fresh copy, and even a megabyte a turn (a fresh
// mapping each time) took 20-30 ms on a loaded machine. A piece is what has
// arrived, never a fixed buffer: a 100-byte answer takes 100 bytes; pieces
// are small enough to come from the heap's reused memory.
//
// Each body has its cap, held where the bytes arrive: the connection is read
// at most kBufferedBytes ahead of this reader (near the cap, no further than
// the cap; net::HttpReply reads its socket no further, however the body is
// framed), a body whose length (Content-Length) is above the cap is refused
// before it is read, and one whose bytes that arrived pass the cap is
// refused then. A refused body aborts its reply and keeps nothing, so what a
// peer sends past the cap never reaches memory: the cap and the read-ahead
// at most.
#include <QByteArrayList>
#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>

class QNetworkReply;

namespace net {

class ReplyBody
{
public:
    static constexpr qint64 kPieceBytes = 64 * 1024;
    // What the reply holds unread at most (QNetworkReply::setReadBufferSize).
    static constexpr qint64 kBufferedBytes = 2 * 1024 * 1024;

    // Takes each piece as it is read, in order, instead of keeping it.
    using Sink = std::function<void(const QByteArray &piece)>;

    // Reads `reply`'s body, at most `maxBytes` of it: kept, or handed to
    // `sink` when one is given (a body written to a file as it comes, which
    // never waits in memory). Keep this object until the reply has finished
    // and take() has ended.
    ReplyBody(QNetworkReply *reply, qint64 maxBytes, Sink sink = {});
    ReplyBody(const ReplyBody &) = delete;
    ReplyBody &operator=(const ReplyBody &) = delete;

    // The body was larger than its cap: the reply was aborted (it ends with
    // QNetworkReply::OperationCanceledError) and take() gives nothing. Ask
    // after take(): the rest of a body may pass the cap then.
    bool tooLarge() const;

    // Once the reply has finished: what is left is read, a turn's budget at
    // a time, then the whole body comes in the pieces it was read in
    // (nothing when it is too large, or went to a sink).
    [[nodiscard]] QCoro::Task<QByteArrayList> take();

    struct State;

private:
    std::shared_ptr<State> d;
};

} // namespace net
