#pragma once
// Holds the exchanges with a node back while its rate limit lasts: every
// exchange with that node (its address) passes the node's one gate before it
// is sent, and a rate limit closes it for the wait it asks for, so no call to
// the node (a batch, a part of one, a single call) is sent meanwhile. When
// the wait is over, one request goes first; the others follow once it is
// answered without a rate limit (at once, the burst that met the limit would
// come back), or wait on when it meets the limit again.
//
// The wait is the answer's Retry-After when it gives one (at most 60 s), else
// 1 s for the first rate limit in a row, doubling with each next one up to
// 30 s. Tests make a second shorter (setSecond). A request with a deadline
// waits no longer than that: when the gate would hold it past the deadline
// it fails at once with the rate limit that closed the gate. When the run ends
// (run_end::Stage::Ending) every waiter resumes at once with
// RpcError::stopped(), and a new one is refused.
//
// Used on the thread that made it (the node's state is kept per thread,
// JsonRpcClient.h).
#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "core/common/Completion.h"
#include "core/eth/RpcError.h"

namespace eth {

class RateGate
{
public:
    static constexpr qint64 kMaxRetryAfterSeconds = 60;
    static constexpr qint64 kFirstWaitSeconds = 1;
    static constexpr qint64 kLongestWaitSeconds = 30;

    // The seconds to wait after the `strike`-th rate limit in a row (1 for
    // the first), given the seconds the answer's Retry-After asked for.
    [[nodiscard]] static qint64 waitSeconds(std::optional<qint64> retryAfter, int strike);

    RateGate();
    RateGate(const RateGate &) = delete;
    RateGate &operator=(const RateGate &) = delete;

    // What the gate let through. The request that goes first after a wait
    // holds the others back until its pass ends: its answer came without a
    // rate limit (or with no answer at all: that is no rate limit either),
    // or close() was called for it.
    class Pass
    {
    public:
        Pass() = default;
        Pass(Pass &&other) noexcept;
        Pass &operator=(Pass &&other) noexcept;
        ~Pass();
        bool goesFirst() const { return m_turn != 0; }

    private:
        friend class RateGate;
        Pass(std::shared_ptr<RateGate> gate, quint64 turn);
        void end();
        std::shared_ptr<RateGate> m_gate;
        quint64 m_turn = 0;
    };

    using Deadline = std::chrono::steady_clock::time_point;

    // Resumes once `gate` lets a request through: at once while it is open
    // and no first request is out. Throws RpcError::stopped() when the run
    // ends before, and the error of the limit that closed the gate when it
    // would let the request through only after `deadline`.
    [[nodiscard]] static QCoro::Task<Pass> pass(std::shared_ptr<RateGate> gate,
                                                std::optional<Deadline> deadline = std::nullopt);
    // Closed for `seconds` from now, unless it is closed for longer already,
    // by the rate limit `why`; the first request after it goes alone.
    void close(qint64 seconds, RpcError why);
    // Closed now, or its first request after a wait is still out.
    bool holdsBack() const;
    // Whether `pass` may still go: the gate was not closed again since it was
    // let through (a first request's turn not ended by close()).
    bool stillLets(const Pass &pass) const;

    // How long one second of these waits lasts: a second, unless a test
    // makes it shorter. Read when a gate closes.
    static std::chrono::milliseconds second();
    static void setSecond(std::chrono::milliseconds second);

private:
    void endTurn(quint64 turn);
    // What a request held back past its deadline fails with.
    RpcError heldBack() const;
    // Resumes the requests that wait for the first one (false: the run ends).
    void wakeWaiting(bool go);

    qint64 m_openAt = 0;     // when it opens, in nanoseconds of the steady clock
    bool m_firstDue = false; // closed since a request was last answered
    quint64 m_turn = 0;      // the first request out after a wait; 0 when none is
    quint64 m_lastTurn = 0;
    std::vector<async::Completion<bool>> m_waiting; // for the first request's end
    std::optional<RpcError> m_why;                  // the limit that closed it last
    QObject m_runEnd;                               // the context of its run-end hook
};

// The seconds a Retry-After header's value asks for: a count of seconds (one
// too large to hold is the longest), or an HTTP date in any of its three
// forms (net::httpDate: its distance from `now`, 0 for one past); none when
// the value is neither. The gate bounds the wait (waitSeconds).
[[nodiscard]] std::optional<qint64> retryAfterSeconds(const QByteArray &value, const QDateTime &now);
[[nodiscard]] std::optional<qint64> retryAfterSeconds(const QByteArray &value);

} // namespace eth
