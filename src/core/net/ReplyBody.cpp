#include "core/net/ReplyBody.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>

#include "core/common/HandOverPace.h"

namespace net {

struct ReplyBody::State
{
    QPointer<QNetworkReply> reply;
    QByteArrayList pieces;
    bool readLater = false; // a read is due on a later turn
};

namespace {
// One piece; true when more is waiting.
bool readPiece(ReplyBody::State &d)
{
    if (!d.reply)
        return false;
    // Only what has arrived: read(n) sets n bytes aside before it reads, so
    // a fixed piece made every small answer cost a piece and its release.
    const qint64 available = std::min(d.reply->bytesAvailable(), ReplyBody::kPieceBytes);
    if (available > 0) {
        if (QByteArray piece = d.reply->read(available); !piece.isEmpty())
            d.pieces.append(std::move(piece));
    }
    return d.reply->bytesAvailable() > 0;
}

// Pieces for the turn's budget; true when more is waiting.
bool readForATurn(ReplyBody::State &d)
{
    QElapsedTimer turn;
    turn.start();
    bool more = true;
    while (more && std::chrono::nanoseconds(turn.nsecsElapsed()) < HandOverPace::kTurnBudget)
        more = readPiece(d);
    return more;
}

void readOnTurns(const std::shared_ptr<ReplyBody::State> &d)
{
    if (d->readLater || !readForATurn(*d))
        return;
    d->readLater = true;
    QTimer::singleShot(0, d->reply, [d] {
        d->readLater = false;
        readOnTurns(d);
    });
}
} // namespace

ReplyBody::ReplyBody(QNetworkReply *reply) : d(std::make_shared<State>())
{
    d->reply = reply;
    if (!reply)
        return;
    // The network thread reads ahead only this far: a fast peer's body
    // otherwise arrives in a flood of pieces handed over all in one pass.
    reply->setReadBufferSize(kBufferedBytes);
    QObject::connect(reply, &QIODevice::readyRead, reply, [state = d] { readOnTurns(state); });
}

QCoro::Task<QByteArrayList> ReplyBody::take()
{
    std::shared_ptr<State> state = d;
    while (readForATurn(*state))
        co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // the window's turn
    co_return std::exchange(state->pieces, {});
}

} // namespace net
