/*
 * Builds the fixed chain rows as ChainCompanion values and writes nothing itself. Names, tickers,
 * chain ids and the debug mark are constants here, while icon and endpoint values are looked up in
 * InstallSettings when a row is built. SchemaBuilder::createAll() inserts the main and test rows.
 */
#include "store/database/schema/SeedRows.h"

#include "core/settings/InstallSettings.h"

namespace {
// The four ...Key parameters are names of settings, not values: for "mainnetRpcUrl" the row gets
// what the settings hold under that name. Decimals, activation and the starting fiat value are the
// same for every row built here. No id is set.
ChainCompanion chainRow(const QString &name, const QString &ticker, const QString &chainId, const QString &iconKey,
                        const QString &explorerKey, const QString &rpcKey, const QString &wsKey, qint64 isDebug)
{
    const auto &settings = InstallSettings::instance();
    ChainCompanion c;
    c.chainName = name;
    c.chainTicker = ticker;
    c.chainId = chainId;
    c.chainIcon = settings.value(iconKey);
    c.chainCoinDecimal = QStringLiteral("18");
    c.blockExplorerUrl = std::optional<QString>(settings.value(explorerKey));
    c.primaryRPCUrl = settings.value(rpcKey);
    c.primaryWSRPCUrl = settings.value(wsKey);
    c.isActivate = std::optional<qint64>(1);
    c.fiatValue = QStringLiteral("0");
    c.isDebug = std::optional<qint64>(isDebug);
    return c;
}
} // namespace

namespace seed_rows {

ChainCompanion mainnet()
{
    return chainRow(QStringLiteral("Mainnet"), QStringLiteral("BRV"), QStringLiteral("9898"),
                    QStringLiteral("mainnetChainIcon"), QStringLiteral("mainnetExplorerUrl"),
                    QStringLiteral("mainnetRpcUrl"), QStringLiteral("mainnetWsRpcUrl"), 0);
}

// The only row that passes 1 for isDebug. Its icon key is shared, but its explorer and both RPC
// keys are its own.
ChainCompanion testnet()
{
    // The test network shows the main network's logo.
    return chainRow(QStringLiteral("Testnet"), QStringLiteral("BRV"), QStringLiteral("98098"),
                    QStringLiteral("mainnetChainIcon"), QStringLiteral("testnetExplorerUrl"),
                    QStringLiteral("testnetRpcUrl"), QStringLiteral("testnetWsRpcUrl"), 1);
}

ChainCompanion polygon()
{
    return chainRow(QStringLiteral("Polygon"), QStringLiteral("MATIC"), QStringLiteral("137"),
                    QStringLiteral("polygonChainIcon"), QStringLiteral("polygonExplorerUrl"),
                    QStringLiteral("polygonRpcUrl"), QStringLiteral("polygonWsRpcUrl"), 0);
}

} // namespace seed_rows
