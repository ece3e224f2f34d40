/*
 * Prepares a store, settings and a main window for the NFT screen, then opens that screen against
 * the scripted node. The constructor stops at the settings page; open() pushes the NFT page, and
 * controller() looks up the controller once it is built.
 */
#include "support/NftBench.h"

#include <QVariantMap>

#include "app/routing/ControllerRegistry.h"
#include "app/routing/Navigator.h"
#include "ui/theme/AppStyle.h"

namespace bench {

NftScreen::NftScreen(const NftNodeProcess &node, NftTimings timings)
    : m_node(node), m_store([](InstallSettings &settings) {
          settings.setValue(QStringLiteral("makerWebHost"), kNowhere);
          settings.setValue(QStringLiteral("nftContractAddress"), kNftContract);
          settings.setValue(QStringLiteral("nftMarketplaceAddress"), kMarketContract);
          settings.setValue(QStringLiteral("nftStartBlock"), QStringLiteral("1"));
      })
{
    (void)m_store.addWallet();
    // Set before any page is opened, so a controller built later starts with these timings.
    NftController::setDefaultTimings(timings);
    brevane_theme::applyTheme();
    warmUp();
    m_window.emplace();
    // A screen to go back to, as the home screen is in the app.
    window().navigator()->push(QStringLiteral("/setting"));
    settleFor(100);
}

NftScreen::~NftScreen()
{
    // The window goes before the default timings are put back, and before the store, which as a
    // member outlives this body.
    m_window.reset();
    NftController::setDefaultTimings({});
}

NftView *NftScreen::open()
{
    // Only this local copy gets the scripted node's addresses; nothing is written back to the
    // store.
    Chain own = finish(m_store.db().getAllChain()).first();
    own.primaryRPCUrl = m_node.rpcUrl();
    own.primaryWSRPCUrl = m_node.wsUrl();
    const Wallet wallet = finish(m_store.db().getAllWallets()).first();
    window().navigator()->push(QStringLiteral("/nft"), QVariantMap{{QStringLiteral("wallet"), QVariant::fromValue(wallet)},
                                                                   {QStringLiteral("chain"), QVariant::fromValue(own)}});
    // Null when the current page is not an NftView.
    return qobject_cast<NftView *>(window().navigator()->currentPage());
}

NftController *NftScreen::controller() const
{
    return ControllerRegistry::instance().findBuilt<NftController>();
}

} // namespace bench
