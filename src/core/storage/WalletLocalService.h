#pragma once
// The legacy wallet list ("wallet_list") in the global store.
#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/storage/WalletModel.h"

class WalletLocalService
{
public:
    static inline const QString kWalletListKey = QStringLiteral("wallet_list");

    // The stored records in order; empty when the key is absent. Fails
    // (std::runtime_error) when the value is not an array of complete records.
    [[nodiscard]] static QCoro::Task<QList<WalletModel>> getAllWallets();

    // The list as far as it can be read, for moving it into the database:
    // one bad record must not hold back the others.
    struct Readable
    {
        QList<WalletModel> records; // the complete records, in order
        QJsonArray unreadable;      // the other items as stored, in order
        QStringList problems;       // why each unreadable item is one
        bool isList = true;         // false: the value is no list at all
    };
    [[nodiscard]] static Readable readForMigration();
};
