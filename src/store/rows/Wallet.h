/*
 * Describes a wallet record twice, as a plain row and as a companion with the same six columns
 * wrapped in Slots, each listing its columns by name in fields(). Nothing here encrypts or
 * decrypts: the mnemonic and private key are plain QString members, so a caller has to put in text
 * that is already encrypted.
 */
#pragma once
// Row and companion of the table `wallet`: one row per wallet of the user.
#include "store/rows/RowSupport.h"

struct Wallet : DataRow<Wallet>
{
    qint64 id = 0;
    QString walletName;
    QString walletAddress;    // lower case
    QString walletMnemonic;   // encrypted-secret text
    QString walletPrivateKey; // encrypted-secret text
    QString walletPublicKey;

    static constexpr const char *typeName = "Wallet";
    // databaseHoldsWallets in DataFolderStartup.cpp spells this table name out in its own SQL. If
    // the name changes here alone, that probe finds no such table and reports no wallets, so
    // start-up no longer counts the stored keys as encrypted data when it loads the settings.
    static constexpr const char *tableName = "wallet";
    static constexpr auto fields()
    {
        return std::tuple{field("id", &Wallet::id),
                          field("walletName", &Wallet::walletName),
                          field("walletAddress", &Wallet::walletAddress),
                          field("walletMnemonic", &Wallet::walletMnemonic),
                          field("walletPrivateKey", &Wallet::walletPrivateKey),
                          field("walletPublicKey", &Wallet::walletPublicKey)};
    }
    bool operator==(const Wallet &) const = default;
};

struct WalletCompanion : UpdateCompanion<WalletCompanion>
{
    Slot<qint64> id;
    Slot<QString> walletName;
    Slot<QString> walletAddress;
    Slot<QString> walletMnemonic;
    Slot<QString> walletPrivateKey;
    Slot<QString> walletPublicKey;

    static constexpr const char *typeName = "WalletCompanion";
    static constexpr auto fields()
    {
        return std::tuple{field("id", &WalletCompanion::id),
                          field("walletName", &WalletCompanion::walletName),
                          field("walletAddress", &WalletCompanion::walletAddress),
                          field("walletMnemonic", &WalletCompanion::walletMnemonic),
                          field("walletPrivateKey", &WalletCompanion::walletPrivateKey),
                          field("walletPublicKey", &WalletCompanion::walletPublicKey)};
    }
    bool operator==(const WalletCompanion &) const = default;
};
