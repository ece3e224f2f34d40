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
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

#include "app/modules/home/HomeController.h"
#include "app/modules/home/HomeView.h"
#include "app/modules/home/TransactionView.h"
#include "app/routes/AppPages.h"
#include "app/routing/Navigator.h"
#include "app/shell/MainWindow.h"
#include "core/common/Registry.h"
#include "core/settings/AppPaths.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/Storage.h"
#include "store/DBController.h"
#include "store/sync/HistoryItems.h"
#include "support/ScreenBench.h"
#include "support/StoreBench.h"
#include "ui/theme/AppStyle.h"

namespace {

QString hashOf(int i)
{
    return QStringLiteral("0x%1").arg(i, 64, 16, QLatin1Char('0'));
}

// A fresh data folder and store with one wallet (bench::kWallet) that has
// `rows` coin transfers on the first network.
struct HomeStore
{
    QTemporaryDir dir;
    std::unique_ptr<DBController> db;

    explicit HomeStore(int rows)
    {
        app_paths::setRootForTests(dir.path());
        auto &settings = InstallSettings::instance();
        settings.resetToDefaults();
        settings.setValue(QStringLiteral("installationSecretKey"), QString(64, QLatin1Char('a')));
        settings.setValue(QStringLiteral("pinPassPhrase"), QStringLiteral("bench_pass_phrase_123456"));
        // Icons from a closed loopback port: nothing reaches out.
        for (const char *key : {"mainnetChainIcon", "polygonChainIcon"})
            settings.setValue(QString::fromLatin1(key), QStringLiteral("http://127.0.0.1:9/icon.png"));
        (void)openStorage(); // a bench without the key-value store only forgets the network
        db = std::make_unique<DBController>(constructDb());
        Registry::put<DBController>(db.get());
        const QList<Chain> chains = bench::finish(db->getAllChain());
        (void)bench::finish(db->addNewWallet(QStringLiteral("Bench"), bench::kWallet, QStringLiteral("m"),
                                             QStringLiteral("k"), QStringLiteral("p")));
        bench::importCoinItems(*db, bench::explorerItems(bench::explorerBody(rows)), QString::number(chains.first().id));
    }
    ~HomeStore()
    {
        Registry::remove<DBController>();
        db.reset();
        closeStorage();
        app_paths::setRootForTests(QString());
        InstallSettings::instance().resetToDefaults();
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
bench::Stall stallOf(HomeController *home, Write write)
{
    int updates = 0;
    const QMetaObject::Connection counting = QObject::connect(home, &Controller::updated, [&updates] { ++updates; });
    bench::Heartbeat beat;
    beat.start();
    bench::finish(write());
    (void)bench::spinUntil([&] { return updates > 0; }, 300);
    bench::settleFor(30);
    QObject::disconnect(counting);
    const double wall = beat.stop();
    return {wall, beat.longestBusyMs()};
}

void BM_HomeList(benchmark::State &state)
{
    const int rows = int(state.range(0));
    brevane_theme::applyTheme();
    for (auto _ : state) {
        state.PauseTiming();
        HomeStore store(rows);
        state.ResumeTiming();

        auto window = std::make_unique<MainWindow>(AppPages::routes());
        window->show();
        bench::settleFor(50);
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
            redelivery.worst(stallOf(home, [&] { return store.db->changeTrxUserStatus(same, Status::Confirm); }));
            const QString other = hashOf(round * 10 + 3);
            status.worst(stallOf(home, [&] { return store.db->changeTrxUserStatus(other, Status::Pending); }));
        }
        state.counters["redelivery_stall_ms"] = redelivery.wallMs;
        state.counters["redelivery_busy_ms"] = redelivery.busyMs;
        state.counters["status_stall_ms"] = status.wallMs;
        state.counters["status_busy_ms"] = status.busyMs;

        clock.restart();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.counters["close_ms"] = double(clock.nsecsElapsed()) / 1e6;
    }
}
BENCHMARK(BM_HomeList)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
