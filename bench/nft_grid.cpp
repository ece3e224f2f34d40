// The NFT screen's Owned grid with 1,000, 10,000 and 50,000 NFTs on a
// scripted chain in a process of its own (support/NftNodeProcess: the screen
// reaches it through its JSON-RPC client over HTTP and its socket, as it
// reaches a node), on a real store and the shown main window (offscreen):
//  - "open_stall_ms" / "open_busy_ms": building and first drawing the screen
//    (the push of "/nft" and 100 ms after it), which costs the same for any
//    list;
//  - "fill_ms": from the push until the grid holds every tile and the list's
//    checks are done; "fill_stall_ms" / "fill_busy_ms": the UI thread's
//    longest stall and busy stretch after the opening (bench/home_list.cpp
//    says how stall and busy differ); "fill_calls" / "fill_exchanges": the
//    node's JSON-RPC calls (each of a batch counted) and HTTP requests;
//  - "live_stall_ms" / "live_busy_ms": one live Transfer of a new token,
//    until its tile is in the grid;
//  - the 20 s refresh (the three lists loaded again: the whole history
//    replayed and every token checked again, nothing changing), kReloads
//    times under the heartbeat: "refresh_ms" (the longest),
//    "refresh_stall_ms" / "refresh_busy_ms" (the worst of them),
//    "refresh_<n>_stall_ms" each one's stall and "rss_reload_<n>_mb", the
//    resident memory after each; then once more
//    without the heartbeat ticking, "refresh_cpu_ms", the UI thread's CPU
//    time over it, with "refresh_calls" / "refresh_exchanges" its node calls
//    (with NFT_GRID_CPU_REFRESHES=n, n times: each "refresh_cpu_<i>_ms",
//    and their median as "refresh_cpu_ms");
//  - "rss_mb": the resident memory with the grid shown after the fill;
//  - "leave_stall_ms" / "leave_busy_ms": the screen left (back to the
//    screen before it) and 200 ms after, its lists let go.
// Goals: no stall over 50 ms, and a refresh at 10,000 NFTs under 100 ms of
// UI-thread CPU. Run one size per process (--benchmark_filter='NftGrid/10000/');
// with NFT_GRID_RENDER set to a folder the window is saved there as
// nft_grid_<tiles>.png.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "app/modules/nft/NftGrid.h"
#include "support/NftBench.h"

namespace {

constexpr int kReloads = 6;

// The refreshes measured without the heartbeat: NFT_GRID_CPU_REFRESHES, 1
// unless set. A single one moves by half on a shared machine.
int cpuRefreshes()
{
    return std::max(1, qEnvironmentVariableIntValue("NFT_GRID_CPU_REFRESHES"));
}

void recordCalls(benchmark::State &state, const std::string &name, const bench::ScriptedNftChain::Counts &before,
                 const bench::ScriptedNftChain::Counts &after)
{
    state.counters[name + "_calls"] = after.calls - before.calls;
    state.counters[name + "_exchanges"] = after.exchanges - before.exchanges;
}

void BM_NftGrid(benchmark::State &state)
{
    const int tiles = int(state.range(0));
    const QString zero = QStringLiteral("0x") + QString(40, QLatin1Char('0'));
    QJsonArray logs;
    for (int id = 1; id <= tiles; ++id)
        logs.append(bench::ScriptedNftChain::transferLog(bench::kNftContract, zero, bench::kWallet, id));
    for (auto _ : state) {
        state.PauseTiming();
        bench::NftNodeProcess node({bench::kWallet, bench::kNftContract, bench::kMarketContract, logs});
        bench::NftScreen screen(node);
        state.ResumeTiming();

        bench::ScriptedNftChain::Counts counts = node.counts();
        bench::Heartbeat beat;
        beat.start();
        QElapsedTimer clock;
        clock.start();
        NftView *view = screen.open();
        bench::settleFor(100);
        bench::recordStall(state, "open", beat);
        beat.start();
        const auto shows = [&](int count) {
            NftController *nft = screen.controller();
            return view && nft && view->grid(1)->tiles().rowCount() == count && !nft->isLoading(NftController::Owned);
        };
        if (!bench::spinUntil([&] { return shows(tiles); }, 1800000)) {
            state.SkipWithError("the grid was not shown");
            break;
        }
        state.counters["fill_ms"] = double(clock.nsecsElapsed()) / 1e6;
        bench::settleFor(200); // the pictures in sight
        bench::recordStall(state, "fill", beat);
        bench::ScriptedNftChain::Counts now = node.counts();
        recordCalls(state, "fill", counts, now);
        bench::recordShown(state, screen.window(), "NFT_GRID_RENDER", QStringLiteral("nft_grid_%1").arg(tiles));

        beat.start();
        node.pushTransfer(tiles + 1);
        if (!bench::spinUntil([&] { return shows(tiles + 1); }, 60000)) {
            state.SkipWithError("the live event was not shown");
            break;
        }
        bench::settleFor(50);
        bench::recordStall(state, "live", beat);

        // The refresh tick's work: the three lists loaded again, until the
        // Owned list has checked every event again.
        const auto refresh = [&] {
            NftController *nft = screen.controller();
            nft->handleGetOwnedNFT();
            nft->handleGetSellNFT();
            nft->handleGetStoreNFT();
            return bench::waitUntil([&] { return nft->isLoading(NftController::Owned); }, 600000)
                   && bench::waitUntil([&] { return shows(tiles + 1); }, 1800000);
        };
        bench::Stall reloads;
        double longest = 0;
        bool refreshed = true;
        for (int reload = 1; reload <= kReloads && refreshed; ++reload) {
            beat.start();
            clock.restart();
            refreshed = refresh();
            longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
            bench::settleFor(50);
            const bench::Stall one{beat.stop(), beat.longestBusyMs()};
            state.counters["refresh_" + std::to_string(reload) + "_stall_ms"] = one.wallMs;
            reloads.worst(one);
            bench::settleFor(200); // what was let go on the work pool is gone
            state.counters["rss_reload_" + std::to_string(reload) + "_mb"] = bench::residentMb();
        }
        if (!refreshed) {
            state.SkipWithError("a refresh did not end");
            break;
        }
        state.counters["refresh_ms"] = longest;
        bench::recordStall(state, "refresh", reloads);

        QList<double> cpuMs;
        for (int i = 0; i < cpuRefreshes() && refreshed; ++i) {
            counts = node.counts();
            const qint64 cpu = bench::threadCpuNs();
            refreshed = refresh();
            cpuMs.append(double(bench::threadCpuNs() - cpu) / 1e6);
            if (cpuRefreshes() > 1)
                state.counters["refresh_cpu_" + std::to_string(i + 1) + "_ms"] = cpuMs.constLast();
        }
        if (!refreshed) {
            state.SkipWithError("the last refresh did not end");
            break;
        }
        std::sort(cpuMs.begin(), cpuMs.end());
        state.counters["refresh_cpu_ms"] = cpuMs.at(cpuMs.size() / 2);
        recordCalls(state, "refresh", counts, node.counts());

        beat.start();
        screen.window().navigator()->back();
        bench::settleFor(200);
        bench::recordStall(state, "leave", beat);
        if (screen.controller()) {
            state.SkipWithError("the screen was not left");
            break;
        }
    }
}
BENCHMARK(BM_NftGrid)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
