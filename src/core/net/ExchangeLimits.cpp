/*
 * Starts a one-shot timer with the exchange and aborts the reply if it fires; without a reply no
 * timer starts and timedOut() stays false.
 */
#include "core/net/ExchangeLimits.h"

#include <QNetworkReply>
#include <QTimer>

#include "core/net/ReplyEnd.h"

namespace net {

struct ExchangeLimits::State
{
    QPointer<QNetworkReply> reply;
    bool timedOut = false;
};

ExchangeLimits::ExchangeLimits(QNetworkReply *reply, std::chrono::milliseconds deadline)
    : m_state(std::make_shared<State>()), m_deadline(std::make_unique<QTimer>())
{
    m_state->reply = reply;
    if (!reply)
        return;
    m_deadline->setSingleShot(true);
    QObject::connect(m_deadline.get(), &QTimer::timeout, reply, [state = m_state] {
        // Set before the abort, so that code the abort runs already sees timedOut() as true.
        state->timedOut = true;
        net::abort(state->reply);
    });
    m_deadline->start(deadline);
}

ExchangeLimits::~ExchangeLimits() = default;

bool ExchangeLimits::timedOut() const
{
    return m_state->timedOut;
}

} // namespace net
