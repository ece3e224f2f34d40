/*
 * Holds one callback behind a single-shot timer whose pause is shared by every instance.
 */
#include "app/modules/convert/swap/Debounce.h"

namespace {
std::chrono::milliseconds &sharedInterval()
{
    static std::chrono::milliseconds interval{1000};
    return interval;
}
} // namespace

Debounce::Debounce(QObject *parent) : QObject(parent), m_timer(this)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Debounce::fireNow);
}

void Debounce::setInterval(std::chrono::milliseconds interval)
{
    sharedInterval() = interval;
}

std::chrono::milliseconds Debounce::interval()
{
    return sharedInterval();
}

void Debounce::start(std::function<void()> fire)
{
    m_fire = std::move(fire);
    m_timer.start(sharedInterval());
}

void Debounce::cancel()
{
    m_timer.stop();
    m_fire = {};
}

void Debounce::fireNow()
{
    m_timer.stop();
    // The callback is taken out before it runs, so it may call start() again without losing the
    // new one, and a second fireNow() does nothing.
    if (auto fire = std::exchange(m_fire, {}))
        fire();
}
