// The longest stall of the UI thread, measured as the longest gap of a 1 ms
// heartbeat timer on it ("longest_gap_ms", the worst iteration), while
//  - the history import stores 10,000 new items of one list,
//  - it stores the same 10,000 items again,
//  - a watched list of 10,000 stored rows is delivered again after a write,
//  - the HTTP client receives, decodes and logs an explorer answer of 10,000
//    items from a loopback server on another thread.
// A watched list of the wallet's transactions is open during the imports, as
// the home screen keeps one; the imports leave the HTTP exchange out.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "ScratchFolder.h"
#include "store/api/ApiService.h"
#include "store/sync/HistoryItems.h"
#include "support/LoopbackServer.h"
#include "support/StoreBench.h"

namespace {

const QString kAsset = QStringLiteral("1");

using bench::settleFor;

struct WatchedStore
{
    testing_support::ScratchFolder dir;
    std::unique_ptr<DBController> controller = bench::openedStore(dir.path());
    int deliveries = 0;
    OffThreadHandle<CoinTrx> watch = controller->coinTrxStream(kAsset, bench::kWallet,
                                                               [this](const auto &) { ++deliveries; });

    WatchedStore() { settleFor(5); }
    void import(const QJsonArray &items) { bench::importCoinItems(*controller, items, kAsset); }
};

void BM_StallWhileImportingNewItems(benchmark::State &state)
{
    const QJsonArray items = bench::explorerItems(bench::explorerBody());
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<WatchedStore>();
        state.ResumeTiming();
        bench::Heartbeat beat;
        beat.start();
        store->import(items);
        settleFor(30);
        worst = std::max(worst, beat.stop());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = worst;
}
BENCHMARK(BM_StallWhileImportingNewItems)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StallWhileReimportingKnownItems(benchmark::State &state)
{
    const QJsonArray items = bench::explorerItems(bench::explorerBody());
    WatchedStore store;
    store.import(items);
    settleFor(30);
    double worst = 0;
    for (auto _ : state) {
        bench::Heartbeat beat;
        beat.start();
        store.import(items);
        settleFor(30);
        worst = std::max(worst, beat.stop());
    }
    state.counters["longest_gap_ms"] = worst;
}
BENCHMARK(BM_StallWhileReimportingKnownItems)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StallWhileRedeliveringAWatchedList(benchmark::State &state)
{
    WatchedStore store;
    store.import(bench::explorerItems(bench::explorerBody()));
    settleFor(30);
    const QString hash = QStringLiteral("0x%1").arg(7, 64, 16, QLatin1Char('0'));
    int status = 0;
    double worst = 0;
    for (auto _ : state) {
        bench::Heartbeat beat;
        beat.start();
        const int before = store.deliveries;
        bench::finish(store.controller->changeTrxUserStatus(hash, Status(++status % 4)));
        while (store.deliveries == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        worst = std::max(worst, beat.stop());
    }
    state.counters["longest_gap_ms"] = worst;
}
BENCHMARK(BM_StallWhileRedeliveringAWatchedList)->Unit(benchmark::kMillisecond)->Iterations(10);

// Run with stderr sent away: every answer is written to the debug log.
void BM_StallWhileReceivingAHistoryAnswer(benchmark::State &state)
{
    bench::LoopbackServer server(bench::explorerBody());
    ApiService api;
    double worst = 0;
    for (auto _ : state) {
        bench::Heartbeat beat;
        beat.start();
        const std::optional<QJsonValue> answer = bench::finish(api.getRequest(server.url()));
        worst = std::max(worst, beat.stop());
        if (!answer || !answer->isObject()) {
            state.SkipWithError("the answer was not received");
            break;
        }
    }
    state.counters["longest_gap_ms"] = worst;
}
BENCHMARK(BM_StallWhileReceivingAHistoryAnswer)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
