// A native stake's reward history with 100 and 10,000 entries, shown in a window of
// the wallet's size (offscreen):
//  - "open_ms": from making the dialog until every entry is listed and the
//    total is shown;
//  - "open_stall_ms" / "open_busy_ms": the longest stall of the UI thread
//    meanwhile, and the most CPU time it spent in one stretch;
//  - "scroll_stall_ms": the longest stall while the list is paged through
//    from the top to the end, a page at a time;
//  - "rss_mb": the process's resident memory with the history shown.
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include "app/modules/convert/stake/RewardHistoryView.h"
#include "support/ScreenBench.h"
#include "ui/theme/AppStyle.h"
#include "ui/widgets/VisibleRowsView.h"

namespace {

using bench::residentMb;
using bench::settleFor;
using bench::spinUntil;

// Weekly payments: most paid, every tenth not yet.
QJsonArray entries(int count)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(QJsonObject{{"rewardStatus", i % 10 == 0 ? "0" : "1"},
                               {"rewardAmt", QStringLiteral("0.%1").arg(8000 + i % 1000)},
                               {"rewardDate", QStringLiteral("2025-%1-%2").arg(1 + i % 12).arg(1 + i % 28)},
                               {"rewardTrxHash", QStringLiteral("0x%1").arg(i, 64, 16, QLatin1Char('0'))}});
    return out;
}

void BM_RewardHistory(benchmark::State &state)
{
    const int count = int(state.range(0));
    brevane_theme::applyTheme();
    const QJsonArray list = entries(count);
    for (auto _ : state) {
        QWidget window;
        window.resize(1000, 600);
        window.show();
        settleFor(50);
        bench::Heartbeat beat;
        beat.start();
        QElapsedTimer clock;
        clock.start();
        auto *history = new RewardHistoryView(
            7, list, QStringLiteral("BRV"), [](const QString &) {}, &window);
        history->setGeometry(200, 0, 600, 600);
        history->show();
        if (!spinUntil([&] { return history->isReady() && history->rows().rowCount() == count; }, 600000)) {
            state.SkipWithError("the history was not listed");
            break;
        }
        state.counters["open_ms"] = double(clock.nsecsElapsed()) / 1e6;
        settleFor(50);
        bench::recordStall(state, "open", beat);
        state.counters["rss_mb"] = residentMb();

        auto *list_ = history->findChild<ui::VisibleRowsView *>(QStringLiteral("rewardList"));
        QScrollBar *bar = list_->verticalScrollBar();
        beat.start();
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            QCoreApplication::processEvents();
        }
        settleFor(30);
        state.counters["scroll_stall_ms"] = beat.stop();
    }
}
BENCHMARK(BM_RewardHistory)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
