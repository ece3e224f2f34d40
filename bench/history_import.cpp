// History import: 10,000 own-explorer coin items read from an answer body and
// stored one by one, as one fetcher of the import does (the HTTP exchange
// itself is left out). Once into an empty store, and once again over the
// same rows, which is what every later run does.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

#include "core/common/Async.h"
#include "store/DBController.h"
#include "store/sync/HistoryItems.h"

namespace {

constexpr int kItems = 10000;

QByteArray explorerBody()
{
    QJsonArray items;
    for (int i = 0; i < kItems; ++i) {
        items.append(QJsonObject{
            {"hash", QStringLiteral("0x%1").arg(i, 64, 16, QLatin1Char('0'))},
            {"from", QJsonObject{{"hash", "0x1111111111111111111111111111111111111111"}}},
            {"to", QJsonObject{{"hash", "0x2222222222222222222222222222222222222222"}}},
            {"value", QStringLiteral("%1500000000000000000").arg(i)},
            {"fee", QJsonObject{{"type", "actual"}, {"value", "21000000000000"}}},
            {"nonce", i},
            {"status", i % 10 ? "ok" : "error"},
            {"timestamp", "2024-01-01T00:00:00.000000Z"},
        });
    }
    return QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact);
}

// What the coin fetcher does with one answer body.
void importBody(DBController &controller, const QByteArray &body)
{
    const std::optional<QJsonValue> decoded = QJsonDocument::fromJson(body).object();
    const QJsonArray items = history::ownList(decoded);
    // One commit per list, as the import stores it.
    controller.database().inOneCommit([&] {
        for (const QJsonValue &element : items) {
            const history::Item item = history::ownCoinItem(element);
            async::startDetached(controller.addTransaction(QStringLiteral("1"), false, item.hash, item.from, item.to,
                                                           item.value, item.fee, item.nonce, item.status, true,
                                                           std::optional<QString>(item.createdAT)),
                                 QStringLiteral("Store Transaction"));
        }
    });
    QCoreApplication::processEvents();
}

// Opens and creates the file outside the timing.
std::unique_ptr<DBController> freshStore(const QTemporaryDir &dir)
{
    auto controller = std::make_unique<DBController>(std::make_unique<Database>(dir.filePath(Database::fileName())));
    bool done = false;
    auto open = [](DBController *c, bool *d) -> QCoro::Task<void> {
        co_await c->getAllChain();
        *d = true;
    };
    auto running = open(controller.get(), &done);
    while (!done)
        QCoreApplication::processEvents();
    return controller;
}

// The reading alone: decode the body and build every item.
void BM_ReadItems(benchmark::State &state)
{
    const QByteArray body = explorerBody();
    for (auto _ : state) {
        const std::optional<QJsonValue> decoded = QJsonDocument::fromJson(body).object();
        for (const QJsonValue &element : history::ownList(decoded))
            benchmark::DoNotOptimize(history::ownCoinItem(element));
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ReadItems)->Unit(benchmark::kMillisecond);

void BM_ImportIntoEmptyStore(benchmark::State &state)
{
    const QByteArray body = explorerBody();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto controller = freshStore(dir);
        state.ResumeTiming();
        importBody(*controller, body);
        state.PauseTiming();
        controller.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ImportIntoEmptyStore)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReimportKnownItems(benchmark::State &state)
{
    const QByteArray body = explorerBody();
    QTemporaryDir dir;
    auto controller = freshStore(dir);
    importBody(*controller, body);
    for (auto _ : state)
        importBody(*controller, body);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ReimportKnownItems)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
