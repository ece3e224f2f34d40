#include "store/rows/QueryRows.h"

#include "store/rows/RowSupport.h"

namespace {
// One column of the result row, read as the row types read theirs.
template <typename T>
T column(const QSqlRecord &record, const char *name)
{
    T out{};
    rows::fromVariant(record.value(QLatin1String(name)), out);
    return out;
}
} // namespace

GetWalletBalanceResult GetWalletBalanceResult::fromRecord(const QSqlRecord &record)
{
    // The query's "price" column is read by the statement but not kept here.
    return {column<qint64>(record, "id"), column<QString>(record, "walletId"), column<QString>(record, "assetId"),
            column<std::optional<qint64>>(record, "assetType"), column<QString>(record, "walletBalance")};
}

GetWalletBalanceByChinIdResult GetWalletBalanceByChinIdResult::fromRecord(const QSqlRecord &record)
{
    const GetWalletBalanceResult row = GetWalletBalanceResult::fromRecord(record);
    return {row.id, row.walletId, row.assetId, row.assetType, row.walletBalance,
            column<std::optional<QString>>(record, "price")};
}
