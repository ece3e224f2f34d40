// The node screen with 1,000 and 16,000 node wallets from the node service,
// signed in, on a real store and a shown main window (offscreen); the
// service, the IP service and the chain answer from a loopback server on a
// thread of its own:
//  - "open_ms": from the push of "/node" until the list shows every wallet;
//  - "merge_stall_ms": the longest stall of the UI thread while the list
//    answer is merged into the empty list and shown, "merge_busy_ms" the most
//    CPU time it spent in one stretch (see bench/home_list.cpp);
//  - "remerge_stall_ms" / "remerge_busy_ms": the same for the 30 s refresh
//    that brings the same list again, merged into the shown one;
//  - "run_stall_ms" / "run_busy_ms": the same over 2 s of the balance run
//    that follows, which reads each wallet's reward, location and balances
//    and redraws its row; "run_wallets" is how many wallets it read then.
// With NODE_WALLETS_RENDER set to a folder, the window is saved there as
// node_wallets_<n>.png.
#include <benchmark/benchmark.h>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeView.h"
#include "app/modules/node/wallets/NodeListView.h"
#include "app/routing/Navigator.h"
#include "support/NodeBench.h"
#include "support/ScreenBench.h"
#include "ui/theme/AppStyle.h"

namespace {

using bench::stallUntil;

void BM_NodeWallets(benchmark::State &state)
{
    const int n = int(state.range(0));
    brevane_theme::applyTheme();
    for (auto _ : state) {
        state.PauseTiming();
        bench::NodePeers peers(n);
        bench::NodeStore store(peers.origin());
        state.ResumeTiming();

        bench::ShownMainWindow window;
        NodeView *view = nullptr;
        QElapsedTimer clock;
        clock.start();
        const bench::Stall merge = stallUntil(
            [&] {
                window->navigator()->push(QStringLiteral("/node"));
                view = qobject_cast<NodeView *>(window->navigator()->currentPage());
            },
            [&] { return view && view->listPane()->rows().rowCount() == n; });
        if (!view || view->listPane()->rows().rowCount() != n) {
            state.SkipWithError("the list was not shown");
            break;
        }
        state.counters["open_ms"] = double(clock.nsecsElapsed()) / 1e6;
        bench::recordStall(state, "merge", merge);
        NodeController *node = view->controller();

        const quint64 revision = node->listRevision();
        bench::recordStall(
            state, "remerge",
            stallUntil([&] { bench::finish(node->getNodeWallets()); }, [&] { return node->listRevision() != revision; }));

        // The balance run goes on from the first list: 2 s of it.
        int read = 0;
        const QMetaObject::Connection counting = QObject::connect(node, &NodeController::nodeWalletChanged,
                                                                  [&read](int) { ++read; });
        bench::recordStall(state, "run", bench::stallOf([] {}, 2000));
        state.counters["run_wallets"] = read;
        QObject::disconnect(counting);
        if (const QString folder = qEnvironmentVariable("NODE_WALLETS_RENDER"); !folder.isEmpty())
            (void)window->grab().save(QStringLiteral("%1/node_wallets_%2.png").arg(folder).arg(n)); // a look only
    }
}
BENCHMARK(BM_NodeWallets)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
