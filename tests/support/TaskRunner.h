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
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace testing_support {

void spinUntil(const bool &done, int timeoutMs);
void spinFor(int ms);
// Spins until `done` answers true or the time is up; answers what `done`
// last answered.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

// The state is shared with the wrapper, so a task that is still running when
// the time-out throws cannot write into a finished stack frame later.
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 120000)
{
    struct State
    {
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
        std::exception_ptr error;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    auto wrap = [](QCoro::Task<T> t, std::shared_ptr<State> s) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(t);
            else
                s->value.emplace(co_await std::move(t));
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
    };
    auto running = wrap(std::move(task), state);
    spinUntil(state->done, timeoutMs);
    if (!state->done)
        throw std::runtime_error("task did not finish in time");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

} // namespace testing_support
