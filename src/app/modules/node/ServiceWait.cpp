#include "app/modules/node/ServiceWait.h"

#include <QStringList>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "app/modules/node/NodeLogTag.h"
#include "core/common/Completion.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "core/eth/TxSender.h"
#include "store/api/ApiService.h"
#include "ui/toast/BrevaneToast.h"

namespace node_wait {

namespace {

// Sends the request, bounded by the wait's deadline; `came` gets whatever
// answers it, and a failure is thrown for the wait to tell.
QCoro::Task<void> askInto(NodeApi api, node_api::Request request, QString body, async::Completion<Result> came)
{
    const Result answer = co_await api.send(request, QStringList(), body);
    came.resolve(answer);
    const QString why = failureOf(answer);
    if (!why.isEmpty())
        throw std::runtime_error(why.toStdString());
}

// The request as the wait's read; `sent` tells whether the wait ran it.
flows::Read<void> asRead(NodeApi api, const Ask &ask, async::Completion<Result> came, std::shared_ptr<bool> sent)
{
    return [api, request = ask.request, body = ask.body, came, sent](eth::Deadline by) {
        *sent = true;
        return askInto(api.until(by), request, body, came);
    };
}

} // namespace

flows::ReadLabel readLabel(const QString &note, const QString &what)
{
    return {note, what, QString(), QString(), unansweredText()};
}

flows::ReadLabel writeLabel(const QString &note, const QString &failed)
{
    return {note, QString(), failed, writeLeaveHint(), unansweredText()};
}

QString writeLeaveHint()
{
    return QStringLiteral("You can leave this wait (Esc, or a tap beside it): the request is not withdrawn, and what "
                          "the node service answers is still shown.");
}

QString unansweredText()
{
    std::chrono::milliseconds bound = eth::TxSender::waitBound();
    if (const ApiService *api = Registry::find<ApiService>())
        bound = std::min(bound, api->timeout());
    return QStringLiteral("No answer from the node service within %1 s").arg((bound.count() + 999) / 1000);
}

QString failureOf(const Result &answer)
{
    const int status = answer.httpStatus;
    if (status == 200)
        return {};
    if (answer.message == node_api::kSignInEnded)
        return answer.message;
    if (answer.timedOut)
        return unansweredText();
    if (status == 0)
        return QStringLiteral("The node service could not be reached");
    if (status == 429 || status == 503)
        return QStringLiteral("The node service asks to wait (HTTP error %1)").arg(status);
    return QStringLiteral("The node service answered HTTP error %1").arg(status);
}

QCoro::Task<std::optional<Result>> read(QObject *owner, QPointer<QWidget> context, NodeApi api, Ask ask)
{
    QPointer<flows::ReadWait> wait = new flows::ReadWait(owner, std::move(context));
    async::Completion<Result> came;
    flows::Read<void> send = asRead(api, ask, came, std::make_shared<bool>(false));
    const bool answered = co_await wait->run(ask.label, std::move(send));
    delete wait.data(); // closes its dialog
    if (!answered)
        co_return std::nullopt;
    co_return co_await came.wait(); // came before the read ended
}

QCoro::Task<Written> write(QObject *owner, QPointer<QWidget> context, NodeApi api, Ask ask)
{
    QPointer<flows::ReadWait> wait = new flows::ReadWait(owner, context);
    async::Completion<Result> came;
    auto sent = std::make_shared<bool>(false);
    flows::Read<void> send = asRead(api, ask, came, sent);
    const bool answered = co_await wait->run(ask.label, std::move(send));
    // Left, or gone with its owner (the screen): either way the request goes on.
    const bool left = !wait || wait->isLeft();
    delete wait.data();
    Written written;
    if (answered) {
        written.answer = co_await came.wait();
        co_return written;
    }
    // Failed (told), or left before anything was sent.
    if (!left || !*sent) {
        // (No co_await inside a conditional expression: GCC 12 miscompiles it.)
        QString why = unansweredText();
        if (came.isResolved()) {
            const Result failed = co_await came.wait();
            why = failureOf(failed);
        }
        written.failure = flows::ReadWait::failureText(ask.label, why);
        co_return written;
    }
    // Left: the request goes on to its answer, which ends by the deadline.
    written.left = true;
    const Result late = co_await came.wait();
    const QString why = failureOf(late);
    if (why.isEmpty()) {
        written.answer = late;
        co_return written;
    }
    written.failure = flows::ReadWait::failureText(ask.label, why);
    Log::write(kNodeLogTag + QStringLiteral("a request whose wait was left: ") + written.failure);
    BrevaneToast::showError(context, written.failure);
    co_return written;
}

} // namespace node_wait
