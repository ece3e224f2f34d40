#include "core/common/Async.h"

#include <QThreadPool>

#include "core/common/ErrorText.h"

namespace async {

namespace {
Q_GLOBAL_STATIC(QThreadPool, g_workPool)

QCoro::Task<void> guarded(QCoro::Task<void> task, QString tag)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        Log::write(tag + " Error == " + errorText(e));
    } catch (...) {
        Log::write(tag + " Error == unknown error");
    }
}
} // namespace

QThreadPool *workPool()
{
    return g_workPool();
}

void startDetached(QCoro::Task<void> task, QString tag)
{
    guarded(std::move(task), std::move(tag));
}

} // namespace async
