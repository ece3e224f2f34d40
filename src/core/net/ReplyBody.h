#pragma once
// Takes an answer's body off its reply as it arrives, in pieces of at most
// kPieceBytes, a turn of the event loop at a time, each turn reading for
// HandOverPace::kTurnBudget at most, so no one turn copies a large body:
// reading 30 MiB at once held the window for 150-270 ms, most of it in the
// page faults of the fresh copy, and even a megabyte a turn (a fresh
// mapping each time) took 20-30 ms on a loaded machine. A piece is what has
// arrived, never a fixed buffer: a 100-byte answer takes 100 bytes; pieces
// are small enough to come from the heap's reused memory.
#include <QByteArrayList>
#include <QCoroTask>
#include <QPointer>

#include <memory>

class QNetworkReply;

namespace net {

class ReplyBody
{
public:
    static constexpr qint64 kPieceBytes = 64 * 1024;
    // What the reply holds unread at most (QNetworkReply::setReadBufferSize).
    static constexpr qint64 kBufferedBytes = 2 * 1024 * 1024;

    // Keep this object until the reply has finished and take() has ended.
    explicit ReplyBody(QNetworkReply *reply);
    ReplyBody(const ReplyBody &) = delete;
    ReplyBody &operator=(const ReplyBody &) = delete;

    // Once the reply has finished: what is left is read, a turn's budget at
    // a time, then the whole body comes in the pieces it was read in.
    [[nodiscard]] QCoro::Task<QByteArrayList> take();

    struct State;

private:
    std::shared_ptr<State> d;
};

} // namespace net
