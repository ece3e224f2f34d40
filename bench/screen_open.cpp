// Screen openings on a real store and the shown main window (offscreen),
// their peers (a chain node, the token server, the node service) each in a
// process of its own (screen_peers_standin, support/StandInProcess), reached
// through the screens' real HTTP clients. Run on one core (taskset -c 7),
// with BENCH_STANDIN_CPUS naming other cores for the peers; docs/benchmarks.md
// says how the figures there were taken.
// The UI thread's longest stall ("*_stall_ms") and busy stretch ("*_busy_ms",
// see bench/home_list.cpp) while:
//  - ConvertOpen: "open": "/convert" pushed and 500 ms after (its frames and
//    the tabs' first loads); "bridge_tab" / "stake_tab": each of the other
//    two tabs shown for the first time, and 300 ms after;
//  - NodeOpen/<wallets>: "open": "/node" pushed, signed in with 50 or
//    16,000 node wallets, until they are listed and 50 ms after;
//  - NodeOpenWithStoredJunk: damaged stores at a start, in one run: "clean"
//    (no pending top-up), "hash" (a stored top-up entry whose hash is 10 MB)
//    and "url" (one whose node address is 10 MB), three of each in turn, the
//    worst of each: "<store>_open": "/node" pushed with the entry still
//    stored, until its 50 node wallets are listed and the screen has loaded
//    (its refer code written to the store) and 50 ms after; "<store>_start":
//    what a start takes up of the last run (earlier_run::resume: it reads the
//    remembered lists and drops the entry) and 50 ms after; "<store>_read":
//    the read of the list an opening of the buy dialog makes then;
//    "<store>_over_ms" / "<store>_ratio": the worst open stall against the
//    clean store's;
//  - ClaimReportOpen/<years>: "open": "/nft-claim-report" pushed and 300 ms
//    after; "lists": the first lists drawn once the months are read (an NFT
//    minted 10 or 50 years ago: that many year cards, twelve months), and
//    100 ms after; "year": another year chosen.
// "open_build_ms" is the push alone (the screen's construction). Before it
// the process has drawn a picture and text, as the app has (bench::warmUp).
// With SCREEN_OPEN_COLLECT_START=<store> ("clean", "hash" or "url"), run under
// callgrind with collection off, the program turns it on around that store's
// counted start steps alone, until each one's task has ended
// (CALLGRIND_TOGGLE_COLLECT):
//   SCREEN_OPEN_COLLECT_START=hash valgrind --tool=callgrind --separate-threads=yes \
//     --collect-atstart=no build/bench/bench_screen_open --benchmark_filter=NodeOpenWithStoredJunk
// and the UI thread's (thread 1's) total is what its three starts cost.
#include <QDateTime>
#include <QTabBar>
#include <benchmark/benchmark.h>

#include "app/modules/nft_claim_report/NftClaimReportController.h"
#include "app/modules/nft_claim_report/NftClaimReportView.h"
#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeView.h"
#include "app/modules/node/keys/PendingTopUps.h"
#include "app/modules/node/wallets/NodeListView.h"
#include "app/routing/ControllerRegistry.h"
#include "app/routing/Navigator.h"
#include "app/startup/EarlierRun.h"
#include "core/storage/Storage.h"
#include "support/ClaimChain.h"
#include "support/NodeBench.h"
#include "support/ScreenBench.h"
#include "support/StandInProcess.h"
#include "ui/theme/AppStyle.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

using bench::stallOf;
using bench::stallUntil;

const QString kPeers = QStringLiteral("screen_peers_standin");
// The node service's first node wallet, which a damaged top-up entry names.
const QString kJunkNodeWallet = QStringLiteral("0x0000000000000000000000000000000000000001");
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

