#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

// Settings of the installation: endpoint origins, the seeded chain rows'
// addresses, contract addresses, the explorer API key, the PIN pass phrase and
// the installation secret key. They live in one owner-only JSON file outside
// the data folder, with a backup copy beside it; keys the file lacks come from
// the shipped defaults (":/config/installation.default.json"). The two
// secrets are never shipped: the first start creates random ones and writes
// them to the file, and no later start makes new ones while data encrypted
// with the old ones exists.
class InstallSettings
{
public:
    static InstallSettings &instance();

    // What the data folder holds that the secrets unlock (descriptions for
    // the user); empty when nothing.
    using EncryptedDataProbe = std::function<QStringList(const QString &dataFolder)>;

    enum class LoadStatus {
        Loaded,      // the settings are in memory, the file and its backup on disk
        SecretsLost, // no secrets to be had, yet encrypted data exists: nothing written
        Failed,      // the file or its backup cannot be read or written
    };
    struct LoadOutcome
    {
        LoadStatus status = LoadStatus::Failed;
        QString error; // for the user; "" when Loaded
    };

    // Reads the settings file, taking its backup copy when the file is
    // damaged, emptied, missing or without the secrets (and the backup holds
    // them); fills absent keys from the defaults. When
    // the secrets are still absent, generates them, unless `encryptedData`
    // finds data they would orphan (then SecretsLost, naming the file and
    // what to restore). Writes the file and an identical backup beside it
    // (both 0600, atomically) when they differ from what was loaded.
    [[nodiscard]] LoadOutcome loadChecked(const EncryptedDataProbe &encryptedData);
    // loadChecked() with the key-value store's own check of the data folder
    // (KeyValueStore::encryptedDataIn); the error text, or "" on success.
    [[nodiscard]] QString load();

    // The backup copy of the settings file, beside it.
    static QString backupFile();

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
    QString nodeContractAddress() const { return value(QStringLiteral("nodeContractAddress")); }
    QString rewardDaoContractAddress() const { return value(QStringLiteral("rewardDaoContractAddress")); }
    QString nftMarketplaceAddress() const { return value(QStringLiteral("nftMarketplaceAddress")); }
    // The block from which the NFT contract's Transfer history is read (decimal).
    QString nftStartBlock() const { return value(QStringLiteral("nftStartBlock")); }
    // The node token (BRVN) on the own network.
    QString nodeTokenContract() const { return value(QStringLiteral("nodeTokenContract")); }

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
