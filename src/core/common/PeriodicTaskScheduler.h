#pragma once
// A named task run again and again at a fixed interval. Between two checks
// the scheduler pauses half the interval, kept between the minimum and the
// maximum cycle; a check starts a run when the interval has passed since the
// previous run started, give or take half a pause: the check nearest the due
// time runs it. A check timer of a minute is a very coarse one and may fire
// a few hundred milliseconds early; without that slack the second check
// after a run would miss it by so little and the run would wait a whole
// further pause. The run status is kept in memory only, so the first check
// after start() runs the task at once.
//
// A run that has not completed after the time-out is abandoned (logged; the
// task itself goes on), and a run that throws is logged; in both cases the
// next run follows on schedule. A check while a run is still awaited starts
// nothing.
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

class PeriodicTaskScheduler : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString name;
        std::chrono::milliseconds interval{120000};
        std::chrono::milliseconds timeout{120000};
        std::chrono::milliseconds minCycle{60000};
        std::chrono::milliseconds maxCycle{10800000};
    };
    using Body = std::function<QCoro::Task<void>()>;
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;

    // Throws std::invalid_argument when the interval is shorter than twice
    // the minimum cycle, or the cycles are not ordered.
    PeriodicTaskScheduler(Settings settings, Body body, QObject *parent = nullptr);
    ~PeriodicTaskScheduler() override;

    const Settings &settings() const { return m_settings; }
    // The pause between two checks.
    std::chrono::milliseconds pause() const;
    // Whether a check at `elapsed` since the last run's start runs again.
    bool isDue(std::chrono::milliseconds elapsed) const;

    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Checks at once, then after every pause.
    void start();
    void stop();
    bool isStarted() const;

    // One check: starts a run when one is due.
    void check();

    int runCount() const { return m_runs; }
    bool isAwaitingRun() const { return m_awaiting; }

private:
    QCoro::Task<void> run(quint64 generation);
    void finishRun(quint64 generation);

    Settings m_settings;
    Body m_body;
    Clock m_clock;
    QTimer *m_checks;
    QTimer *m_timeout;
    std::optional<qint64> m_lastStart;
    quint64 m_generation = 0;
    int m_runs = 0;
    bool m_awaiting = false;
};
