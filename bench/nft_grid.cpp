// The NFT screen's Owned grid with 1,000 and 10,000 NFTs on a scripted chain
// (support/ScriptedNftChain), on a real store and the shown main window
// (offscreen):
//  - "open_stall_ms" / "open_busy_ms": building and first drawing the screen
//    (the push of "/nft" and 100 ms after it), which costs the same for any
//    list;
//  - "show_ms": from the push until the grid holds every tile and the list's
//    checks are done; "show_stall_ms" / "show_busy_ms": the UI thread's
//    longest stall and busy stretch after the opening (bench/home_list.cpp
//    says how stall and busy differ);
//  - "live_stall_ms" / "live_busy_ms": one live Transfer of a new token,
//    until its tile is in the grid;
//  - "refresh_ms", "refresh_stall_ms" / "refresh_busy_ms": the 20 s refresh
//    (the three lists loaded again: the whole history replayed and every
//    token checked again, nothing changing);
//  - "rss_mb": the resident memory with the grid shown.
// Goal: no stall over 16 ms once the screen is built. Run one size per
// process (--benchmark_filter='NftGrid/10000/'); with NFT_GRID_RENDER set to
// a folder the window is saved there as nft_grid_<tiles>.png.
#include <benchmark/benchmark.h>

#include "app/modules/nft/NftGrid.h"
#include "support/NftBench.h"

namespace {

void BM_NftGrid(benchmark::State &state)
{
    const int tiles = int(state.range(0));
    const QString zero = QStringLiteral("0x") + QString(40, QLatin1Char('0'));
    QJsonArray logs;
    for (int id = 1; id <= tiles; ++id)
        logs.append(bench::ScriptedNftChain::transferLog(bench::kNftContract, zero, bench::kWallet, id));
    for (auto _ : state) {
        state.PauseTiming();
        bench::ScriptedNftChain chain({bench::kWallet, bench::kNftContract, bench::kMarketContract, logs});
        bench::NftScreen screen(chain);
        state.ResumeTiming();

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
        state.counters["show_ms"] = double(clock.nsecsElapsed()) / 1e6;
        bench::settleFor(200); // the pictures in sight
        bench::recordStall(state, "show", beat);
        bench::recordShown(state, screen.window(), "NFT_GRID_RENDER", QStringLiteral("nft_grid_%1").arg(tiles));

        beat.start();
        chain.pushTransfer(tiles + 1);
        if (!bench::spinUntil([&] { return shows(tiles + 1); }, 60000)) {
            state.SkipWithError("the live event was not shown");
            break;
        }
        bench::settleFor(50);
        bench::recordStall(state, "live", beat);

        // The refresh tick's work: the three lists loaded again.
        const int requests = chain.historyRequests();
        beat.start();
        clock.restart();
        screen.controller()->handleGetOwnedNFT();
        screen.controller()->handleGetSellNFT();
        screen.controller()->handleGetStoreNFT();
        const bool replaying = bench::spinUntil(
            [&] { return chain.historyRequests() >= requests + 3 && screen.controller()->isLoading(NftController::Owned); },
            600000);
        if (!replaying || !bench::spinUntil([&] { return shows(tiles + 1); }, 1800000)) {
            state.SkipWithError("the refresh did not end");
            break;
        }
        state.counters["refresh_ms"] = double(clock.nsecsElapsed()) / 1e6;
        bench::settleFor(50);
        bench::recordStall(state, "refresh", beat);
    }
}
BENCHMARK(BM_NftGrid)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
