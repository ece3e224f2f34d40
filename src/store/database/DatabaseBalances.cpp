// Database operations on the table balance and the joined balance queries.
#include "store/database/Database.h"

#include "core/common/Log.h"

namespace {
// The asset type sits in both join conditions because chain and token rows are matched on their
// own id columns: a balance with assetType 1 and assetId 5 takes tokenPriceUSD of token 5, even if
// a chain row 5 exists. The left joins keep a balance whose asset row is missing, with a NULL
// price. Rows are read by position, so the column order must stay in step with fromQuery.
const QString kJoinedSelect = QStringLiteral(
    "SELECT b.id, b.walletId, b.assetId, b.assetType, b.walletBalance, CASE WHEN b.assetType = 0 THEN c.fiatValue ELSE "
    "t.tokenPriceUSD END AS price FROM balance AS b LEFT JOIN chain AS c ON b.assetType = 0 AND b.assetId = c.id LEFT "
    "JOIN token AS t ON b.assetType = 1 AND b.assetId = t.id");

// Leaves out chainId, so rows that differ only in their chain match the same key. Values are bound
// in this order: wallet, asset, type.
const QString kBalanceKey = QStringLiteral("\"walletId\" = ? AND \"assetId\" = ? AND \"assetType\" = ?");
} // namespace

JoinedQuery<GetWalletBalanceResult> Database::getWalletBalance()
{
    return JoinedQuery<GetWalletBalanceResult>(this, kJoinedSelect, {});
}

JoinedQuery<GetWalletBalanceByChinIdResult> Database::getWalletBalanceByChinId(QString chainId)
{
    // The filter is on the balance's own chainId, so token balances are narrowed as well as native
    // ones.
    return JoinedQuery<GetWalletBalanceByChinIdResult>(this, kJoinedSelect + QStringLiteral(" WHERE b.chainId = ?1"),
                                                       {chainId});
}

WatchHandle<std::optional<Balance>>
Database::getBalanceByWalletNAssetNChain(QString walletId, QString assetId, QString chainId, qint64 assetType,
                                         Watch<std::optional<Balance>>::Listener listener)
{
    return watchAtMostOne(balance(),
                          QStringLiteral("\"walletId\" = ? AND \"assetId\" = ? AND \"chainId\" = ? AND \"assetType\" = ?"),
                          {walletId, assetId, chainId, QVariant::fromValue<qlonglong>(assetType)}, std::move(listener));
}

WatchHandle<std::optional<Balance>>
Database::getBalanceAccordingWalletNAsset(QString walletId, QString assetId, qint64 assetType,
                                          Watch<std::optional<Balance>>::Listener listener)
{
    return watchAtMostOne(balance(), kBalanceKey, {walletId, assetId, QVariant::fromValue<qlonglong>(assetType)},
                          std::move(listener));
}

QCoro::Task<void> Database::addUpdateBalance(BalanceCompanion row)
{
    return operation([this, row] {
        // Checked before the database is opened, so a refused row touches no file; the error
        // reaches the caller through the task.
        if (!row.walletId.present() || !row.assetId.present())
            throw StoreError(QStringLiteral("A balance needs walletId and assetId"));
        // An absent or NULL assetType counts as the native coin (0).
        const qint64 assetType = row.assetType.present() && row.assetType.value() ? *row.assetType.value() : 0;
        const QVariantList key{row.walletId.value(), row.assetId.value(), QVariant::fromValue<qlonglong>(assetType)};
        ensureOpen();
        // Lookup and write in one transaction: overlapping refresh runs for
        // the same key leave one row.
        inTransaction([&] {
            const QList<Balance> found = selectRows(balance(), kBalanceKey, key);
            // With two or more matches nothing is written, since the update below would overwrite
            // them all with the same values.
            if (found.size() > 1)
                throw StoreError(QStringLiteral("More than one balance row matches"));
            if (found.isEmpty())
                insertRow(balance(), row.toColumns());
            // Runs after an insert too, not only for a row found. A StoreError caught here does
            // not leave the transaction's function, so a row inserted above is still committed and
            // the task completes normally; a failed insert, outside this try, rolls back and fails
            // the task.
            try {
                updateRows(balance(), row.toColumns(), kBalanceKey, key);
            } catch (const StoreError &e) {
                Log::write(QStringLiteral("Balance All Value update error == ") + e.message());
            }
        });
    });
}

QCoro::Task<void> Database::removeBalanceFromWalletID(QString walletId)
{
    return operation([this, walletId] {
        ensureOpen();
        // Matches on the wallet alone, so its balances go for every asset and chain.
        deleteRows(balance(), QStringLiteral("\"walletId\" = ?"), {walletId});
    });
}

QCoro::Task<void> Database::removeAllBalance()
{
    return operation([this] {
        ensureOpen();
        deleteRows(balance());
    });
}

WatchHandle<QList<GetWalletBalanceResult>>
Database::getBalancesStream(Watch<QList<GetWalletBalanceResult>>::Listener listener)
{
    // The query names balance, chain and token as its tables, so a changed price is delivered as
    // well as a changed balance.
    return getWalletBalance().watch(std::move(listener));
}

WatchHandle<QList<GetWalletBalanceByChinIdResult>>
Database::getBalanceByChainId(QString chainId, Watch<QList<GetWalletBalanceByChinIdResult>>::Listener listener)
{
    return getWalletBalanceByChinId(std::move(chainId)).watch(std::move(listener));
}
