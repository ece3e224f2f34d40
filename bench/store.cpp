// Local store benchmarks: re-delivery of a watched joined balance query after
// a write (10 wallets x 50 assets), re-delivery of a watched list of 10,000
// transactions, and storing 10,000 own sends one by one (one commit each: the
// wall time is the disk's, the CPU time shows what the lookups cost).
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <optional>

#include "ScratchFolder.h"
#include "store/database/Database.h"
#include "support/StoreBench.h"

namespace {

using bench::finish;

// Starts a watch with `start` (given the listener), then times only the
// re-delivery that each `write` causes, not the write. "rows": the size of
// the last delivered list.
template <typename Start, typename Write>
void timeRedeliveries(benchmark::State &state, Start start, Write write)
{
    // The listener writes both locals by reference. The watch is declared after them, so it is
    // destroyed first and cannot write to them once they are gone.
    int deliveries = 0;
    qsizetype rows = 0;
    auto watch = start([&](const auto &event) {
        ++deliveries;
        // An event without a list records -1, so the "rows" counter does not show a stale size
        // when the last delivery carried none.
        rows = event.value ? event.value->size() : -1;
    });
    // Waits out the first delivery, which answers the start of the watch and not a write.
    // Otherwise the first timed pass could end on it.
    while (deliveries == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (auto _ : state) {
        // Read before the write, so a delivery that comes during write() already ends the wait
        // below. Read after it, such a delivery would be missed and the loop would wait for
        // another.
        const int before = deliveries;
        state.PauseTiming();
        write();
        state.ResumeTiming();
        // Nothing here gives up after a time, so each write must lead to at least one delivery.
        while (deliveries == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["rows"] = double(rows);
}

// Wallet and asset numbers are stored as text: balanceRow(3, 7, "1") is for walletId "3" and
// assetId "7".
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
    testing_support::ScratchFolder dir;
    Database db(dir.filePath(Database::fileName()));
    // The balance rows below name assets by the same numbers, 1 to 50. The contract is the number
    // in decimal digits padded to 40: asset 12 gives "0x", 38 zeros and "12".
    for (int asset = 1; asset <= 50; ++asset) {
        TokenCompanion t;
        t.tokenContract = QStringLiteral("0x%1").arg(asset, 40, 10, QLatin1Char('0'));
        t.tokenName = t.tokenTicker = QStringLiteral("T%1").arg(asset);
        t.tokenDecimal = qint64(18);
        t.tokenPriceUSD = QStringLiteral("1.25");
        t.tokenChainId = QStringLiteral("9898");
        finish(db.insertToken(t));
    }
    // All 500 rows are written before the watch starts, so the timed deliveries carry the whole
    // joined list.
    for (int wallet = 1; wallet <= 10; ++wallet)
        for (int asset = 1; asset <= 50; ++asset)
            finish(db.addUpdateBalance(balanceRow(wallet, asset, QStringLiteral("1"))));

    int amount = 0;
    timeRedeliveries(
        state, [&](auto listener) { return db.getBalanceByChainId(QStringLiteral("9898"), listener); },
        [&] {
            // `row` takes the old count and the write uses the raised one: row 12 writes "13" to
            // wallet 3, asset 13. The amount only grows, so no two writes give the same one. The
            // wallet and asset pair repeats after 50 writes.
            const int row = amount++;
            finish(db.addUpdateBalance(balanceRow(1 + row % 10, 1 + row % 50, QString::number(amount))));
        });
}
BENCHMARK(BM_WatchedJoinedBalanceRedelivery)->Unit(benchmark::kMicrosecond);

CoinTrxCompanion sendRow(int i)
{
    CoinTrxCompanion c;
    c.assetId = QStringLiteral("1");
    // Hexadecimal padded to 64 digits gives each i its own hash: 255 ends in "ff" after 62 zeros.
    c.hash = QStringLiteral("0x%1").arg(i, 64, 16, QLatin1Char('0'));
    c.fromAddress = bench::kWallet;
    c.toAddress = QStringLiteral("0x2222222222222222222222222222222222222222");
    c.value = QStringLiteral("1.500000000000000000");
    c.fee = QStringLiteral("0.000021000000000000");
    c.nonce = QString::number(i);
    c.status = std::optional<qint64>(1);
    c.userAction = std::optional<qint64>(0);
    c.isNotified = std::optional<qint64>(1);
    // One higher for each i, so the rows have distinct, rising times: i = 5 gives "1700000000005".
    // The LL keeps the sum in 64 bits.
    c.createdAT = std::optional<QString>(QString::number(1700000000000LL + i));
    return c;
}

void BM_WatchedTransactionListRedelivery(benchmark::State &state)
{
    testing_support::ScratchFolder dir;
    Database db(dir.filePath(Database::fileName()));
    // The list outlives the import because each write takes the hash of its first row to find the
    // transaction to update.
    QList<CoinTrxCompanion> rows;
    for (int i = 0; i < bench::kHistoryItems; ++i)
        rows.append(sendRow(i));
    finish(db.importCoinTrx(rows));

    // The writes give status 1, 2, 3, 0, 1 and so on, so each differs from the write before it.
    qint64 status = 0;
    timeRedeliveries(
        state, [&](auto listener) { return db.coinTrxStream(QStringLiteral("1"), bench::kWallet, listener); },
        [&] { finish(db.updateCoinTrxStatus(rows[0].hash.value(), ++status % 4)); });
}
BENCHMARK(BM_WatchedTransactionListRedelivery)->Unit(benchmark::kMillisecond);

void BM_InsertTenThousandTransactions(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        testing_support::ScratchFolder dir;
        // Held by pointer so that the store can be closed at a chosen point, with the timer
        // stopped.
        auto db = std::make_unique<Database>(dir.filePath(Database::fileName()));
        finish(db->getAllChain()); // open and create outside the timing
        state.ResumeTiming();
        // Each row goes through finish() before the next is inserted. Building the row with
        // sendRow() is inside the timing too.
        for (int i = 0; i < 10000; ++i)
            finish(db->insertCoinTrx(sendRow(i)));
        state.PauseTiming();
        // Closes the store outside the timing and before `dir`, which holds its file, is
        // destroyed.
        db.reset();
        state.ResumeTiming();
    }
}
// One pass is fixed here. Otherwise the library would choose the number of passes itself, each
// with 10,000 inserts.
BENCHMARK(BM_InsertTenThousandTransactions)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
