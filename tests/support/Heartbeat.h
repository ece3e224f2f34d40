#pragma once
// A 1 ms timer on the test's (UI) thread: the longest gap between two of its
// ticks is the longest stretch in which the thread handled no event. Tests
// report it; they never assert on it (a loaded machine stretches every gap).
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace testing_support {

class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // Stops and answers the longest gap in milliseconds.
    double stop()
    {
        m_timer.stop();
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace testing_support
