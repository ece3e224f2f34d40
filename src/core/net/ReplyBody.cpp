#include "core/net/ReplyBody.h"

#include <QCoroTimer>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>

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
    // a fixed piece made every small answer cost a megabyte and its release.
    const qint64 available = std::min(d.reply->bytesAvailable(), ReplyBody::kPieceBytes);
    if (available > 0) {
        if (QByteArray piece = d.reply->read(available); !piece.isEmpty())
            d.pieces.append(std::move(piece));
    }
    return d.reply->bytesAvailable() > 0;
}

void readOnTurns(const std::shared_ptr<ReplyBody::State> &d)
{
    if (d->readLater || !readPiece(*d))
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
    if (reply)
        QObject::connect(reply, &QIODevice::readyRead, reply, [state = d] { readOnTurns(state); });
}

QCoro::Task<QByteArrayList> ReplyBody::take()
{
    std::shared_ptr<State> state = d;
    while (readPiece(*state))
        co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // the window's turn
    co_return std::exchange(state->pieces, {});
}

} // namespace net
