// Screen openings on a real store and the shown main window (offscreen),
// their peers (a chain node, the token server, the node service) each in a
// process of its own (screen_peers_standin, support/StandInProcess), reached
// through the screens' real HTTP clients. Run on one core (taskset -c 7),
// with BENCH_STANDIN_CPUS naming other cores for the peers; docs/architecture.md
// says how the figures there were taken.
// The UI thread's longest stall ("*_stall_ms") and busy stretch ("*_busy_ms",
// see bench/home_list.cpp) while:
//  - ConvertOpen: "open": "/convert" pushed and 500 ms after (its frames and
//    the tabs' first loads); "bridge_tab" / "stake_tab": each of the other
//    two tabs shown for the first time, and 300 ms after;
//  - NodeOpen/<wallets>: "open": "/node" pushed, signed in with 50 or
//    16,000 node wallets, until they are listed and 50 ms after;
//  - ClaimReportOpen/<years>: "open": "/nft-claim-report" pushed and 300 ms
//    after; "lists": the first lists drawn once the months are read (an NFT
//    minted 10 or 50 years ago: that many year cards, twelve months), and
//    100 ms after; "year": another year chosen.
// "open_build_ms" is the push alone (the screen's construction). Before it
// the process has drawn a picture and text, as the app has (bench::warmUp).
#include <QDateTime>
#include <QTabBar>
#include <benchmark/benchmark.h>

#include "app/modules/nft_claim_report/NftClaimReportController.h"
#include "app/modules/nft_claim_report/NftClaimReportView.h"
#include "app/modules/node/NodeView.h"
#include "app/modules/node/wallets/NodeListView.h"
#include "app/routing/ControllerRegistry.h"
#include "app/routing/Navigator.h"
#include "support/ClaimChain.h"
#include "support/NodeBench.h"
#include "support/ScreenBench.h"
#include "support/StandInProcess.h"
#include "ui/theme/AppStyle.h"

namespace {

using bench::stallOf;
using bench::stallUntil;

const QString kPeers = QStringLiteral("screen_peers_standin");
constexpr qint64 kYear = 365 * 86400;

// A store whose own chain is `rpc`, with the bridge configuration on a
// token server and every other service on a closed port.
struct QuietStore
{
    bench::StandInProcess tokens{kPeers, {QStringLiteral("tokens")}};
    bench::StoreFixture fixture;
    Wallet wallet;

