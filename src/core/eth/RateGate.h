#pragma once
// Holds a client's exchanges with its node back while the node's rate limit
// lasts: every exchange passes the gate before it is sent, and a rate limit
// closes it for the wait it asks for, so no call of the client (a batch, a
// part of one, a single call) is sent meanwhile.
//
// The wait is the answer's Retry-After when it gives one (at most 60 s), else
// 1 s for the first rate limit in a row, doubling with each next one up to
// 30 s. Tests make a second shorter (setSecond).
#include <QByteArray>
#include <QCoroTask>

#include <chrono>
#include <optional>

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

    // Closed for `seconds` from now, unless it is closed for longer already.
    void close(qint64 seconds);
    // Resumes once the gate is open (at once when it is). The gate must
    // outlive the wait: its owner keeps it.
    [[nodiscard]] QCoro::Task<void> pass() const;

    // How long one second of these waits lasts: a second, unless a test
    // makes it shorter. Read when a gate closes.
    static std::chrono::milliseconds second();
    static void setSecond(std::chrono::milliseconds second);

private:
    std::chrono::steady_clock::time_point m_openAt{};
};

// The seconds a Retry-After header's value asks for: a count of seconds, or
// an HTTP date (its distance from now, none in the past); none when the value
// is neither.
[[nodiscard]] std::optional<qint64> retryAfterSeconds(const QByteArray &value);

} // namespace eth
