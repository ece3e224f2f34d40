#pragma once
// Takes an answer's body off its reply piece by piece as it arrives, at most
// kPieceBytes in one turn of the event loop, so no one turn copies a large
// body: reading 30 MiB at once held the window for 150-270 ms, most of it in
// the page faults of the fresh copy. A piece is what has arrived, never a
// fixed buffer: a 100-byte answer takes 100 bytes.
#include <QByteArrayList>
#include <QCoroTask>
#include <QPointer>

#include <memory>

class QNetworkReply;

namespace net {

class ReplyBody
{
public:
    static constexpr qint64 kPieceBytes = 1024 * 1024;

    // Keep this object until the reply has finished and take() has ended.
    explicit ReplyBody(QNetworkReply *reply);
    ReplyBody(const ReplyBody &) = delete;
    ReplyBody &operator=(const ReplyBody &) = delete;

    // Once the reply has finished: what is left is read, a piece per turn,
    // then the whole body comes in the pieces it was read in.
    [[nodiscard]] QCoro::Task<QByteArrayList> take();

    struct State;

private:
    std::shared_ptr<State> d;
};

} // namespace net
