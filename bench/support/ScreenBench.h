#pragma once
// Helpers of the screen benchmarks (a list on the shown main window): the
// main window shown and closed, the stall of one step and the worst stall of
// several rounds (the event-loop and memory helpers are UiBench's).
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/routes/AppPages.h"
#include "app/shell/MainWindow.h"
#include "support/StoreBench.h"
#include "support/UiBench.h"
#include "ui/theme/ThemeData.h"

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

// What the app has done by the time a user opens a screen: the splash's logo
// drawn (Qt loads its image plugins then) and text drawn in each of the
// theme's text styles, as the home screen has (fontconfig reads its set-up and
// each font is loaded once per process: 40-60 ms on a loaded core, charged to
// whichever screen first drew text).
inline void warmUp()
{
    (void)QPixmap(QStringLiteral(":/assets/imgs/brevane_logo.png"));
    QImage canvas(400, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    for (int role = 0; role < brevane_theme::kTextRoleCount; ++role) {
        painter.setFont(brevane_theme::theme().text(brevane_theme::TextRole(role)).font());
        painter.drawText(canvas.rect(), QStringLiteral("Brevane 0123456789 ABC xyz ,.%()"));
    }
}

// The longest stall while `step` runs (its waiting included) and for
// `settleMs` after it: the frames it brings.
template <typename Step>
Stall stallOf(Step step, int settleMs)
{
    Heartbeat beat;
    beat.start();
    step();
    settleFor(settleMs);
    const double wall = beat.stop();
    return {wall, beat.longestBusyMs()};
}

// The longest stall while `start` runs and `until` becomes true (and 50 ms
// after).
template <typename Start, typename Until>
Stall stallUntil(Start start, Until until)
{
    return stallOf(
        [&] {
            start();
            (void)spinUntil(until, 600000);
        },
        50);
}

// Stops `beat` and records its figures as "<name>_stall_ms" and "<name>_busy_ms".
inline void recordStall(benchmark::State &state, const std::string &name, Heartbeat &beat)
{
    state.counters[name + "_stall_ms"] = beat.stop();
    state.counters[name + "_busy_ms"] = beat.longestBusyMs();
}

// Records `stall` as "<name>_stall_ms" and "<name>_busy_ms".
inline void recordStall(benchmark::State &state, const std::string &name, const Stall &stall)
{
    state.counters[name + "_stall_ms"] = stall.wallMs;
    state.counters[name + "_busy_ms"] = stall.busyMs;
}

// Records the resident memory and, when the environment variable `renderEnv`
// names a folder, saves `window` there as <file>.png (a look only).
inline void recordShown(benchmark::State &state, QWidget &window, const char *renderEnv, const QString &file)
{
    state.counters["rss_mb"] = residentMb();
    if (const QString folder = qEnvironmentVariable(renderEnv); !folder.isEmpty())
        (void)window.grab().save(QStringLiteral("%1/%2.png").arg(folder, file));
}

// The main window with every route, shown (offscreen) and drawn; closed with
// the deletions it leaves, at close() or at the latest when it goes.
class ShownMainWindow
{
public:
    ShownMainWindow() : m_window(std::make_unique<MainWindow>(AppPages::routes()))
    {
        m_window->show();
        settleFor(50);
    }
    ~ShownMainWindow() { close(); }
    ShownMainWindow(const ShownMainWindow &) = delete;
    ShownMainWindow &operator=(const ShownMainWindow &) = delete;

    MainWindow *operator->() const { return m_window.get(); }
    MainWindow &operator*() const { return *m_window; }

    void close()
    {
        if (!m_window)
            return;
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    std::unique_ptr<MainWindow> m_window;
};

} // namespace bench