    explicit QuietStore(const QString &rpc)
        : fixture([this, &rpc](InstallSettings &settings) {
              for (const char *key : {"explorerOrigin", "polygonExplorerApiOrigin", "makerApiOrigin", "priceApiOrigin",
                                      "ipInfoOrigin", "stakingPoolApiOrigin", "makerWebHost"})
                  settings.setValue(QString::fromLatin1(key), bench::kNowhere);
              settings.setValue(QStringLiteral("tokenServerOrigin"), tokens.origin());
              settings.setValue(QStringLiteral("mainnetRpcUrl"), rpc);
              settings.setValue(QStringLiteral("polygonRpcUrl"), rpc);
              settings.setValue(QStringLiteral("nftContractAddress"), bench::kClaimNft);
              settings.setValue(QStringLiteral("rewardDaoContractAddress"), bench::kClaimRewardDao);
          })
    {
        wallet = fixture.addWallet();
    }
};

// Pushes `route` with `arguments`; records its construction as
// "open_build_ms" and the stall over it and `settleMs` after as "open".
QWidget *openRoute(benchmark::State &state, bench::ShownMainWindow &window, const QString &route, const QVariant &arguments,
                   int settleMs)
{
    QWidget *page = nullptr;
    const bench::Stall open = stallOf(
        [&] {
            QElapsedTimer clock;
            clock.start();
            window->navigator()->push(route, arguments);
            page = window->navigator()->currentPage();
            state.counters["open_build_ms"] = double(clock.nsecsElapsed()) / 1e6;
        },
        settleMs);
    bench::recordStall(state, "open", open);
    return page;
}

void BM_ConvertOpen(benchmark::State &state)
{
    brevane_theme::applyTheme();
    for (auto _ : state) {
        state.PauseTiming();
        bench::StandInProcess node(kPeers, {QStringLiteral("chain"), QStringLiteral("0")});
        QuietStore store(node.origin() + QStringLiteral("/rpc"));
        state.ResumeTiming();
        bench::warmUp();
        bench::ShownMainWindow window;
        QWidget *page = openRoute(state, window, QStringLiteral("/convert"), QVariant::fromValue(store.wallet), 500);
        auto *tabs = page->findChild<QTabBar *>(QStringLiteral("convertTabs"));
        bench::recordStall(state, "bridge_tab", stallOf([&] { tabs->setCurrentIndex(1); }, 300));
        bench::recordStall(state, "stake_tab", stallOf([&] { tabs->setCurrentIndex(2); }, 300));
        if (const QString folder = qEnvironmentVariable("SCREEN_OPEN_RENDER"); !folder.isEmpty())
            (void)window->grab().save(folder + QStringLiteral("/convert_open.png")); // a look only
    }
}
BENCHMARK(BM_ConvertOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NodeOpen(benchmark::State &state)
{
    const int kWallets = int(state.range(0));
    brevane_theme::applyTheme();
    for (auto _ : state) {
        state.PauseTiming();
        bench::StandInProcess peers(kPeers, {QStringLiteral("node"), QString::number(kWallets)});
        bench::NodeStore store(peers.origin());
        state.ResumeTiming();
        bench::warmUp();
        bench::ShownMainWindow window;
        NodeView *view = nullptr;
        const bench::Stall open = stallUntil(
            [&] {
                QElapsedTimer clock;
                clock.start();
                window->navigator()->push(QStringLiteral("/node"));
                view = qobject_cast<NodeView *>(window->navigator()->currentPage());
                state.counters["open_build_ms"] = double(clock.nsecsElapsed()) / 1e6;
            },
            [&] { return view && view->listPane()->rows().rowCount() == kWallets; });
        bench::recordStall(state, "open", open);
        if (const QString folder = qEnvironmentVariable("SCREEN_OPEN_RENDER"); !folder.isEmpty())
            (void)window->grab().save(folder + QStringLiteral("/node_open.png")); // a look only
    }
}
BENCHMARK(BM_NodeOpen)->Arg(50)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ClaimReportOpen(benchmark::State &state)
{
    brevane_theme::applyTheme();
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 minted = QDateTime::currentSecsSinceEpoch() - state.range(0) * kYear;
        bench::StandInProcess node(kPeers, {QStringLiteral("chain"), QString::number(minted)});
        QuietStore store(node.origin() + QStringLiteral("/rpc"));
        state.ResumeTiming();
        bench::warmUp();
        bench::ShownMainWindow window;
        const QVariantMap arguments{{QStringLiteral("wallet"), QVariant::fromValue(store.wallet)},
                                    {QStringLiteral("nftId"), QStringLiteral("7")}};
        auto *view = qobject_cast<NftClaimReportView *>(
            openRoute(state, window, QStringLiteral("/nft-claim-report"), arguments, 300));
        const bench::Stall lists = stallUntil([] {}, [&] { return view->state() == QLatin1String("lists"); });
        if (view->state() != QLatin1String("lists")) {
            state.SkipWithError("the report was not listed");
            break;
        }
        bench::recordStall(state, "lists", lists);
        auto *controller = ControllerRegistry::instance().findBuilt<NftClaimReportController>();
        const QString year = controller->totalList().first().year;
        bench::recordStall(state, "year", stallOf([&] { controller->selectYear(year); }, 100));
        if (const QString folder = qEnvironmentVariable("SCREEN_OPEN_RENDER"); !folder.isEmpty())
            (void)window->grab().save(folder + QStringLiteral("/claim_report_open.png")); // a look only
    }
}
BENCHMARK(BM_ClaimReportOpen)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
