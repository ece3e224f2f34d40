#pragma once
// Limits of one HTTP exchange with an outside peer (node, API, explorer): a
// deadline over the whole exchange, not only over silence on the line (a peer
// that sends one byte now and then would hold the call open for ever), and a
// cap on the body (a peer could send gigabytes).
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

    // Aborts `reply` at the deadline or once its body grows beyond maxBytes.
    // Keep this object until the reply has finished.
    ExchangeLimits(QNetworkReply *reply, std::chrono::milliseconds deadline, qint64 maxBytes = kMaxBodyBytes);
    ~ExchangeLimits();
    ExchangeLimits(const ExchangeLimits &) = delete;
    ExchangeLimits &operator=(const ExchangeLimits &) = delete;

    // Why the reply ended early, if it did. tooLarge() also checks the
    // complete body that is waiting to be read.
    bool timedOut() const;
    bool tooLarge() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::unique_ptr<QTimer> m_deadline;
};

} // namespace net
