#pragma once
// The deadline of one HTTP exchange with an outside peer (node, API,
// explorer): over the whole exchange, not only over silence on the line (a
// peer that sends one byte now and then would hold the call open for ever).
// The body's cap is its reader's (net::ReplyBody); kMaxBodyBytes is the cap
// of a JSON answer.
#include <QPointer>

#include <chrono>
#include <memory>

class QNetworkReply;
class QTimer;

namespace net {

class ExchangeLimits
{
public:
    static constexpr qint64 kMaxBodyBytes = 32 * 1024 * 1024;

    // Aborts `reply` at the deadline. Keep this object until the reply has
    // finished.
    ExchangeLimits(QNetworkReply *reply, std::chrono::milliseconds deadline);
    ~ExchangeLimits();
    ExchangeLimits(const ExchangeLimits &) = delete;
    ExchangeLimits &operator=(const ExchangeLimits &) = delete;

    // The reply was aborted at its deadline.
    bool timedOut() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::unique_ptr<QTimer> m_deadline;
};

} // namespace net
