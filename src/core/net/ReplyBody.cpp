#include "core/net/ReplyBody.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "core/common/Async.h"
#include "core/common/HandOverPace.h"
#include "core/net/ReplyEnd.h"

namespace net {

struct ReplyBody::State
{
    QPointer<QNetworkReply> reply;
    qint64 maxBytes = 0;
    qint64 read = 0;
    qint64 readAhead = ReplyBody::kBufferedBytes;
    QByteArrayList pieces;
    ReplyBody::Sink sink;
    bool readLater = false; // a read is due on a later turn
    bool tooLarge = false;
};

namespace {
// Past the cap: nothing is kept, and the reply stops (its finished() may
// run its awaiting code right inside abort()). What was read up to the cap
// (a body sent without its length is read until it passes it) is freed on
// the work pool: freeing 32 MiB of pieces, pages given back to the system,
// held the window for tens of milliseconds.
void refuse(ReplyBody::State &d)
{
    d.tooLarge = true;
    async::releaseOffThread(std::exchange(d.pieces, {}));
    net::abort(d.reply);
}

// Near its cap a body is read ahead only as far as the cap (a piece at
// least), so what is taken and what waits to be never pass it by more than a
// piece.
void readAheadWithinCap(ReplyBody::State &d)
{
    const qint64 ahead = std::clamp(d.maxBytes - d.read + 1, ReplyBody::kPieceBytes, ReplyBody::kBufferedBytes);
    if (ahead < d.readAhead && d.reply) {
        d.readAhead = ahead;
        d.reply->setReadBufferSize(ahead);
    }
}

// One piece; true when more is waiting.
bool readPiece(ReplyBody::State &d)
{
    if (!d.reply || d.tooLarge)
        return false;
    // What has arrived counts at once: a body that has passed its cap is
    // refused before any more of it is copied.
    if (d.read + d.reply->bytesAvailable() > d.maxBytes) {
        refuse(d);
        return false;
    }
    // Only what has arrived: read(n) sets n bytes aside before it reads, so
    // a fixed piece made every small answer cost a piece and its release.
    const qint64 available = std::min(d.reply->bytesAvailable(), ReplyBody::kPieceBytes);
    if (available > 0) {
        if (QByteArray piece = d.reply->read(available); !piece.isEmpty()) {
            d.read += piece.size();
            if (d.sink)
                d.sink(piece);
            else
                d.pieces.append(std::move(piece));
            readAheadWithinCap(d);
        }
    }
    return d.reply && d.reply->bytesAvailable() > 0;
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

// A body that says it is larger than the cap is refused before it is read.
void checkLength(ReplyBody::State &d)
{
    if (!d.reply || d.tooLarge)
        return;
    const QVariant length = d.reply->header(QNetworkRequest::ContentLengthHeader);
    const int status = d.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool redirect = status >= 300 && status <= 399; // its own body is not the one read
    if (length.isValid() && length.toLongLong() > d.maxBytes && !redirect)
        refuse(d);
}
} // namespace

ReplyBody::ReplyBody(QNetworkReply *reply, qint64 maxBytes, Sink sink) : d(std::make_shared<State>())
{
    d->reply = reply;
    d->maxBytes = maxBytes;
    d->sink = std::move(sink);
    if (!reply)
        return;
    // The connection is read ahead only this far: a fast peer's body
    // otherwise arrives in a flood of pieces handed over all in one pass,
    // and a hostile one would fill memory before any check ran.
    reply->setReadBufferSize(kBufferedBytes);
    readAheadWithinCap(*d);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [state = d] { checkLength(*state); });
    QObject::connect(reply, &QIODevice::readyRead, reply, [state = d] { readOnTurns(state); });
}

bool ReplyBody::tooLarge() const
{
    return d->tooLarge;
}

QCoro::Task<QByteArrayList> ReplyBody::take()
{
    std::shared_ptr<State> state = d;
    while (readForATurn(*state))
        co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // the window's turn
    co_return std::exchange(state->pieces, {});
}

} // namespace net
