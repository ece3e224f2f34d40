// What the wallet's knowledge of the nonces it saw mined costs the window's
// thread, on a store of 20,000 own sends (half coin, half token rows), each
// ended by the receipt the wallet read:
//  - the start: a new connection to the file and its first statement (the
//    opening), and, where the tree reads what the rows tell (own_receipts),
//    until that read has been handed over (eth::MinedNonces::loaded);
//  - a row's status write as its receipt tells it
//    (DBController::changeTrxUserStatus), a pending row each time.
//
// Its instructions: run under callgrind with collection off, which this
// program turns on around the measured part alone (CALLGRIND_TOGGLE_COLLECT):
//   valgrind --tool=callgrind --separate-threads=yes --collect-atstart=no \
//     build/bench/bench_mined_floor --benchmark_filter='StartWithOwnRows'
// and divide the main thread's total by the iterations (kStarts, kWrites).
// The file builds in a tree that has no such read as well (the one before),
// so both are measured by the same program.
#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>
#include <optional>

#include "ScratchFolder.h"
#include "core/eth/SentBytes.h"
#include "store/DBController.h"
#include "store/database/Database.h"
#include "support/OwnSends.h"
#include "support/StoreBench.h"

#if __has_include("store/database/OwnReceipts.h")
#define MINED_FLOOR_READ 1
#include "core/eth/MinedNonces.h"
#endif

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

using bench::finish;
using bench::hashOf;

constexpr int kRows = 20000;
constexpr int kStarts = 10;
constexpr int kWrites = 200;

// An own send at nonce i, mined (1) or pending (0), not yet told.
template <typename Companion>
Companion sendRow(int i, qint64 status)
{
    return bench::ownSend<Companion>(i, i, status, 0, 0);
}

// kRows own sends ended by their receipts, and the first `pending` of them
// still pending (a status write's rows).
void makeStore(const QString &file, int pending)
{
    {
        Database db(file);
        bench::insertSendsToken(db);
        QList<CoinTrxCompanion> coins;
        QList<TokenTrxCompanion> tokens;
        for (int i = 0; i < kRows; ++i) {
            const qint64 status = i < pending ? 0 : 1;
            if (i % 2 == 0)
                coins.append(sendRow<CoinTrxCompanion>(i, status));
            else
                tokens.append(sendRow<TokenTrxCompanion>(i, status));
        }
        (void)finish(db.importCoinTrx(coins));
        (void)finish(db.importTokenTrx(tokens));
    }
#ifdef MINED_FLOOR_READ
    // As their receipts left them: the block each was mined in.
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchRaw"));
        raw.setDatabaseName(file);
        raw.open();
        for (const char *table : {"coinTrx", "tokenTrx"})
            QSqlQuery(QStringLiteral("UPDATE %1 SET minedBlock = CAST(id + 100 AS TEXT) WHERE status = 1").arg(table), raw)
                .finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchRaw"));
#endif
}

// What the set-up's openings left on their way ends before a new run starts.
void settleTheRun()
{
#ifdef MINED_FLOOR_READ
    finish(eth::MinedNonces::loaded());
#endif
    eth::SentBytes::clear();
}

void BM_StartWithOwnRows(benchmark::State &state)
{
    testing_support::ScratchFolder dir;
    const QString file = dir.filePath(Database::fileName());
    makeStore(file, 0);
    settleTheRun();
    for (auto _ : state) {
        CALLGRIND_TOGGLE_COLLECT;
        auto db = std::make_unique<Database>(file);
        (void)finish(db->getAllChain());
#ifdef MINED_FLOOR_READ
        finish(eth::MinedNonces::loaded());
#endif
        CALLGRIND_TOGGLE_COLLECT;
        state.PauseTiming();
#ifdef MINED_FLOOR_READ
        if (eth::MinedNonces::next(9898, bench::kWallet) != BigInt(kRows))
            state.SkipWithError("the rows' nonces were not read");
#endif
        db.reset();
        eth::SentBytes::clear(); // a new run
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartWithOwnRows)->Unit(benchmark::kMillisecond)->Iterations(kStarts);

void BM_RowStatusWrite(benchmark::State &state)
{
    testing_support::ScratchFolder dir;
    const QString file = dir.filePath(Database::fileName());
    makeStore(file, kWrites);
    settleTheRun();
    auto store = std::make_unique<DBController>(std::make_unique<Database>(file));
    (void)finish(store->getAllChain()); // opened outside the timing
#ifdef MINED_FLOOR_READ
    finish(eth::MinedNonces::loaded());
#endif
    int row = 0;
    for (auto _ : state) {
        CALLGRIND_TOGGLE_COLLECT;
#ifdef MINED_FLOOR_READ
        finish(store->changeTrxUserStatus(hashOf(row), Status::Confirm, BigInt(100000 + row)));
#else
        finish(store->changeTrxUserStatus(hashOf(row), Status::Confirm));
#endif
        CALLGRIND_TOGGLE_COLLECT;
        ++row;
    }
    store.reset();
    eth::SentBytes::clear();
}
BENCHMARK(BM_RowStatusWrite)->Unit(benchmark::kMicrosecond)->Iterations(kWrites);

} // namespace
