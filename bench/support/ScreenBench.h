#pragma once
// Helpers of the screen benchmarks (a list on the shown main window): letting
// the event loop run, waiting for a state, the resident memory and the worst
// stall of several rounds.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "support/StoreBench.h"

namespace bench {

// Lets the queued work of the measured step (deliveries, frames) run.
inline void settleFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents();
}

// Spins until `done` or `timeoutMs`; true when done.
template <typename Done>
bool spinUntil(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The process's resident memory in MB.
inline double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// A stall's wall time and the UI thread's busy stretch (Heartbeat), the
// worst of several rounds.
struct Stall
{
    double wallMs = 0;
    double busyMs = 0;
    void worst(const Stall &other)
    {
        wallMs = std::max(wallMs, other.wallMs);
        busyMs = std::max(busyMs, other.busyMs);
    }
};

// Stops `beat` and records its figures as "<name>_stall_ms" and "<name>_busy_ms".
inline void recordStall(benchmark::State &state, const std::string &name, Heartbeat &beat)
{
    state.counters[name + "_stall_ms"] = beat.stop();
    state.counters[name + "_busy_ms"] = beat.longestBusyMs();
}

// Records the resident memory and, when the environment variable `renderEnv`
// names a folder, saves `window` there as <file>.png (a look only).
inline void recordShown(benchmark::State &state, QWidget &window, const char *renderEnv, const QString &file)
{
    state.counters["rss_mb"] = residentMb();
    if (const QString folder = qEnvironmentVariable(renderEnv); !folder.isEmpty())
        (void)window.grab().save(QStringLiteral("%1/%2.png").arg(folder, file));
}

} // namespace bench
