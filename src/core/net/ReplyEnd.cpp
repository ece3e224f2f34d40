#include "core/net/ReplyEnd.h"

#include <QCoreApplication>
#include <QNetworkReply>

#include <memory>

namespace net {

ReplyEnd::ReplyEnd(QNetworkReply *reply) : m_reply(reply) {}

bool ReplyEnd::await_ready() const noexcept
{
    return !m_reply || m_reply->isFinished();
}

void ReplyEnd::await_suspend(std::coroutine_handle<> waiting)
{
    // The connection is cut before the coroutine runs on, so a second
    // finished() reaches nothing.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [connection, waiting] {
        if (!QObject::disconnect(*connection))
            return;
        waiting.resume();
    });
}

void abort(QNetworkReply *reply)
{
    if (!reply || reply->isFinished())
        return;
    const QPointer<QNetworkReply> kept(reply);
    reply->abort();
    // The start Qt queued for a POST runs even after an abort; the reply's
    // other queued calls (the network thread's signals) are moot now.
    if (kept)
        QCoreApplication::removePostedEvents(kept, QEvent::MetaCall);
}

} // namespace net
