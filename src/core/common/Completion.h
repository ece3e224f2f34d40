#pragma once
// A one-shot result that coroutines can co_await. Resolving it resumes every
// waiter from the event loop (never from inside the caller), so a widget that
// resolves it from its own event handler is not re-entered.
#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace async {

template <typename T>
class Completion
{
    struct State
    {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    bool isResolved() const { return m_state->value.has_value(); }
    // True for copies of one completion.
    bool sameAs(const Completion &other) const { return m_state == other.m_state; }

    // The first value wins; later calls do nothing.
    void resolve(T value)
    {
        if (m_state->value)
            return;
        m_state->value = std::move(value);
        for (std::coroutine_handle<> h : std::exchange(m_state->waiters, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        T await_resume() { return *state->value; }
    };
    // Copies share the state, so an awaiter outlives the object that made it.
    Awaiter wait() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace async