// A pending top-up entry as a damaged or edited store may hold it, with
// `field` 10 MB long; nothing for the clean store.
QJsonValue storedTopUps(const QString &field)
{
    if (field.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    const QString huge(10 * 1024 * 1024, u'a');
    QJsonObject entry{{"nodeAddress", kJunkNodeWallet},
                      {"hash", QStringLiteral("0x") + QString(64, u'7')},
                      {"rpcUrl", QStringLiteral("http://127.0.0.1:9/rpc")},
                      {"from", QStringLiteral("0x") + QString(40, u'5')},
                      {"nonce", "0"}};
    entry.insert(field, field == QLatin1String("hash") ? QStringLiteral("0x") + huge : entry.value(field).toString() + huge);
    return QJsonArray{entry};
}

void BM_NodeOpenWithStoredJunk(benchmark::State &state)
{
    constexpr int kWallets = 50;
    constexpr int kRounds = 3;
    brevane_theme::applyTheme();
    const QList<std::pair<QString, QString>> stores = {{"clean", {}}, {"hash", "hash"}, {"url", "rpcUrl"}};
    for (auto _ : state) {
        state.PauseTiming();
        bench::StandInProcess peers(kPeers, {QStringLiteral("node"), QString::number(kWallets)});
        state.ResumeTiming();
        bench::warmUp();
        QHash<QString, bench::Stall> worst;
        bool listed = true;
        // One opening first, not counted: what the first screen of a process
        // pays once is charged to no store. Then each store in turn, each
        // round beginning with another.
        for (int round = -1; round < kRounds && listed; ++round)
            for (int i = 0; i < stores.size() && listed; ++i) {
                const auto &[name, field] = stores.at(round < 0 ? 0 : (round + i) % stores.size());
                const bool counted = round >= 0;
                bench::NodeStore store(peers.origin());
                if (const QJsonValue junk = storedTopUps(field); !junk.isUndefined()) {
                    storage().write(node_keys::pending_top_ups::kKey, junk);
                    (void)bench::finish(storage().flush()); // in the file, as a damaged store at a start
                }
                bench::ShownMainWindow window;
                NodeView *view = nullptr;
                const bench::Stall open = stallUntil(
                    [&] {
                        window->navigator()->push(QStringLiteral("/node"));
                        view = qobject_cast<NodeView *>(window->navigator()->currentPage());
                    },
                    [&] {
                        return view && view->listPane()->rows().rowCount() == kWallets && !view->controller()->isLoading();
                    });
                listed = view && view->listPane()->rows().rowCount() == kWallets;
                const bool collected = counted && qEnvironmentVariable("SCREEN_OPEN_COLLECT_START") == name;
                const bench::Stall start = stallOf(
                    [collected] {
                        if (collected)
                            CALLGRIND_TOGGLE_COLLECT;
                        bench::finish(earlier_run::resume());
                        if (collected)
                            CALLGRIND_TOGGLE_COLLECT;
                    },
                    50);
                const bench::Stall read = stallOf([] { (void)node_keys::PendingTopUps::of(kJunkNodeWallet); }, 50);
                if (!counted)
                    break;
                worst[name + QStringLiteral("_open")].worst(open);
                worst[name + QStringLiteral("_start")].worst(start);
                worst[name + QStringLiteral("_read")].worst(read);
            }
        if (!listed) {
            state.SkipWithError("the list was not shown");
            break;
        }
        const double clean = worst.value(QStringLiteral("clean_open")).wallMs;
        for (const auto &[name, field] : stores) {
            for (const char *step : {"_open", "_start", "_read"})
                bench::recordStall(state, name.toStdString() + step, worst.value(name + QLatin1String(step)));
            if (field.isEmpty())
                continue;
            const double open = worst.value(name + QStringLiteral("_open")).wallMs;
            state.counters[name.toStdString() + "_over_ms"] = open - clean;
            state.counters[name.toStdString() + "_ratio"] = clean > 0 ? open / clean : 0;
        }
    }
}
BENCHMARK(BM_NodeOpenWithStoredJunk)->Unit(benchmark::kMillisecond)->Iterations(1);

// The start step alone, no screen open beside it: each iteration a store
// holding the damaged entry ("hash", "url") or none ("clean"), written and
// flushed outside the measure, then earlier_run::resume() until its task has
// ended ("start_stall_ms" / "start_busy_ms", the worst iteration). Under
// callgrind with collection off, the program collects that task alone
// (CALLGRIND_TOGGLE_COLLECT): the UI thread's total over kStartRounds is what
// the start steps cost it, without the work of a screen that runs meanwhile.
constexpr int kStartRounds = 5;

void BM_StartWithStoredJunk(benchmark::State &state, const char *field)
{
    brevane_theme::applyTheme();
    bench::Stall worst;
    for (auto _ : state) {
        state.PauseTiming();
        bench::NodeStore store(bench::kNowhere);
        if (const QJsonValue junk = storedTopUps(QString::fromLatin1(field)); !junk.isUndefined()) {
            storage().write(node_keys::pending_top_ups::kKey, junk);
            (void)bench::finish(storage().flush());
        }
        state.ResumeTiming();
        worst.worst(stallOf(
            [] {
                CALLGRIND_TOGGLE_COLLECT;
                bench::finish(earlier_run::resume());
                CALLGRIND_TOGGLE_COLLECT;
            },
            0));
        state.PauseTiming();
        bench::settleFor(50); // what the step left runs out before its store goes
        state.ResumeTiming();
    }
    bench::recordStall(state, "start", worst);
}
BENCHMARK_CAPTURE(BM_StartWithStoredJunk, clean, "")->Unit(benchmark::kMillisecond)->Iterations(kStartRounds);
BENCHMARK_CAPTURE(BM_StartWithStoredJunk, hash, "hash")->Unit(benchmark::kMillisecond)->Iterations(kStartRounds);
BENCHMARK_CAPTURE(BM_StartWithStoredJunk, url, "rpcUrl")->Unit(benchmark::kMillisecond)->Iterations(kStartRounds);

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
