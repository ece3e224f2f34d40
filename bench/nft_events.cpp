// The NFT screen replaying an event history on a scripted chain in a process
// of its own (support/NftNodeProcess), on a real store and the shown main
// window (offscreen):
//  - "settle_ms": from the push of "/nft" until the Owned list holds its
//    tokens and none of its events waits to be checked;
//  - "stall_ms": the UI thread's longest stall meanwhile, "busy_ms" its
//    longest busy stretch (bench/home_list.cpp says how they differ); both
//    count the JSON-RPC client's reading of the history answer;
//  - "replay_stall_ms" / "replay_busy_ms": the same from the history's
//    arrival (the list loading) until settled: the screen's own work;
//  - "rss_mb": the resident memory once settled, "rss_growth_mb" its growth
//    from before the push.
// Histories: 3,000 events, each a token the wallet received (an owner and a
// URI read each); 100,000 events, a flood: 1,000 tokens received, 10,000
// Transfers to the wallet of ids never minted (a failed owner read each) and
// 89,000 logs under the Transfer signature that are no NFT Transfer.
// Run one size per process (--benchmark_filter='NftHistory/100000/').
// NftBigLog: the same figures for a history of 100 tokens received with one
// more Transfer-shaped log among them whose data is 1 MiB or 30 MiB of text
// (a token's Transfer keeps all its inputs in the topics).
#include <benchmark/benchmark.h>

#include "support/NftBench.h"

namespace {

constexpr qint64 kForeignFrom = 10000000;

QJsonArray history(int events, int *received)
{
    const QString zero = QStringLiteral("0x") + QString(40, QLatin1Char('0'));
    QJsonArray logs;
    *received = 0;
    for (int i = 0; i < events; ++i) {
        if (events <= 3000 || i % 100 == 0)
            logs.append(bench::ScriptedNftChain::transferLog(bench::kNftContract, zero, bench::kWallet, ++*received));
        else if (i % 10 == 1)
            logs.append(bench::ScriptedNftChain::transferLog(bench::kNftContract, zero, bench::kWallet, kForeignFrom + i));
        else
            logs.append(bench::ScriptedNftChain::notATransferLog(bench::kNftContract, bench::kWallet, i));
    }
    return logs;
}

// Opens the screen on `logs` and records the figures once `received` tokens
// are listed and checked.
void replayHistory(benchmark::State &state, const bench::ScriptedNftChain::Script &script, int received)
{
    for (auto _ : state) {
        state.PauseTiming();
        bench::NftNodeProcess node(script);
        bench::NftScreen screen(node);
        const double before = bench::residentMb();
        state.ResumeTiming();

        bench::Heartbeat beat;
        beat.start();
        QElapsedTimer clock;
        clock.start();
        NftView *view = screen.open();
        bench::Heartbeat replay;
        const bool arrived = bench::spinUntil(
            [&] {
                NftController *nft = screen.controller();
                return nft && (nft->isLoading(NftController::Owned) || nft->list(NftController::Owned).size() == received);
            },
            600000);
        replay.start();
        const bool settled = arrived
                             && bench::spinUntil(
                                 [&] {
                                     NftController *nft = screen.controller();
                                     return view && nft && nft->list(NftController::Owned).size() == received
                                            && !nft->isLoading(NftController::Owned);
                                 },
                                 1800000);
        if (!settled) {
            state.SkipWithError("the list did not settle");
            break;
        }
        state.counters["settle_ms"] = double(clock.nsecsElapsed()) / 1e6;
        bench::settleFor(50);
        state.counters["stall_ms"] = beat.stop();
        state.counters["busy_ms"] = beat.longestBusyMs();
        bench::recordStall(state, "replay", replay);
        state.counters["rss_mb"] = bench::residentMb();
        state.counters["rss_growth_mb"] = bench::residentMb() - before;
    }
}

void BM_NftHistory(benchmark::State &state)
{
    int received = 0;
    const QJsonArray logs = history(int(state.range(0)), &received);
    replayHistory(state, {bench::kWallet, bench::kNftContract, bench::kMarketContract, logs, kForeignFrom}, received);
}
BENCHMARK(BM_NftHistory)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NftBigLog(benchmark::State &state)
{
    const QString zero = QStringLiteral("0x") + QString(40, QLatin1Char('0'));
    constexpr int kTokens = 100;
    QJsonArray logs;
    for (int id = 1; id <= kTokens; ++id) {
        logs.append(bench::ScriptedNftChain::transferLog(bench::kNftContract, zero, bench::kWallet, id));
        if (id == kTokens / 2) {
            QJsonObject big = bench::ScriptedNftChain::transferLog(bench::kNftContract, zero, bench::kWallet, 1);
            big.insert(QStringLiteral("data"), QStringLiteral("0x") + QString(state.range(0), QLatin1Char('0')));
            logs.append(big);
        }
    }
    replayHistory(state, {bench::kWallet, bench::kNftContract, bench::kMarketContract, logs}, kTokens);
}
BENCHMARK(BM_NftBigLog)->Arg(1024 * 1024)->Arg(30 * 1024 * 1024)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

namespace {

// Selecting an NFT whose metadata document is `bytes` long (a name of that
// many characters): "stall_ms" / "busy_ms" from the tap until the panel shows
// the metadata, or for 3 s when it is above the cap and never shows.
void BM_NftMetadata(benchmark::State &state)
{
    const qint64 bytes = state.range(0);
    const QString zero = QStringLiteral("0x") + QString(40, QLatin1Char('0'));
    const QByteArray body = QByteArrayLiteral("{\"name\":\"") + QByteArray(bytes, 'n') + QByteArrayLiteral("\"}");
    bench::ScriptedNftChain::Script script{
        bench::kWallet, bench::kNftContract, bench::kMarketContract,
        QJsonArray{bench::ScriptedNftChain::transferLog(bench::kNftContract, zero, bench::kWallet, 1)}};
    script.metadataFrom = 1;
    script.metadata = body;
    for (auto _ : state) {
        state.PauseTiming();
        bench::NftNodeProcess node(script);
        bench::NftScreen screen(node);
        NftView *view = screen.open();
        if (!view || !bench::spinUntil([&] { return screen.controller()->list(NftController::Owned).size() == 1; }, 60000)) {
            state.SkipWithError("the NFT was not listed");
            break;
        }
        bench::settleFor(200);
        const double before = bench::residentMb();
        state.ResumeTiming();

        bench::Heartbeat beat;
        beat.start();
        screen.controller()->selectNft(NftController::Owned, QStringLiteral("1"));
        const bool shown = bench::spinUntil([&] { return screen.controller()->nftMetadata().has_value(); }, 3000);
        bench::settleFor(50);
        state.counters["shown"] = shown ? 1 : 0;
        state.counters["stall_ms"] = beat.stop();
        state.counters["busy_ms"] = beat.longestBusyMs();
        state.counters["rss_growth_mb"] = bench::residentMb() - before;
    }
}
BENCHMARK(BM_NftMetadata)->Arg(900 * 1000)->Arg(30 * 1024 * 1024)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
