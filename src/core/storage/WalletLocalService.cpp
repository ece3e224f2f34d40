#include "core/storage/WalletLocalService.h"

#include <QJsonArray>

#include <stdexcept>

#include "core/storage/Storage.h"

QCoro::Task<QList<WalletModel>> WalletLocalService::getAllWallets()
{
    const QJsonValue value = storage().read(kWalletListKey);
    QList<WalletModel> wallets;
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
