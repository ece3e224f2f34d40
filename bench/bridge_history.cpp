// The bridge tab's history with 1,000, 10,000 and 50,000 transfers of the
// screen's wallet, from the maker's API (a loopback server on a thread of its
// own), on a real store and the shown main window (offscreen):
//  - "open_stall_ms": the longest stall of the UI thread while "/convert"
//    opens on the Bridge tab with an empty history (building and first
//    drawing the whole screen, its three tabs);
//  - "show_ms": from the history's request until it shows every row (the
//    answer read and worked out, the list shown);
//  - "show_stall_ms": the longest stall of the UI thread meanwhile;
//  - "same_stall_ms": a refresh that brings the same list (worst of 5);
//  - "new_stall_ms": a refresh that brings 10 new transfers on top and one
//    transfer executed (worst of 5: each round 10 more);
//  - each "*_busy_ms" beside a stall: the most CPU time the UI thread spent
//    in one stretch without handling an event;
//  - "rss_mb": the process's resident memory with the history shown.
// Run one size per process for a clean "rss_mb"
// (--benchmark_filter='BridgeHistory/10000'). With BRIDGE_HISTORY_RENDER set
// to a folder, the shown window is saved there as bridge_history_<rows>.png.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTabBar>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "app/modules/convert/bridge/BridgeController.h"
#include "app/modules/convert/bridge/BridgeView.h"
#include "app/routing/Navigator.h"
#include "support/BridgeBench.h"
#include "support/LoopbackServer.h"
#include "support/ScreenBench.h"
#include "support/StoreFixture.h"
#include "ui/theme/AppStyle.h"

namespace {

const QString kHistoryPath = QStringLiteral("/api/v1/bridge/getTrxList");
using bench::kBridgeResource;

// `rows` transfers, the newest first; transfer i of every round keeps its
// deposit hash, so a later answer with more rows brings them on top.
QByteArray historyBody(int rows, int executed = -1)
{
    QJsonArray data;
    for (int i = rows - 1; i >= 0; --i) {
        const QString hash = QStringLiteral("0x%1").arg(i + 1, 64, 16, QLatin1Char('0'));
        data.append(QJsonObject{{"transactionDepositTimestamp", 1700000000000LL + qint64(i) * 60000},
                                {"transactionStatus", i == executed ? 3 : (i % 5 == 0 ? 1 : 3)},
                                {"transactionDepositSourceChain", "1"},
                                {"transactionDepositDestinationChain", "2"},
                                {"transactionDepositResourceID", kBridgeResource},
                                {"transactionDepositAmount", QStringLiteral("%1.25").arg(i % 1000)},
                                {"transactionDepositHash", hash},
                                {"transactionDestinationHash", i % 5 == 0 ? QStringLiteral("null") : hash}});
    }
    return QJsonDocument(QJsonObject{{"status", true}, {"message", "Bridge transactions"}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

// A fresh data folder and store with one wallet, the bridge configuration
// on a loopback token server, and every other peer on a closed port.
struct BridgeStore
{
    bench::LoopbackServer config{bench::bridgeConfigBody(), QStringLiteral("/bridgeConfig.json")};
    bench::StoreFixture fixture{[this](InstallSettings &settings) {
        for (const char *key :
             {"mainnetRpcUrl", "polygonRpcUrl", "testnetRpcUrl", "mainnetWsRpcUrl", "polygonWsRpcUrl", "testnetWsRpcUrl",
              "stakingPoolApiOrigin", "priceApiOrigin", "explorerOrigin", "polygonExplorerApiOrigin"})
            settings.setValue(QString::fromLatin1(key), bench::kNowhere);
        settings.setValue(QStringLiteral("tokenServerOrigin"), config.origin());
    }};
    Wallet wallet = fixture.addWallet();

    // The maker's API answers with `server`'s history from now on.
    static void serveHistory(const bench::LoopbackServer &server)
    {
        InstallSettings::instance().setValue(QStringLiteral("makerApiOrigin"), server.origin());
    }
};

// The longest stall of one silent refresh and the frames after it.
bench::Stall refreshStall(BridgeController *bridge)
{
    return bench::stallOf([bridge] { bench::finish(bridge->getBridgeTrx(true)); }, 30);
}

void BM_BridgeHistory(benchmark::State &state)
{
    const int rows = int(state.range(0));
    brevane_theme::applyTheme();
    for (auto _ : state) {
        state.PauseTiming();
        BridgeStore store;
        bench::LoopbackServer history(historyBody(rows), kHistoryPath);
        BridgeStore::serveHistory(history);
        BridgeController::setRefreshInterval(std::chrono::hours(1)); // refreshed by hand below
        state.ResumeTiming();

        // The screen opens on an empty history.
        bench::LoopbackServer empty(historyBody(0), kHistoryPath);
        BridgeStore::serveHistory(empty);
        bench::ShownMainWindow window;
        bench::Heartbeat beat;
        beat.start();
        window->navigator()->push(QStringLiteral("/convert"), QVariant::fromValue(store.wallet));
        QWidget *page = window->navigator()->currentPage();
        if (auto *tabs = page->findChild<QTabBar *>(QStringLiteral("convertTabs")))
            tabs->setCurrentIndex(1);
        auto *view = page->findChild<BridgeView *>();
        BridgeController *bridge = view->controller();
        if (!bench::spinUntil([&] { return bridge->isReady() && !bridge->isHistoryLoading(); }, 600000)) {
            state.SkipWithError("the bridge tab did not start");
            break;
        }
        bench::settleFor(50);
        bench::recordStall(state, "open", beat);

        // The wallet's transfers arrive (as after a wallet change: loading, then the list).
        BridgeStore::serveHistory(history);
        beat.start();
        QElapsedTimer clock;
        clock.start();
        bench::finish(bridge->getBridgeTrx(false));
        if (!bench::spinUntil([&] { return view->historyRows().rowCount() == rows && !view->historyItems().isEmpty(); },
                              600000)) {
            state.SkipWithError("the history was not shown");
            break;
        }
        state.counters["show_ms"] = double(clock.nsecsElapsed()) / 1e6;
        bench::settleFor(50);
        bench::recordStall(state, "show", beat);
        bench::recordShown(state, *window, "BRIDGE_HISTORY_RENDER", QStringLiteral("bridge_history_%1").arg(rows));

        bench::Stall same;
        bench::Stall added;
        for (int round = 0; round < 5; ++round) {
            same.worst(refreshStall(bridge));
            // Ten more on top, and one shown transfer executed.
            bench::LoopbackServer more(historyBody(rows + 10 * (round + 1), rows - 2 - round), kHistoryPath);
            BridgeStore::serveHistory(more);
            added.worst(refreshStall(bridge));
            BridgeStore::serveHistory(history);
            bench::finish(bridge->getBridgeTrx(true)); // back to the first list, unmeasured
        }
        if (view->historyRows().rowCount() != rows)
            state.SkipWithError("the history did not follow the refreshes");
        bench::recordStall(state, "same", same);
        bench::recordStall(state, "new", added);

        window.close();
        BridgeController::setRefreshInterval(std::chrono::seconds(15));
    }
}
// 10 rows: the screen alone, to tell its cost from the list's.
BENCHMARK(BM_BridgeHistory)->Arg(10)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
