/*
 * Repeats an asynchronous task with two timers: m_checks calls check() after every pause, and
 * m_timeout limits the wait for one run. check() starts a run when none is awaited and one is due;
 * run() awaits the body and reports to finishRun(). m_awaiting is the gate between them, and the
 * generation number tells the late end of an abandoned run from that of the current one.
 */
#include "core/common/PeriodicTaskScheduler.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"

namespace {
qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

PeriodicTaskScheduler::PeriodicTaskScheduler(Settings settings, Body body, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_body(std::move(body)), m_clock(&monotonicMs),
      m_checks(new QTimer(this)), m_timeout(new QTimer(this))
{
    if (m_settings.minCycle.count() <= 0 || m_settings.maxCycle < m_settings.minCycle)
        throw std::invalid_argument("The scheduler's cycles must be positive and ordered");
    // This keeps half the interval at or above minCycle, so pause() is never longer than half the
    // interval.
    if (m_settings.interval < 2 * m_settings.minCycle)
        throw std::invalid_argument("The scheduler's interval must be at least twice its minimum cycle");
    m_checks->setInterval(pause());
    connect(m_checks, &QTimer::timeout, this, &PeriodicTaskScheduler::check);
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] {
        if (!m_awaiting)
            return;
        Log::write(QStringLiteral("%1 :: run timed out after %2 ms").arg(m_settings.name).arg(m_settings.timeout.count()));
        m_awaiting = false;
    });
}

PeriodicTaskScheduler::~PeriodicTaskScheduler() = default;

std::chrono::milliseconds PeriodicTaskScheduler::pause() const
{
    return std::clamp(m_settings.interval / 2, m_settings.minCycle, m_settings.maxCycle);
}

bool PeriodicTaskScheduler::isDue(std::chrono::milliseconds elapsed) const
{
    // With the default settings the pause is 60000 ms, so a run is due from 90000 ms on: a check
    // at 119700 ms starts one, a check at 60000 ms does not.
    return elapsed + pause() / 2 >= m_settings.interval;
}

void PeriodicTaskScheduler::start()
{
    m_checks->start();
    check();
}

void PeriodicTaskScheduler::stop()
{
    // A run under way goes on, and its time-out keeps counting.
    m_checks->stop();
}

bool PeriodicTaskScheduler::isStarted() const
{
    return m_checks->isActive();
}

void PeriodicTaskScheduler::check()
{
    if (m_awaiting)
        return;
    const qint64 now = m_clock();
    if (m_lastStart && !isDue(std::chrono::milliseconds(now - *m_lastStart)))
        return;
    // The state is set before run() because a body that completes without suspending reaches
    // finishRun() within this call; it must find the flag set and the timer running.
    m_lastStart = now;
    m_awaiting = true;
    ++m_runs;
    m_timeout->start(m_settings.timeout);
    run(++m_generation);
}

QCoro::Task<void> PeriodicTaskScheduler::run(quint64 generation)
{
    // The scheduler may be destroyed while the body is awaited, so the code after the await uses
    // this guard and a copied name instead of members.
    QPointer<PeriodicTaskScheduler> self(this);
    const QString name = m_settings.name;
    try {
        co_await m_body();
    } catch (const std::exception &e) {
        Log::write(name + QStringLiteral(" :: run failed: ") + errorText(e));
    } catch (...) {
        Log::write(name + QStringLiteral(" :: run failed: unknown error"));
    }
    if (self)
        self->finishRun(generation);
}

void PeriodicTaskScheduler::finishRun(quint64 generation)
{
    // A run that timed out has been let go already; a newer one may be awaited.
    if (generation != m_generation || !m_awaiting)
        return;
    m_awaiting = false;
    m_timeout->stop();
}
