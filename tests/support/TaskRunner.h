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

// How long a wait for something that must happen may take before the test
// calls it a hang. Only a guard: a test waits for its condition, never for a
// time, so a loaded machine (a build beside it, the sanitizer) may take long.
constexpr int kHangGuardMs = 180000;

// The waits below sleep in the event loop (a few wake-ups a millisecond at
// most), so a waiting test leaves the cores to the chain and the code it
// waits for.
void spinUntil(const bool &done, int timeoutMs = kHangGuardMs);
// Runs the event loop for `ms`: for checks that something does NOT happen
// within a while, never as a wait for something that should.
void spinFor(int ms);
// Spins until `done` answers true or the time is up; answers what `done`
// last answered.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = kHangGuardMs);

// The state is shared with the wrapper, so a task that is still running when
// the time-out throws cannot write into a finished stack frame later.
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = kHangGuardMs)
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
