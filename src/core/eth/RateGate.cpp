/*
 * Makes requests wait out a node's rate limit and lets a single one try first afterwards. pass()
 * loops over two conditions, the opening time and the first request's turn, and reads both again
 * after each wake, since close() may have changed them. close() sets the time and marks a first
 * request as due; the next request through claims a numbered turn, and the end of its Pass wakes
 * the rest. The state has no lock, so calls must stay on one thread. The Retry-After parser at the
 * end yields seconds that waitSeconds bounds.
 */
#include "core/eth/RateGate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <limits>

#include "core/common/RunEnd.h"
#include "core/eth/RpcError.h"
#include "core/net/HttpDate.h"

namespace eth {

namespace {
// Shared by all gates and read only in close(), so a change does not move the opening time of a
// gate already closed.
std::chrono::milliseconds g_second{1000};

qint64 now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

qint64 RateGate::waitSeconds(std::optional<qint64> retryAfter, int strike)
{
    if (retryAfter)
        return std::clamp<qint64>(*retryAfter, 0, kMaxRetryAfterSeconds);
    // Strikes 1 to 5 give 1, 2, 4, 8 and 16 s; the sixth doubles to 32 and is cut to 30. The loop
    // stops once the cap is reached, so a long run of strikes cannot overflow.
    qint64 wait = kFirstWaitSeconds;
    for (int i = 1; i < strike && wait < kLongestWaitSeconds; ++i)
        wait *= 2;
    return std::min(wait, kLongestWaitSeconds);
}

RateGate::RateGate()
{
    run_end::at(run_end::Stage::Ending, &m_runEnd, [this] { wakeWaiting(false); });
}

RateGate::Pass::Pass(std::shared_ptr<RateGate> gate, quint64 turn) : m_gate(std::move(gate)), m_turn(turn) {}

// The source's turn is set to 0 so that its destructor ends nothing: a turn has one owner.
RateGate::Pass::Pass(Pass &&other) noexcept : m_gate(std::move(other.m_gate)), m_turn(std::exchange(other.m_turn, 0)) {}

RateGate::Pass &RateGate::Pass::operator=(Pass &&other) noexcept
{
    if (this != &other) {
        // A turn already held is ended before it is overwritten, otherwise the requests waiting on
        // it would stay held back.
        end();
        m_gate = std::move(other.m_gate);
        m_turn = std::exchange(other.m_turn, 0);
    }
    return *this;
}

RateGate::Pass::~Pass()
{
    end();
}

void RateGate::Pass::end()
{
    if (m_gate && m_turn != 0)
        m_gate->endTurn(m_turn);
    m_turn = 0;
}

QCoro::Task<RateGate::Pass> RateGate::pass(std::shared_ptr<RateGate> gate, std::optional<Deadline> deadline)
{
    std::optional<qint64> until; // the deadline on the gate's clock
    if (deadline)
        until = std::chrono::nanoseconds(deadline->time_since_epoch()).count();
    for (;;) {
        // Time is tested before the turn, so a request woken by close() sleeps until the new
        // opening instead of claiming a turn while the gate is closed.
        const qint64 left = gate->m_openAt - now();
        if (left > 0) {
            if (until && gate->m_openAt > *until)
                throw gate->heldBack(); // waiting would change nothing
            // Closed again meanwhile (another exchange's rate limit): wait on.
            if (!co_await run_end::pause(std::chrono::ceil<std::chrono::milliseconds>(std::chrono::nanoseconds(left))))
                throw RpcError::stopped();
            continue;
        }
        if (gate->m_turn != 0) {
            const qint64 toDeadline = until ? *until - now() : 0;
            if (until && toDeadline <= 0)
                throw gate->heldBack();
            async::Completion<bool> woken;
            gate->m_waiting.push_back(woken);
            if (until) // woken at the deadline too, to find the first request still out
                QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(std::chrono::nanoseconds(toDeadline)),
                                   QCoreApplication::instance(), [woken]() mutable { woken.resolve(true); });
            if (run_end::isEnding() || !co_await woken.wait())
                throw RpcError::stopped();
            continue;
        }
        // Claiming the flag and setting the turn happen without a suspension between them, so only
        // one request goes first. Turns count up from 1, which leaves 0 free to mean an ordinary
        // pass.
        if (std::exchange(gate->m_firstDue, false)) {
            gate->m_turn = ++gate->m_lastTurn;
            co_return Pass(gate, gate->m_turn);
        }
        co_return Pass();
    }
}

void RateGate::close(qint64 seconds, RpcError why)
{
    m_why = std::move(why);
    // The later opening wins: closing for 5 s with 30 s still to go leaves the time alone, though
    // the stored error is already the newer one.
    m_openAt = std::max(m_openAt, now() + std::chrono::nanoseconds(g_second * seconds).count());
    m_firstDue = true;
    if (m_turn != 0) {
        m_turn = 0; // the first request met the limit: the next one goes first after the wait
        wakeWaiting(true);
    }
}

bool RateGate::holdsBack() const
{
    return m_openAt > now() || m_turn != 0;
}

bool RateGate::stillLets(const Pass &pass) const
{
    if (m_openAt > now())
        return false;
    // A first request must still own the current number, so one whose turn close() dropped is
    // refused even after the wait is over.
    return pass.goesFirst() ? pass.m_turn == m_turn : m_turn == 0;
}

RpcError RateGate::heldBack() const
{
    return m_why ? *m_why
                 : RpcError(RpcError::Kind::Timeout,
                            QStringLiteral("The node's rate limit held the call back past its deadline"));
}

void RateGate::endTurn(quint64 turn)
{
    // If close() dropped turn 4 and turn 5 is now out, the late end of pass 4 must not release the
    // requests waiting for 5.
    if (turn != m_turn)
        return; // ended by close()
    m_turn = 0;
    wakeWaiting(true);
}

void RateGate::wakeWaiting(bool go)
{
    // The list is emptied before anyone is resumed, so a request that has to wait again joins a
    // new list and not the one being walked.
    for (async::Completion<bool> &waiting : std::exchange(m_waiting, {}))
        waiting.resolve(go);
}

std::chrono::milliseconds RateGate::second()
{
    return g_second;
}

void RateGate::setSecond(std::chrono::milliseconds second)
{
    g_second = second;
}

std::optional<qint64> retryAfterSeconds(const QByteArray &value, const QDateTime &now)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const bool negative = text.startsWith('-');
    const QByteArray digits = negative ? text.mid(1) : text;
    // Only pure digits count as seconds: "120" gives 120 and "-5" gives 0, while "12x" or a lone
    // "-" is tried as a date.
    if (!digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        if (negative)
            return 0;
        bool fits = false;
        const qint64 count = digits.toLongLong(&fits);
        return fits ? count : std::numeric_limits<qint64>::max(); // bounded by waitSeconds
    }
    const std::optional<QDateTime> at = net::httpDate(text, now);
    if (!at)
        return std::nullopt;
    return std::max<qint64>(now.secsTo(*at), 0); // a date past: no wait
}

std::optional<qint64> retryAfterSeconds(const QByteArray &value)
{
    return retryAfterSeconds(value, QDateTime::currentDateTimeUtc());
}

} // namespace eth
