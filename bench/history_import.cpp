// History import: 10,000 own-explorer coin items, from the decoded answer the
// HTTP client hands the coin fetcher to the stored rows. Once into an empty
// store, and once again over the same rows, which is what every later run
// does: that one must write nothing ("file_unchanged" 1). The decoding of the
// answer body (done by the HTTP client, off the UI thread), the reading alone
// and the store alone (items already read) are timed beside them.
#include <benchmark/benchmark.h>

#include "DatabaseDigest.h"
#include "ScratchFolder.h"
#include "store/TrxCompanions.h"
#include "store/sync/HistoryItems.h"
#include "support/StoreBench.h"

namespace {

// What the coin fetcher does with one decoded answer.
void importItems(DBController &controller, const QJsonArray &items)
{
    bench::importCoinItems(controller, items, QStringLiteral("1"));
}

// The answer body decoded into its list of items, as the HTTP client and the
// fetcher do it.
void BM_DecodeAnswer(benchmark::State &state)
{
    const QByteArray body = bench::explorerBody();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::explorerItems(body));
    state.SetItemsProcessed(state.iterations() * bench::kHistoryItems);
}
BENCHMARK(BM_DecodeAnswer)->Unit(benchmark::kMillisecond);

// The reading alone, on one thread: every item of the decoded list.
void BM_ReadItems(benchmark::State &state)
{
    const QJsonArray items = bench::explorerItems(bench::explorerBody());
    for (auto _ : state) {
        for (const QJsonValue &element : items)
            benchmark::DoNotOptimize(history::ownCoinItem(element));
    }
    state.SetItemsProcessed(state.iterations() * bench::kHistoryItems);
}
BENCHMARK(BM_ReadItems)->Unit(benchmark::kMillisecond);

void BM_ImportIntoEmptyStore(benchmark::State &state)
{
    const QJsonArray items = bench::explorerItems(bench::explorerBody());
    for (auto _ : state) {
        state.PauseTiming();
        testing_support::ScratchFolder dir;
        auto controller = bench::openedStore(dir.path());
        state.ResumeTiming();
        importItems(*controller, items);
        state.PauseTiming();
        controller.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * bench::kHistoryItems);
}
BENCHMARK(BM_ImportIntoEmptyStore)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReimportKnownItems(benchmark::State &state)
{
    const QJsonArray items = bench::explorerItems(bench::explorerBody());
    testing_support::ScratchFolder dir;
    auto controller = bench::openedStore(dir.path());
    importItems(*controller, items);
    const QString path = controller->database().filePath();
    const QByteArray before = testing_support::databaseDigest(path);
    for (auto _ : state)
        importItems(*controller, items);
    state.counters["file_unchanged"] = testing_support::databaseDigest(path) == before ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * bench::kHistoryItems);
}
BENCHMARK(BM_ReimportKnownItems)->Unit(benchmark::kMillisecond)->Iterations(5);

// The list already read into its rows, as the fetcher hands it to the store.
QList<CoinTrxCompanion> readRows(const QByteArray &body)
{
    QList<CoinTrxCompanion> rows;
    for (const QJsonValue &element : bench::explorerItems(body))
        rows.append(trx_companions::ofImported<CoinTrxCompanion>(QStringLiteral("1"), history::ownCoinItem(element)));
    return rows;
}

void BM_StoreNewItemsOnly(benchmark::State &state)
{
    const QList<CoinTrxCompanion> rows = readRows(bench::explorerBody());
    for (auto _ : state) {
        state.PauseTiming();
        testing_support::ScratchFolder dir;
        auto controller = bench::openedStore(dir.path());
        state.ResumeTiming();
        bench::finish(controller->importCompanions(rows));
        state.PauseTiming();
        controller.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreNewItemsOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StoreKnownItemsOnly(benchmark::State &state)
{
    const QList<CoinTrxCompanion> rows = readRows(bench::explorerBody());
    testing_support::ScratchFolder dir;
    auto controller = bench::openedStore(dir.path());
    bench::finish(controller->importCompanions(rows));
    Database::ImportCounts counts;
    for (auto _ : state)
        counts = bench::finish(controller->importCompanions(rows));
    state.counters["rows_written"] = counts.inserted + counts.updated;
}
BENCHMARK(BM_StoreKnownItemsOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
