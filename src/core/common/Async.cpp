#include "core/common/Async.h"

#include "core/common/ErrorText.h"

namespace async {

namespace {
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

void startDetached(QCoro::Task<void> task, QString tag)
{
    guarded(std::move(task), std::move(tag));
}

} // namespace async
