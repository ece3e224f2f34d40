#pragma once
// Holds the exchanges with a node back while its rate limit lasts: every
// exchange of every client of that node (its address) passes the node's one
// gate before it is sent, and a rate limit closes it for the wait it asks
// for, so no call to the node (a batch, a part of one, a single call) is sent
// meanwhile.
//
// The wait is the answer's Retry-After when it gives one (at most 60 s), else
// 1 s for the first rate limit in a row, doubling with each next one up to
// 30 s. Tests make a second shorter (setSecond).
#include <QByteArray>
#include <QCoroTask>

class QUrl;

#include <atomic>
#include <chrono>
#include <memory>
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

    // The gate of the node at `url`, shared by all its clients while any
    // holds it.
    static std::shared_ptr<RateGate> of(const QUrl &url);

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
    // When it opens, in nanoseconds of the steady clock: clients on other
    // threads may share it.
    std::atomic<qint64> m_openAt{0};
};

// The seconds a Retry-After header's value asks for: a count of seconds, or
// an HTTP date (its distance from now, none in the past); none when the value
// is neither.
[[nodiscard]] std::optional<qint64> retryAfterSeconds(const QByteArray &value);

} // namespace eth
