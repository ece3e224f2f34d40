#pragma once
// Result records of the two joined balance queries (balance rows with the
// price of their asset). Plain values owned by whoever receives the list.
#include <QSqlQuery>
#include <QString>

#include <optional>

struct GetWalletBalanceResult
{
    qint64 id = 0; // the balance row's id
    QString walletId;
    QString assetId;
    std::optional<qint64> assetType;
    QString walletBalance;

    // From the current result of the joined select (id, walletId, assetId,
    // assetType, walletBalance, price), by position.
    static GetWalletBalanceResult fromQuery(const QSqlQuery &query);
    bool operator==(const GetWalletBalanceResult &) const = default;
};

struct GetWalletBalanceByChinIdResult
{
    qint64 id = 0;
    QString walletId;
    QString assetId;
    std::optional<qint64> assetType;
    QString walletBalance;
    std::optional<QString> price; // USD per unit; absent when no asset row joined

    static GetWalletBalanceByChinIdResult fromQuery(const QSqlQuery &query);
    bool operator==(const GetWalletBalanceByChinIdResult &) const = default;
};
