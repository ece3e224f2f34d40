// The node screen's refer report with 1,000 and 20,000 (its cap) referred
// nodes, signed in with 50 node wallets, on a real store and a shown main
// window (offscreen); the node service answers from a loopback server on a
// thread of its own (support/NodeBench). The UI thread's longest stall
// ("*_stall_ms") and busy stretch ("*_busy_ms", see bench/home_list.cpp):
//  - "open": the push of "/node" until the wallets and the report are in;
//  - "tab": the "Refer Report" tab shown;
//  - "reload": the report loaded again with its loading state (the list
//    drawn anew);
//  - "same": the report loaded again silently, unchanged;
//  - "claimed": the same with one more node claimed (one row changes);
//  - "run": 2 s of the balance run, which redraws the screen once per node
//    wallet, with the report's tab shown.
// With NODE_REFER_RENDER set to a folder, the window is saved there as
// node_refer_<n>.png.
#include <QTabBar>
#include <benchmark/benchmark.h>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeView.h"
#include "app/modules/node/rewards/ClaimRewardView.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "app/modules/node/wallets/NodeListView.h"
#include "app/routing/Navigator.h"
#include "core/common/Async.h"
#include "support/NodeBench.h"
#include "support/ScreenBench.h"
#include "ui/theme/AppStyle.h"

namespace {

using bench::stallUntil;

constexpr int kWallets = 50;

void BM_NodeRefer(benchmark::State &state)
{
    const int n = int(state.range(0));
    brevane_theme::applyTheme();
    for (auto _ : state) {
        state.PauseTiming();
        auto refer = std::make_shared<bench::ReferAnswer>();
        refer->set(bench::ReferAnswer::nodes(n, 10));
        bench::NodePeers peers(kWallets, refer);
        bench::NodeStore store(peers.origin());
        state.ResumeTiming();

        bench::ShownMainWindow window;
        NodeView *view = nullptr;
        NodeRewards *rewards = nullptr;
        const auto reportIn = [&] { return rewards && rewards->referNodes().size() == n && !rewards->referNodesLoading(); };
        const bench::Stall open = stallUntil(
            [&] {
                window->navigator()->push(QStringLiteral("/node"));
                view = qobject_cast<NodeView *>(window->navigator()->currentPage());
                rewards = view ? view->controller()->rewards() : nullptr;
            },
            [&] { return view && view->listPane()->rows().rowCount() == kWallets && reportIn(); });
        if (!reportIn()) {
            state.SkipWithError("the report was not loaded");
            break;
        }
        bench::recordStall(state, "open", open);
        NodeController *node = view->controller();
        auto *pane = view->findChild<ClaimRewardView *>();
        bench::recordStall(state, "tab", bench::stallOf([&] { pane->tabs()->setCurrentIndex(1); }, 100));

        bench::recordStall(state, "reload",
                           stallUntil([&] { async::startDetached(rewards->getAllReferList(false), "reload"); }, reportIn));
        bench::recordStall(state, "same", bench::stallOf([&] { bench::finish(rewards->getAllReferList(true)); }, 50));
        refer->set(bench::ReferAnswer::nodes(n, 11));
        bench::recordStall(state, "claimed", bench::stallOf([&] { bench::finish(rewards->getAllReferList(true)); }, 50));

        // The balance run after a list: each wallet's values redraw the screen.
        bench::recordStall(state, "run", bench::stallOf([&] { bench::finish(node->getNodeWallets()); }, 2000));
        if (const QString folder = qEnvironmentVariable("NODE_REFER_RENDER"); !folder.isEmpty())
            (void)window->grab().save(QStringLiteral("%1/node_refer_%2.png").arg(folder).arg(n)); // a look only
    }
}
BENCHMARK(BM_NodeRefer)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
