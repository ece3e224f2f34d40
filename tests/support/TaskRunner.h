#pragma once
// Runs a coroutine to completion from a test by spinning the event loop.
// Exceptions thrown by the task are caught inside (QCoro 0.8 hangs when an
// awaited task throws through waitFor) and rethrown here.
#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace testing_support {

void spinUntil(const bool &done, int timeoutMs);
void spinFor(int ms);

template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 120000)
{
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
    } state;
    auto wrap = [](QCoro::Task<T> t, State *s) -> QCoro::Task<void> {
        try {
            s->value.emplace(co_await std::move(t));
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
    };
    auto running = wrap(std::move(task), &state);
    spinUntil(state.done, timeoutMs);
    if (!state.done)
        throw std::runtime_error("task did not finish in time");
    if (state.error)
        std::rethrow_exception(state.error);
    return std::move(*state.value);
}

inline void runTask(QCoro::Task<void> task, int timeoutMs = 120000)
{
    struct State {
        std::exception_ptr error;
        bool done = false;
    } state;
    auto wrap = [](QCoro::Task<void> t, State *s) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
    };
    auto running = wrap(std::move(task), &state);
    spinUntil(state.done, timeoutMs);
    if (!state.done)
        throw std::runtime_error("task did not finish in time");
    if (state.error)
        std::rethrow_exception(state.error);
}

} // namespace testing_support
