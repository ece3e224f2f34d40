// Local store benchmarks: re-delivery of a watched joined balance query after
// a write (10 wallets x 50 assets), and storing 10,000 transactions one by one
// as the history import does.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <optional>

#include "store/Database.h"

namespace {

// Store operations finish inside the call; the loop only runs what they queued.
template <typename T>
T finish(QCoro::Task<T> task)
{
    std::optional<T> out;
    bool done = false;
    auto wrap = [](QCoro::Task<T> t, std::optional<T> *o, bool *d) -> QCoro::Task<void> {
        o->emplace(co_await std::move(t));
        *d = true;
    };
    auto running = wrap(std::move(task), &out, &done);
    while (!done)
        QCoreApplication::processEvents();
    return std::move(*out);
}

void finish(QCoro::Task<void> task)
{
    bool done = false;
    auto wrap = [](QCoro::Task<void> t, bool *d) -> QCoro::Task<void> {
        co_await std::move(t);
        *d = true;
    };
    auto running = wrap(std::move(task), &done);
    while (!done)
        QCoreApplication::processEvents();
}

BalanceCompanion balanceRow(int wallet, int asset, const QString &amount)
{
    BalanceCompanion c;
    c.walletId = QString::number(wallet);
    c.assetId = QString::number(asset);
    c.walletBalance = amount;
    c.balanceLastUpdate = QStringLiteral("true");
    c.chainId = std::optional<QString>(QStringLiteral("9898"));
    c.assetType = std::optional<qint64>(1);
    return c;
}

void BM_WatchedJoinedBalanceRedelivery(benchmark::State &state)
{
    QTemporaryDir dir;
    Database db(dir.filePath(Database::fileName()));
    for (int asset = 1; asset <= 50; ++asset) {
        TokenCompanion t;
        t.tokenContract = QStringLiteral("0x%1").arg(asset, 40, 10, QLatin1Char('0'));
        t.tokenName = t.tokenTicker = QStringLiteral("T%1").arg(asset);
        t.tokenDecimal = qint64(18);
        t.tokenPriceUSD = QStringLiteral("1.25");
        t.tokenChainId = QStringLiteral("9898");
        finish(db.insertToken(t));
    }
    for (int wallet = 1; wallet <= 10; ++wallet)
        for (int asset = 1; asset <= 50; ++asset)
            finish(db.addUpdateBalance(balanceRow(wallet, asset, QStringLiteral("1"))));

    int deliveries = 0;
    qsizetype rows = 0;
    auto watch = db.getBalanceByChainId(QStringLiteral("9898"), [&](const auto &event) {
        ++deliveries;
        rows = event.value ? event.value->size() : -1;
    });
    while (deliveries == 0)
        QCoreApplication::processEvents();

    int amount = 0;
    for (auto _ : state) {
        const int before = deliveries;
        state.PauseTiming(); // the write itself is not measured, only the re-delivery
        finish(db.addUpdateBalance(balanceRow(1 + amount % 10, 1 + amount % 50, QString::number(++amount))));
        state.ResumeTiming();
        while (deliveries == before)
            QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_WatchedJoinedBalanceRedelivery)->Unit(benchmark::kMicrosecond);

void BM_InsertTenThousandTransactions(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto db = std::make_unique<Database>(dir.filePath(Database::fileName()));
        finish(db->getAllChain()); // open and create outside the timing
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) {
            CoinTrxCompanion c;
            c.assetId = QStringLiteral("1");
            c.hash = QStringLiteral("0x%1").arg(i, 64, 16, QLatin1Char('0'));
            c.fromAddress = QStringLiteral("0x1111111111111111111111111111111111111111");
            c.toAddress = QStringLiteral("0x2222222222222222222222222222222222222222");
            c.value = QStringLiteral("1.500000000000000000");
            c.fee = QStringLiteral("0.000021000000000000");
            c.nonce = QString::number(i);
            c.status = std::optional<qint64>(1);
            c.userAction = std::optional<qint64>(0);
            c.isNotified = std::optional<qint64>(1);
            c.createdAT = std::optional<QString>(QString::number(1700000000000LL + i));
            finish(db->insertCoinTrx(c));
        }
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertTenThousandTransactions)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
