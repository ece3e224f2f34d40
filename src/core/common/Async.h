#pragma once
// Helpers for coroutine code on the UI thread.
#include <QCoroFuture>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

class QThreadPool;

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/common/Log.h"

namespace async {

// Starts a task without waiting for it. Every exception it throws is caught
// and written to the debug log under `tag`, so background work never ends the
// application. (QCoro tasks start eagerly; dropping the handle detaches them.)
void startDetached(QCoro::Task<void> task, QString tag);

// The detached tasks still running, counted by tag (the end of the run,
// run_end::finish, waits for them). Started and counted on the UI thread.
QHash<QString, int> runningDetached();

// The wallet's own worker threads. Qt's global pool is left to Qt: its raster
// engine splits large fills over that pool and the UI thread waits for them,
// so a long task there, or one waiting for more work on the same pool (two
// such on a two-core machine fill it), freezes the window. No task on this
// pool waits for another task of it. Its threads run at a lower priority
// than the UI thread (a nice value of kWorkerNice on Linux): where both want
// one core, the window's turns come first, and a long replay step no longer
// kept it waiting for 100-150 ms on a loaded machine.
inline constexpr int kWorkerNice = 5;
QThreadPool *workPool();

namespace detail {
// Ends a job on a worker: frees what libraries keep per thread (OpenSSL's
// error queue and random generator state).
void endJob();
// Called at the start of each task of the work pool: lowers the thread's
// scheduling priority below the UI thread's (kWorkerNice) unless it is
// that low already.
void lowerWorkerPriority();

// What a worker produced: its value or its exception. Exceptions travel as
// exception_ptr because QtConcurrent would wrap every one that is not a
// QException in QUnhandledException, losing its type and message.
template <typename R>
struct Outcome
{
    std::optional<R> value;
    std::exception_ptr error;
};
template <>
struct Outcome<void>
{
    std::exception_ptr error;
};

// Hands `job` to the work pool. Every job goes through here, so each one
// runs below the UI thread's priority and ends with endJob.
template <typename Fn>
QFuture<void> submit(Fn job)
{
    return QtConcurrent::run(workPool(), [job = std::move(job)]() mutable {
        lowerWorkerPriority();
        job();
        endJob();
    });
}

template <typename R, typename Fn>
Outcome<R> capture(Fn &fn) noexcept
{
    Outcome<R> out;
    try {
        if constexpr (std::is_void_v<R>)
            fn();
        else
            out.value.emplace(fn());
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}
} // namespace detail

// Runs CPU-heavy work (KDFs, key derivation) on the work pool and
// resumes the awaiting coroutine on its own thread when it is done. Exceptions
// thrown by `fn` are rethrown to the awaiting coroutine.
//
// Name the lambda before awaiting:
//     auto work = [a, b] { return heavy(a, b); };
//     co_return co_await async::offThread(std::move(work));
// GCC 12 miscompiles a lambda (or any brace-initialised aggregate) written
// inside a co_await operand: it builds the temporary at one address and moves
// from another, then destroys both.
template <typename Fn>
auto offThread(Fn fn) -> QCoro::Task<decltype(fn())>
{
    using R = decltype(fn());
    // The value travels in a slot of its own, not in the future's result
    // store: that would keep a copy which the future's last owner (a watcher
    // deleted later, on this thread) frees, often the last reference to a
    // long list.
    auto slot = std::make_shared<detail::Outcome<R>>();
    QFuture<void> done = detail::submit([fn = std::move(fn), slot]() mutable { *slot = detail::capture<R>(fn); });
    co_await done;
    detail::Outcome<R> outcome = std::move(*slot);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*outcome.value);
}

// Frees `value` on the work pool: the last copy of a list of tens of
// thousands of rows takes milliseconds to free, too long for the UI thread.
template <typename T>
void releaseOffThread(T value)
{
    (void)detail::submit([value = std::move(value)]() mutable { T gone = std::move(value); });
}

} // namespace async
