#pragma once
// A wallet record of the legacy wallet list ("wallet_list" in the store).
#include <QJsonObject>
#include <QString>

#include "core/models/Enums.h"

struct WalletModel
{
    QString walletName;
    QString address;
    QString mnemonic;   // encrypted-secret text
    QString publicKey;  // extended public key text
    QString privateKey; // encrypted-secret text
    QString value;
    WalletType walletType = WalletType::normal;
    bool isDataFetched = false;

    // Every key must be present with its type (texts, "isDataFetched" a
    // truth value); throws std::runtime_error otherwise.
    static WalletModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // The first WalletType whose name equals `text` exactly; normal otherwise.
    static WalletType parseWalletType(const QString &text);
};
