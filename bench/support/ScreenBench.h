#pragma once
// Helpers of the screen benchmarks (a list on the shown main window): the
// worst stall of several rounds (the event-loop and memory helpers are UiBench's).
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "support/StoreBench.h"
#include "support/UiBench.h"

namespace bench {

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
