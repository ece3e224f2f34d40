// The home screen's transaction list with 1,000, 10,000 and 50,000 rows of
// the selected wallet, on a real store and a shown main window (offscreen):
//  - "open_ms": from the push of "/home" until the list shows every row;
//  - "open_stall_ms": the longest stall of the UI thread meanwhile (building
//    and first drawing the whole screen, which costs the same for any list);
//  - "show_ms": the wallet selected again on the open screen, until the list
//    shows every row again (the watched read, the rows, the view);
//  - "show_stall_ms": the longest stall of the UI thread meanwhile;
//  - "redelivery_stall_ms": the longest stall while the watched list is
//    delivered again unchanged (a write of a row's own status), worst of 5;
//  - "status_stall_ms": the same for a write that changes one row's status;
//  - each "*_busy_ms" beside a stall: the most CPU time the UI thread spent
//    in one stretch without handling an event (a stall also counts waiting
//    for a core, which on a busy machine is most of a short one);
//  - "rss_mb": the process's resident memory with the list shown;
//  - "close_ms": closing the window.
// Run one size per process for a clean "rss_mb"
// (--benchmark_filter='HomeList/10000'). With HOME_LIST_RENDER set to a
// folder, the shown window is saved there as home_list_<rows>.png.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "app/modules/home/HomeController.h"
#include "app/modules/home/HomeView.h"
#include "app/modules/home/TransactionView.h"
#include "app/routing/Navigator.h"
#include "support/ScreenBench.h"
#include "support/StoreFixture.h"
#include "ui/theme/AppStyle.h"

namespace {

QString hashOf(int i)
{
    return QStringLiteral("0x%1").arg(i, 64, 16, QLatin1Char('0'));
}

// A fresh data folder and store with one wallet (bench::kWallet) that has
// `rows` coin transfers on the first network.
struct HomeStore : bench::StoreFixture
{
    explicit HomeStore(int rows)
    {
        const QList<Chain> chains = bench::finish(db().getAllChain());
        (void)addWallet();
        bench::importCoinItems(db(), bench::explorerItems(bench::explorerBody(rows)), QString::number(chains.first().id));
    }
};

// True when the transaction list shows `rows` rows.
bool listShows(HomeView *view, int rows)
{
    return view->transactionView()->rows().rowCount() == rows && !view->transactionView()->items().isEmpty();
}

// The longest stall while `write` runs and its delivery reaches the screen
// (an update of the controller, or 300 ms without one), and the frames after.
template <typename Write>
bench::Stall writeStall(HomeController *home, Write write)
{
    int updates = 0;
    const QMetaObject::Connection counting = QObject::connect(home, &Controller::updated, [&updates] { ++updates; });
    const bench::Stall stall = bench::stallOf(
        [&] {
            bench::finish(write());
            (void)bench::spinUntil([&] { return updates > 0; }, 300);
        },
        30);
    QObject::disconnect(counting);
    return stall;
}

void BM_HomeList(benchmark::State &state)
{
    const int rows = int(state.range(0));
    brevane_theme::applyTheme();
    for (auto _ : state) {
        state.PauseTiming();
        HomeStore store(rows);
        state.ResumeTiming();

        bench::ShownMainWindow window;
        bench::Heartbeat beat;
        beat.start();
        QElapsedTimer clock;
        clock.start();
        window->navigator()->push(QStringLiteral("/home"));
        auto *view = qobject_cast<HomeView *>(window->navigator()->currentPage());
        HomeController *home = view->controller();
        if (!bench::spinUntil([&] { return listShows(view, rows); }, 600000)) {
            state.SkipWithError("the list was not shown");
            break;
        }
        state.counters["open_ms"] = double(clock.nsecsElapsed()) / 1e6;
        bench::settleFor(50);
        bench::recordStall(state, "open", beat);

        // The same list again from the store, on the screen as it is: the
        // list is emptied, then shown anew.
        int resets = 0;
        const QMetaObject::Connection counting = QObject::connect(&view->transactionView()->rows(),
                                                                  &QAbstractItemModel::modelReset, [&resets] { ++resets; });
        beat.start();
        clock.restart();
        home->onSelectWallet(home->wallets().first(), 0);
        const bool shownAgain = bench::spinUntil([&] { return resets >= 2 && listShows(view, rows); }, 600000);
        QObject::disconnect(counting);
        if (!shownAgain) {
            state.SkipWithError("the list was not shown again");
            break;
        }
        state.counters["show_ms"] = double(clock.nsecsElapsed()) / 1e6;
        bench::settleFor(50);
        bench::recordStall(state, "show", beat);
        bench::recordShown(state, *window, "HOME_LIST_RENDER", QStringLiteral("home_list_%1").arg(rows));

        bench::Stall redelivery;
        bench::Stall status;
        // Rows with i % 10 == 0 are stored Failed (3), the others Confirm (1).
        for (int round = 0; round < 5; ++round) {
            const QString same = hashOf(round * 10 + 1);
            redelivery.worst(writeStall(home, [&] { return store.db().changeTrxUserStatus(same, Status::Confirm); }));
            const QString other = hashOf(round * 10 + 3);
            status.worst(writeStall(home, [&] { return store.db().changeTrxUserStatus(other, Status::Pending); }));
        }
        bench::recordStall(state, "redelivery", redelivery);
        bench::recordStall(state, "status", status);

        clock.restart();
        window.close();
        state.counters["close_ms"] = double(clock.nsecsElapsed()) / 1e6;
    }
}
BENCHMARK(BM_HomeList)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
