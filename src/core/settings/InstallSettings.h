#pragma once
#include <QJsonObject>
#include <QString>

// Settings of the installation: endpoint origins, the seeded chain rows'
// addresses, contract addresses, the explorer API key, the PIN pass phrase and
// the installation secret key. They live in one owner-only JSON file outside
// the data folder; keys the file lacks come from the shipped defaults
// (":/config/installation.default.json"). The two secrets are never shipped:
// the first start creates random ones and writes them to the file.
class InstallSettings
{
public:
    static InstallSettings &instance();

    // Reads the settings file (creating it when missing), fills absent keys
    // from the defaults, generates absent secrets and writes the file back.
    // Returns an error text, or "" on success.
    QString load();

    QString value(const QString &key) const;
    void setValue(const QString &key, const QString &value); // memory only (tests)
    void resetToDefaults();                                  // memory only (tests)

    // Origins (scheme and host) of outside services.
    QString explorerOrigin() const { return value(QStringLiteral("explorerOrigin")); }
    QString polygonExplorerApiOrigin() const { return value(QStringLiteral("polygonExplorerApiOrigin")); }
    QString polygonExplorerApiKey() const { return value(QStringLiteral("polygonExplorerApiKey")); }
    QString makerApiOrigin() const { return value(QStringLiteral("makerApiOrigin")); }
    QString tokenServerOrigin() const { return value(QStringLiteral("tokenServerOrigin")); }
    QString priceApiOrigin() const { return value(QStringLiteral("priceApiOrigin")); }
    QString ipInfoOrigin() const { return value(QStringLiteral("ipInfoOrigin")); }
    QString makerWebHost() const { return value(QStringLiteral("makerWebHost")); }

    // Contract addresses.
    QString wrappedCoinContract() const { return value(QStringLiteral("wrappedCoinContract")); }
    QString routerContract() const { return value(QStringLiteral("routerContract")); }
    QString nftContractAddress() const { return value(QStringLiteral("nftContractAddress")); }

    // Highest gas price, in gwei (decimal text), that a cancel or speed-up
    // may pay: the price follows the node's answers, which the wallet cannot
    // check.
    QString maxReplacementGasPriceGwei() const { return value(QStringLiteral("maxReplacementGasPriceGwei")); }

    // Secrets.
    QString installationSecretKey() const { return value(QStringLiteral("installationSecretKey")); }
    QString pinPassPhrase() const { return value(QStringLiteral("pinPassPhrase")); }

    static QStringList generatedSecretKeys();

private:
    InstallSettings();
    QJsonObject m_values;
};
