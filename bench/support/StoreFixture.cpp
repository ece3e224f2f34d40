/*
 * Points the process-wide data root, settings and registry at one fixture's data, so two fixtures
 * must not be alive at once. The constructor works from folder to settings to stores to registered
 * objects, and the destructor walks back, dropping each registry entry before the object it points
 * to.
 */
#include "support/StoreFixture.h"

#include "core/common/Registry.h"
#include "core/settings/AppPaths.h"
#include "core/storage/Storage.h"
#include "support/StoreBench.h"

namespace bench {

StoreFixture::StoreFixture(const Configure &configure)
{
    app_paths::setRootForTests(m_dir.path());
    auto &settings = InstallSettings::instance();
    // Comes before the values below, which a later reset would drop.
    settings.resetToDefaults();
    settings.setValue(QStringLiteral("installationSecretKey"), QString(64, QLatin1Char('a')));
    settings.setValue(QStringLiteral("pinPassPhrase"), QStringLiteral("bench_pass_phrase_123456"));
    for (const char *key : {"mainnetChainIcon", "polygonChainIcon"})
        settings.setValue(QString::fromLatin1(key), kNowhere);
    if (configure)
        configure(settings);
    (void)openStorage(); // a bench without the key-value store only forgets what it keeps there
    m_db = std::make_unique<DBController>(constructDb());
    Registry::put<DBController>(m_db.get());
    m_api = std::make_unique<ApiService>();
    Registry::put<ApiService>(m_api.get());
}

StoreFixture::~StoreFixture()
{
    Registry::remove<ApiService>();
    m_api.reset();
    Registry::remove<DBController>();
    m_db.reset();
    // Runs while the data root still names the scratch folder.
    closeStorage();
    app_paths::setRootForTests(QString());
    InstallSettings::instance().resetToDefaults();
}

Wallet StoreFixture::addWallet() const
{
    const qint64 id = finish(
        m_db->addNewWallet(QStringLiteral("Bench"), kWallet, QStringLiteral("m"), QStringLiteral("k"), QStringLiteral("p")));
    for (const Wallet &wallet : finish(m_db->getAllWallets()))
        if (wallet.id == id)
            return wallet;
    // A default Wallet when no stored row has the new id.
    return {};
}

} // namespace bench
