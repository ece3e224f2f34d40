#include "store/rows/QueryRows.h"

#include "store/rows/RowSupport.h"

namespace {
// One column of the result row, read as the row types read theirs.
template <typename T>
T column(const QSqlQuery &query, int index)
{
    T out{};
    rows::fromVariant(query.value(index), out);
    return out;
}
} // namespace

GetWalletBalanceResult GetWalletBalanceResult::fromQuery(const QSqlQuery &query)
{
    // The query's "price" column is read by the statement but not kept here.
    return {column<qint64>(query, 0), column<QString>(query, 1), column<QString>(query, 2),
            column<std::optional<qint64>>(query, 3), column<QString>(query, 4)};
}

GetWalletBalanceByChinIdResult GetWalletBalanceByChinIdResult::fromQuery(const QSqlQuery &query)
{
    const GetWalletBalanceResult row = GetWalletBalanceResult::fromQuery(query);
    return {row.id, row.walletId, row.assetId, row.assetType, row.walletBalance, column<std::optional<QString>>(query, 5)};
}
