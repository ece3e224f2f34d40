#include "store/rows/QueryRows.h"

#include <QVariant>

namespace {
std::optional<qint64> optionalInt(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}
std::optional<QString> optionalText(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}
} // namespace

GetWalletBalanceResult GetWalletBalanceResult::fromRecord(const QSqlRecord &record)
{
    GetWalletBalanceResult r;
    r.id = record.value(QStringLiteral("id")).toLongLong();
    r.walletId = record.value(QStringLiteral("walletId")).toString();
    r.assetId = record.value(QStringLiteral("assetId")).toString();
    r.assetType = optionalInt(record.value(QStringLiteral("assetType")));
    r.walletBalance = record.value(QStringLiteral("walletBalance")).toString();
    // The query's "price" column is read by the statement but not kept here.
    return r;
}

GetWalletBalanceByChinIdResult GetWalletBalanceByChinIdResult::fromRecord(const QSqlRecord &record)
{
    GetWalletBalanceByChinIdResult r;
    r.id = record.value(QStringLiteral("id")).toLongLong();
    r.walletId = record.value(QStringLiteral("walletId")).toString();
    r.assetId = record.value(QStringLiteral("assetId")).toString();
    r.assetType = optionalInt(record.value(QStringLiteral("assetType")));
    r.walletBalance = record.value(QStringLiteral("walletBalance")).toString();
    r.price = optionalText(record.value(QStringLiteral("price")));
    return r;
}
