#pragma once
// The legacy wallet list ("wallet_list") in the global store.
#include <QCoroTask>
#include <QList>
#include <QString>

#include "core/storage/WalletModel.h"

class WalletLocalService
{
public:
    static inline const QString kWalletListKey = QStringLiteral("wallet_list");

    // The stored records in order; empty when the key is absent. Fails
    // (std::runtime_error) when the value is not an array of complete records.
    [[nodiscard]] static QCoro::Task<QList<WalletModel>> getAllWallets();
};
