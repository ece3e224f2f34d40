/*
 * Gives the chain table its typed forms: Chain is a complete row, ChainCompanion a partial write
 * in which each column may be left out. Both only list their columns in fields(); the base
 * templates walk that list to build column maps and text, and for Chain also to read result rows.
 * ChainTable takes its column types and constraints from Chain's list, so changing a member's type
 * changes the schema too.
 */
#pragma once
// Row and companion of the table `chain`: one row per network.
#include "store/rows/RowSupport.h"

struct Chain : DataRow<Chain>
{
    // Not optional, so toColumns() writes it even when it is 0. A default Chain yields nine of the
    // twelve columns, leaving out just the three empty optionals.
    qint64 id = 0;
    QString chainName;
    QString chainTicker;
    QString chainId; // "9898", "98098", "137"
    QString chainIcon;
    QString chainCoinDecimal;
    std::optional<QString> blockExplorerUrl;
    QString primaryRPCUrl;
    QString primaryWSRPCUrl;
    std::optional<qint64> isActivate;
    QString fiatValue;             // USD per coin, decimal text
    std::optional<qint64> isDebug; // 1: the hidden test network

    static constexpr const char *typeName = "Chain";
    static constexpr const char *tableName = "chain";
    // The order counts: fromQuery() reads by position. Pairing a name with another member of the
    // same type still compiles but mixes up the two columns.
    static constexpr auto fields()
    {
        return std::tuple{field("id", &Chain::id),
                          field("chainName", &Chain::chainName),
                          field("chainTicker", &Chain::chainTicker),
                          field("chainId", &Chain::chainId),
                          field("chainIcon", &Chain::chainIcon),
                          field("chainCoinDecimal", &Chain::chainCoinDecimal),
                          field("blockExplorerUrl", &Chain::blockExplorerUrl),
                          field("primaryRPCUrl", &Chain::primaryRPCUrl),
                          field("primaryWSRPCUrl", &Chain::primaryWSRPCUrl),
                          field("isActivate", &Chain::isActivate),
                          field("fiatValue", &Chain::fiatValue),
                          field("isDebug", &Chain::isDebug)};
    }
    bool operator==(const Chain &) const = default;
};

struct ChainCompanion : UpdateCompanion<ChainCompanion>
{
    Slot<qint64> id;
    Slot<QString> chainName;
    Slot<QString> chainTicker;
    Slot<QString> chainId;
    Slot<QString> chainIcon;
    Slot<QString> chainCoinDecimal;
    // Three states: an absent slot leaves the column out of the write, a present std::nullopt
    // writes NULL, and a present text writes that text.
    Slot<std::optional<QString>> blockExplorerUrl;
    Slot<QString> primaryRPCUrl;
    Slot<QString> primaryWSRPCUrl;
    Slot<std::optional<qint64>> isActivate;
    Slot<QString> fiatValue;
    Slot<std::optional<qint64>> isDebug;

    static constexpr const char *typeName = "ChainCompanion";
    static constexpr auto fields()
    {
        using C = ChainCompanion;
        // Nothing ties these names to Chain's list at compile time, so a renamed or added column
        // must be changed in both.
        return std::tuple{field("id", &C::id),
                          field("chainName", &C::chainName),
                          field("chainTicker", &C::chainTicker),
                          field("chainId", &C::chainId),
                          field("chainIcon", &C::chainIcon),
                          field("chainCoinDecimal", &C::chainCoinDecimal),
                          field("blockExplorerUrl", &C::blockExplorerUrl),
                          field("primaryRPCUrl", &C::primaryRPCUrl),
                          field("primaryWSRPCUrl", &C::primaryWSRPCUrl),
                          field("isActivate", &C::isActivate),
                          field("fiatValue", &C::fiatValue),
                          field("isDebug", &C::isDebug)};
    }
    bool operator==(const ChainCompanion &) const = default;
};
