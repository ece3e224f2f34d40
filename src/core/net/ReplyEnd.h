#pragma once
// How the wallet waits for an HTTP reply's end, and how it ends one itself.
//
// co_await net::ended(reply) resumes the awaiting coroutine once, when the
// reply finishes (at once when it is null or has finished), and never after.
// QCoro's own wait (co_await reply) stays connected to finished() once it
// has resumed, and Qt 6.4 finishes a reply twice when a POST is aborted
// before the event loop started it: it is aborted (finished once), then sent
// all the same and finished again, and that second signal resumed a
// coroutine that had ended (a jump to freed memory).
//
// net::abort(reply) aborts a reply that has not finished so that it is never
// sent: Qt's pending start of a POST made in the same turn is dropped with it.
#include <QPointer>

#include <coroutine>

class QNetworkReply;

namespace net {

class ReplyEnd
{
public:
    explicit ReplyEnd(QNetworkReply *reply);

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiting);
    void await_resume() const noexcept {}

private:
    QPointer<QNetworkReply> m_reply;
};

inline ReplyEnd ended(QNetworkReply *reply)
{
    return ReplyEnd(reply);
}

// Its waiters resume inside this call, as with QNetworkReply::abort().
void abort(QNetworkReply *reply);

} // namespace net
