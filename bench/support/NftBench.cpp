#include "support/NftBench.h"

#include <QCoreApplication>
#include <QVariantMap>

#include "app/routes/AppPages.h"
#include "app/routing/ControllerRegistry.h"
#include "app/routing/Navigator.h"
#include "core/common/Registry.h"
#include "core/settings/AppPaths.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/Storage.h"
#include "ui/theme/AppStyle.h"

namespace bench {

NftScreen::NftScreen(const ScriptedNftChain &chain, NftTimings timings) : m_chain(chain)
{
    app_paths::setRootForTests(m_dir.path());
    auto &settings = InstallSettings::instance();
    settings.resetToDefaults();
    settings.setValue(QStringLiteral("installationSecretKey"), QString(64, QLatin1Char('a')));
    settings.setValue(QStringLiteral("pinPassPhrase"), QStringLiteral("bench_pass_phrase_123456"));
    // Icons and the maker's host on a closed loopback port: nothing reaches out.
    for (const char *key : {"mainnetChainIcon", "polygonChainIcon", "makerWebHost"})
        settings.setValue(QString::fromLatin1(key), QStringLiteral("http://127.0.0.1:9"));
    settings.setValue(QStringLiteral("nftContractAddress"), kNftContract);
    settings.setValue(QStringLiteral("nftMarketplaceAddress"), kMarketContract);
    settings.setValue(QStringLiteral("nftStartBlock"), QStringLiteral("1"));
    (void)openStorage(); // the pending mints' key; a bench without it only forgets them
    m_db = std::make_unique<DBController>(constructDb());
    Registry::put<DBController>(m_db.get());
    m_api = std::make_unique<ApiService>();
    Registry::put<ApiService>(m_api.get()); // metadata and transfers of the detail panel
    (void)finish(
        m_db->addNewWallet(QStringLiteral("Bench"), kWallet, QStringLiteral("m"), QStringLiteral("k"), QStringLiteral("p")));
    NftController::setDefaultTimings(timings);
    brevane_theme::applyTheme();
    m_window = std::make_unique<MainWindow>(AppPages::routes());
    m_window->show();
    settleFor(50);
}

NftScreen::~NftScreen()
{
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NftController::setDefaultTimings({});
    Registry::remove<ApiService>();
    m_api.reset();
    Registry::remove<DBController>();
    m_db.reset();
    closeStorage();
    app_paths::setRootForTests(QString());
    InstallSettings::instance().resetToDefaults();
}

NftView *NftScreen::open()
{
    Chain own = finish(m_db->getAllChain()).first();
    own.primaryRPCUrl = m_chain.rpcUrl();
    own.primaryWSRPCUrl = m_chain.wsUrl();
    const Wallet wallet = finish(m_db->getAllWallets()).first();
    m_window->navigator()->push(QStringLiteral("/nft"), QVariantMap{{QStringLiteral("wallet"), QVariant::fromValue(wallet)},
                                                                    {QStringLiteral("chain"), QVariant::fromValue(own)}});
    return qobject_cast<NftView *>(m_window->navigator()->currentPage());
}

NftController *NftScreen::controller() const
{
    return ControllerRegistry::instance().findBuilt<NftController>();
}

} // namespace bench
