// The node screen's balance run over 100 and 1,000 node wallets, as after a
// start of the app signed in by an earlier run (the sign-in token stored
// sealed, not yet read in this process): "/node" pushed on the shown main
// window (offscreen), the list loaded, then each wallet's reward, location
// and chain balances read one wallet at a time, through the wallet's real
// HTTP clients against the node service, IP service and chain in a process
// of their own (screen_peers_standin node <n>):
//  - "run_s": from the push until the run has read every wallet;
//  - "ui_cpu_s": the UI thread's CPU time over it;
//  - "key_derivations": the sign-in token's key derived meanwhile (once: the
//    first read; every request after takes the token kept for the run).
// The second argument 1 runs it with a busy loop on the benchmark's core
// (support/BusyCore): run pinned to one core, the stand-ins on another:
//   BENCH_STANDIN_CPUS=6 taskset -c 7 build/bench/bench_node_balances
// (scripts/bench does so). docs/benchmarks.md has the figures.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeView.h"
#include "app/routing/Navigator.h"
#include "core/crypto/Aes256Gcm.h"
#include "support/BusyCore.h"
#include "support/NodeBench.h"
#include "support/ScreenBench.h"
#include "support/StandInProcess.h"
#include "ui/theme/AppStyle.h"

namespace {

void BM_NodeBalances(benchmark::State &state)
{
    const int wallets = int(state.range(0));
    const bool busy = state.range(1) != 0;
    brevane_theme::applyTheme();
    for (auto _ : state) {
        state.PauseTiming();
        bench::StandInProcess peers(QStringLiteral("screen_peers_standin"),
                                    {QStringLiteral("node"), QString::number(wallets)});
        bench::NodeStore store(peers.origin());
        bench::warmUp();
        bench::ShownMainWindow window;
        std::unique_ptr<bench::BusyCore> loop;
        try {
            if (busy)
                loop = std::make_unique<bench::BusyCore>();
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }
        state.ResumeTiming();

        const quint64 derivations = Aes256Gcm::keyDerivations();
        const qint64 cpuBefore = bench::threadCpuNs();
        QElapsedTimer clock;
        clock.start();
        window->navigator()->push(QStringLiteral("/node"));
        auto *view = qobject_cast<NodeView *>(window->navigator()->currentPage());
        NodeController *node = view ? view->controller() : nullptr;
        // The run sums the rewards once it has read every wallet.
        if (!node || !bench::waitUntil([node] { return node->totalUnclaimed().has_value(); }, 1200000)) {
            state.SkipWithError("the balance run did not end");
            break;
        }
        state.counters["run_s"] = double(clock.nsecsElapsed()) / 1e9;
        state.counters["ui_cpu_s"] = double(bench::threadCpuNs() - cpuBefore) / 1e9;
        state.counters["key_derivations"] = double(Aes256Gcm::keyDerivations() - derivations);
        state.counters["wallets_read"] = double(node->nodeWallets().size());
    }
}
BENCHMARK(BM_NodeBalances)
    ->ArgNames({"wallets", "busy"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace
