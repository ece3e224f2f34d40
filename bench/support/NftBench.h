#pragma once
// The NFT screen on a scripted chain in a process of its own
// (NftNodeProcess): a fresh data folder and store with one wallet (kWallet),
// the installation's NFT settings pointing at that chain, the main window
// shown (offscreen), and "/nft" opened for the wallet on the own chain row
// with its nodes the scripted ones, over the settings screen.
#include <optional>

#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftView.h"
#include "support/NftNodeProcess.h"
#include "support/ScreenBench.h"
#include "support/StoreFixture.h"

namespace bench {

inline const QString kNftContract = QStringLiteral("0x2222222222222222222222222222222222222222");
inline const QString kMarketContract = QStringLiteral("0x3333333333333333333333333333333333333333");

class NftScreen
{
public:
    // The controller's timers leave the measured steps alone: the lists and
    // price reload only when a benchmark asks.
    static constexpr NftTimings kQuiet{std::chrono::minutes(10), std::chrono::minutes(10), std::chrono::seconds(5)};

    explicit NftScreen(const NftNodeProcess &node, NftTimings timings = kQuiet);
    ~NftScreen();

    // Pushes "/nft" over "/setting" (the screen it goes back to); its view.
    NftView *open();
    NftController *controller() const;
    MainWindow &window() const { return **m_window; }

private:
    const NftNodeProcess &m_node;
    StoreFixture m_store;
    std::optional<ShownMainWindow> m_window;
};

} // namespace bench
