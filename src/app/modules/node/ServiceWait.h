#pragma once
// A request to the node service that the screen waits for, as every wait on
// something outside: under a flows::ReadWait that says in words what it
// waits for, that the user may leave (Esc, a tap beside it, the back arrow
// beside it) and that ends by its bound (eth::TxSender::waitBound(), about
// a minute), whatever the service does: the request itself ends by the
// wait's deadline (NodeApi::until). A service that answers no envelope (no
// answer in time, an HTTP error such as 429, a sign-in it no longer takes)
// is told by an error toast that says what could not be done and why.
//
// A read left is dropped. A write (the request changes something at the
// service) is not withdrawn when the wait is left: it may already be at the
// service, so its answer is still awaited, at most until the bound, and
// handed back marked `left`; when none comes that is told, after a leave
// too.
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "app/flows/ReadWait.h"
#include "store/api/Result.h"
#include "store/node/NodeApi.h"

namespace node_wait {

// A request to the node service and what its wait says.
struct Ask
{
    node_api::Request request;
    QString body;
    flows::ReadLabel label;
};

// The label of a read: "Reading the node's information." / "The node's information".
flows::ReadLabel readLabel(const QString &note, const QString &what);
// The label of a write: its note, and what its failure says first ("The code could not be sent.").
flows::ReadLabel writeLabel(const QString &note, const QString &failed);
// The hint under a write's wait: leaving it withdraws nothing.
QString writeLeaveHint();

// Why `answer` is no answer of the service ("" for its envelope, whatever
// its status): no answer within the bound, none at all, an HTTP error, or the
// sign-in it no longer takes.
QString failureOf(const Result &answer);
// "No answer from the node service within 60 s".
QString unansweredText();

// The service's answer to a read, its status true or false; none when it
// gave none (told), the wait was left or `owner` (the screen's controller,
// which the wait goes with) went.
[[nodiscard]] QCoro::Task<std::optional<Result>> read(QObject *owner, QPointer<QWidget> context, NodeApi api, Ask ask);

struct Written
{
    std::optional<Result> answer; // none: the service gave none (told), or nothing was sent
    bool left = false;            // the user left the wait (or its owner went) before the answer came
    QString failure;              // what was told when none came
};
// The service's answer to a write, also after the wait was left or its
// owner went (the caller checks that it is still there).
[[nodiscard]] QCoro::Task<Written> write(QObject *owner, QPointer<QWidget> context, NodeApi api, Ask ask);

} // namespace node_wait
