// What a start costs the window's thread to settle the marks a stopped
// cancel or speed-up left (Database::settleInterruptedReplacements): each
// iteration is a start, a new connection to the same file (so its statements
// are prepared anew) opened outside the timing, then the settling alone.
// Stores of 100 and 10,000 own sends, half coin and half token rows, with no
// mark ("marked" 0) or with two interrupted cancels ("marked" 1: one still on
// its way, one confirmed, whose original is cancelled and marked again
// outside the timing).
//
// Its instructions: run under callgrind with collection off, which this
// program turns on around the settling alone (CALLGRIND_TOGGLE_COLLECT):
//   valgrind --tool=callgrind --separate-threads=yes --collect-atstart=no \
//     build/bench/bench_start_settle --benchmark_filter='StartSettle/100/0'
// and divide the main thread's total by the iterations (kIterations).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "ScratchFolder.h"
#include "store/database/Database.h"
#include "support/OwnSends.h"
#include "support/StoreBench.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

using bench::finish;
using bench::hashOf;

constexpr int kIterations = 20;

// An own send of the bench wallet at `nonce`, mined unless `status` says.
template <typename Companion>
Companion sendRow(int i, int nonce, qint64 status = 1, qint64 userAction = 0)
{
    return bench::ownSend<Companion>(i, nonce, status, userAction, 1);
}

void BM_StartSettle(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const bool marked = state.range(1) != 0;
    testing_support::ScratchFolder dir;
    const QString file = dir.filePath(Database::fileName());
    // The original of the confirmed cancel, settled by every start.
    const QString cancelled = hashOf(rows + 3);
    {
        Database db(file);
        bench::insertSendsToken(db);
        QList<CoinTrxCompanion> coins;
        QList<TokenTrxCompanion> tokens;
        for (int i = 0; i < rows; ++i) {
            if (i % 2 == 0)
                coins.append(sendRow<CoinTrxCompanion>(i, i));
            else
                tokens.append(sendRow<TokenTrxCompanion>(i, i));
        }
        (void)finish(db.importCoinTrx(coins));
        (void)finish(db.importTokenTrx(tokens));
        if (marked) {
            // A token send whose cancel is still pending; a coin send whose
            // cancel was confirmed.
            finish(db.insertTokenTrx(sendRow<TokenTrxCompanion>(rows, rows, 0, 2)));
            finish(db.insertCoinTrx(sendRow<CoinTrxCompanion>(rows + 1, rows, 0)));
            finish(db.insertCoinTrx(sendRow<CoinTrxCompanion>(rows + 2, rows + 1, 1)));
            finish(db.insertCoinTrx(sendRow<CoinTrxCompanion>(rows + 3, rows + 1, 0, 2)));
        }
    }
    int changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<Database>(file);
        (void)finish(db->getAllChain()); // opened outside the timing
        if (marked) {
            finish(db->updateCoinTrxStatus(cancelled, 0));
            finish(db->updateCoinTrxUserAction(cancelled, 2));
        }
        state.ResumeTiming();
        CALLGRIND_TOGGLE_COLLECT;
        changed = finish(db->settleInterruptedReplacements());
        CALLGRIND_TOGGLE_COLLECT;
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["changed"] = double(changed);
}
BENCHMARK(BM_StartSettle)
    ->ArgNames({"rows", "marked"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kIterations);

} // namespace
