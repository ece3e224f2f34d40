#include "core/net/ExchangeLimits.h"

#include <QNetworkReply>
#include <QTimer>

namespace net {

struct ExchangeLimits::State
{
    QPointer<QNetworkReply> reply;
    qint64 maxBytes = 0;
    bool timedOut = false;
    bool tooLarge = false;
};

ExchangeLimits::ExchangeLimits(QNetworkReply *reply, std::chrono::milliseconds deadline, qint64 maxBytes)
    : m_state(std::make_shared<State>()), m_deadline(std::make_unique<QTimer>())
{
    m_state->reply = reply;
    m_state->maxBytes = maxBytes;
    if (!reply)
        return;
    m_deadline->setSingleShot(true);
    QObject::connect(m_deadline.get(), &QTimer::timeout, reply, [state = m_state] {
        state->timedOut = true;
        if (state->reply)
            state->reply->abort();
    });
    m_deadline->start(deadline);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [state = m_state](qint64 received, qint64) {
        if (received > state->maxBytes && !state->tooLarge) {
            state->tooLarge = true;
            if (state->reply)
                state->reply->abort();
        }
    });
}

ExchangeLimits::~ExchangeLimits() = default;

bool ExchangeLimits::timedOut() const
{
    return m_state->timedOut;
}

bool ExchangeLimits::tooLarge() const
{
    return m_state->tooLarge || (m_state->reply && m_state->reply->bytesAvailable() > m_state->maxBytes);
}

} // namespace net
