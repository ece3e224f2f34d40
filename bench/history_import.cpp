// History import: 10,000 own-explorer coin items, from the answer body to the
// stored rows, as the coin fetcher handles them after its request (the HTTP
// exchange itself is left out). Once into an empty store, and once again over
// the same rows, which is what every later run does: that one must write
// nothing ("file_unchanged" 1). The reading alone and the store alone (items
// already read) are timed beside them.
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "store/sync/HistoryItems.h"
#include "store/sync/HistoryStore.h"
#include "support/StoreBench.h"

namespace {

// What the coin fetcher does with one answer body.
void importBody(DBController &controller, const QByteArray &body)
{
    bench::finish(history::storeList(&controller, QStringLiteral("1"), false, bench::explorerItems(body),
                                     history::ownCoinItem));
}

QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The reading alone: decode the body and build every item.
void BM_ReadItems(benchmark::State &state)
{
    const QByteArray body = bench::explorerBody();
    for (auto _ : state) {
        for (const QJsonValue &element : bench::explorerItems(body))
            benchmark::DoNotOptimize(history::ownCoinItem(element));
    }
    state.SetItemsProcessed(state.iterations() * bench::kHistoryItems);
}
BENCHMARK(BM_ReadItems)->Unit(benchmark::kMillisecond);

void BM_ImportIntoEmptyStore(benchmark::State &state)
{
    const QByteArray body = bench::explorerBody();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto controller = bench::openedStore(dir.path());
        state.ResumeTiming();
        importBody(*controller, body);
        state.PauseTiming();
        controller.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * bench::kHistoryItems);
}
BENCHMARK(BM_ImportIntoEmptyStore)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReimportKnownItems(benchmark::State &state)
{
    const QByteArray body = bench::explorerBody();
    QTemporaryDir dir;
    auto controller = bench::openedStore(dir.path());
    importBody(*controller, body);
    const QString path = controller->database().filePath();
    const QByteArray before = fileDigest(path);
    for (auto _ : state)
        importBody(*controller, body);
    state.counters["file_unchanged"] = fileDigest(path) == before ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * bench::kHistoryItems);
}
BENCHMARK(BM_ReimportKnownItems)->Unit(benchmark::kMillisecond)->Iterations(5);

QList<history::Item> readItems(const QByteArray &body)
{
    QList<history::Item> items;
    for (const QJsonValue &element : bench::explorerItems(body))
        items.append(history::ownCoinItem(element));
    return items;
}

void BM_StoreNewItemsOnly(benchmark::State &state)
{
    const QList<history::Item> items = readItems(bench::explorerBody());
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto controller = bench::openedStore(dir.path());
        state.ResumeTiming();
        bench::finish(controller->importTransactions(QStringLiteral("1"), false, items));
        state.PauseTiming();
        controller.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreNewItemsOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StoreKnownItemsOnly(benchmark::State &state)
{
    const QList<history::Item> items = readItems(bench::explorerBody());
    QTemporaryDir dir;
    auto controller = bench::openedStore(dir.path());
    bench::finish(controller->importTransactions(QStringLiteral("1"), false, items));
    Database::ImportCounts counts;
    for (auto _ : state)
        counts = bench::finish(controller->importTransactions(QStringLiteral("1"), false, items));
    state.counters["rows_written"] = counts.inserted + counts.updated;
}
BENCHMARK(BM_StoreKnownItemsOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
