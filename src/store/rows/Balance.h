#pragma once
// Row and companion of the table `balance`: one row per wallet and asset.
#include "store/rows/RowSupport.h"

struct Balance : DataRow<Balance>
{
    qint64 id = 0;
    QString assetId; // chain row id (coin) or token row id (token)
    QString walletId;
    QString walletBalance;           // whole coins, text of a double
    QString balanceLastUpdate;       // "true"
    std::optional<QString> chainId;  // NULL in rows not written since the upgrade
    std::optional<qint64> assetType; // 0 coin, 1 token

    static constexpr const char *typeName = "Balance";
    static constexpr const char *tableName = "balance";
    static constexpr auto fields()
    {
        return std::tuple{field("id", &Balance::id),
                          field("assetId", &Balance::assetId),
                          field("walletId", &Balance::walletId),
                          field("walletBalance", &Balance::walletBalance),
                          field("balanceLastUpdate", &Balance::balanceLastUpdate),
                          field("chainId", &Balance::chainId),
                          field("assetType", &Balance::assetType)};
    }
    bool operator==(const Balance &) const = default;
};

struct BalanceCompanion : UpdateCompanion<BalanceCompanion>
{
    Slot<qint64> id;
    Slot<QString> assetId;
    Slot<QString> walletId;
    Slot<QString> walletBalance;
    Slot<QString> balanceLastUpdate;
    Slot<std::optional<QString>> chainId;
    Slot<std::optional<qint64>> assetType;

    static constexpr const char *typeName = "BalanceCompanion";
    static constexpr auto fields()
    {
        using C = BalanceCompanion;
        return std::tuple{field("id", &C::id),
                          field("assetId", &C::assetId),
                          field("walletId", &C::walletId),
                          field("walletBalance", &C::walletBalance),
                          field("balanceLastUpdate", &C::balanceLastUpdate),
                          field("chainId", &C::chainId),
                          field("assetType", &C::assetType)};
    }
    bool operator==(const BalanceCompanion &) const = default;
};
