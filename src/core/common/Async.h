#pragma once
// Helpers for coroutine code on the UI thread.
#include <QCoroFuture>
#include <QCoroTask>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>

#include "core/common/DebugLog.h"

namespace async {

// Starts a task without waiting for it. Every exception it throws is caught
// and written to the debug log under `tag`, so background work never ends the
// application. (QCoro tasks start eagerly; dropping the handle detaches them.)
void startDetached(QCoro::Task<void> task, QString tag);

// Runs CPU-heavy work (KDFs, key derivation) on the global thread pool and
// resumes the awaiting coroutine on its own thread when it is done. Exceptions
// thrown by `fn` are rethrown to the awaiting coroutine.
template <typename Fn>
auto offThread(Fn fn) -> QCoro::Task<decltype(fn())>
{
    using R = decltype(fn());
    auto future = QtConcurrent::run([fn = std::move(fn)]() mutable -> R { return fn(); });
    if constexpr (std::is_void_v<R>) {
        co_await future;
        future.waitForFinished(); // rethrows a stored exception
    } else {
        co_await future;
        co_return future.result(); // rethrows a stored exception
    }
}

} // namespace async
