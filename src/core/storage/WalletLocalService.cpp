/*
 * Reads the stored wallet list in two ways that share one key and WalletModel::fromJson:
 * getAllWallets fails as a whole on the first bad item, while readForMigration sets bad items
 * aside and goes on.
 */
#include "core/storage/WalletLocalService.h"

#include <QJsonArray>

#include <stdexcept>

#include "core/common/ErrorText.h"
#include "core/storage/Storage.h"

QCoro::Task<QList<WalletModel>> WalletLocalService::getAllWallets()
{
    const QJsonValue value = storage().read(kWalletListKey);
    QList<WalletModel> wallets;
    // An absent key reads as undefined and means an empty list. A stored null is not undefined, so
    // it fails the array check below.
    if (value.isUndefined())
        co_return wallets;
    if (!value.isArray())
        throw std::runtime_error("The stored wallet list is not a list");
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isObject())
            throw std::runtime_error("The stored wallet list holds an item that is not a record");
        wallets.append(WalletModel::fromJson(item.toObject()));
    }
    co_return wallets;
}

WalletLocalService::Readable WalletLocalService::readForMigration()
{
    Readable readable;
    const QJsonValue value = storage().read(kWalletListKey);
    if (value.isUndefined())
        return readable;
    if (!value.isArray()) {
        readable.isList = false;
        readable.problems << QStringLiteral("The stored wallet list is not a list");
        return readable;
    }
    const QJsonArray items = value.toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue item = items.at(i);
        try {
            if (!item.isObject())
                throw std::runtime_error("the item is not a record");
            readable.records.append(WalletModel::fromJson(item.toObject()));
        } catch (const std::exception &e) {
            readable.unreadable.append(item);
            // Positions are counted from 1 for the reader: a bad item at index 2 is reported as
            // "item 3".
            readable.problems << QStringLiteral("item %1: %2").arg(i + 1).arg(errorText(e));
        }
    }
    return readable;
}
