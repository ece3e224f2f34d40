/*
 * Describes a token record twice: as a plain row, and as a companion holding the same nine
 * columns, each wrapped in a Slot. Both list their columns in fields() as pairs of a name and a
 * pointer to member, which lets generic code reach a column by name without knowing the struct.
 * Only the row carries tableName.
 */
#pragma once
// Row and companion of the table `token`: one row per ERC-20 contract. (The
// database row; unrelated to the ERC-20 service of the wallet core.)
#include "store/rows/RowSupport.h"

struct Token : DataRow<Token>
{
    // DBController::balanceRun passes this id to updateBalance as text, with true as the last
    // argument. For a coin it passes the chain's id in the same place with false, so token 3 and
    // chain 3 both arrive as "3" and the flag tells them apart.
    qint64 id = 0;
    QString tokenContract; // lower case, unique over the table
    QString tokenName;
    QString tokenTicker;
    std::optional<QString> tokenIcon;
    qint64 tokenDecimal = 0;
    std::optional<qint64> tokenIsActivate;
    QString tokenPriceUSD;
    QString tokenChainId;

    static constexpr const char *typeName = "Token";
    static constexpr const char *tableName = "token";
    // A new member must be added here by hand, and to the companion. The defaulted operator==
    // picks it up by itself, so a forgotten entry does not show in comparisons.
    static constexpr auto fields()
    {
        return std::tuple{field("id", &Token::id),
                          field("tokenContract", &Token::tokenContract),
                          field("tokenName", &Token::tokenName),
                          field("tokenTicker", &Token::tokenTicker),
                          field("tokenIcon", &Token::tokenIcon),
                          field("tokenDecimal", &Token::tokenDecimal),
                          field("tokenIsActivate", &Token::tokenIsActivate),
                          field("tokenPriceUSD", &Token::tokenPriceUSD),
                          field("tokenChainId", &Token::tokenChainId)};
    }
    bool operator==(const Token &) const = default;
};

struct TokenCompanion : UpdateCompanion<TokenCompanion>
{
    Slot<qint64> id;
    Slot<QString> tokenContract;
    Slot<QString> tokenName;
    Slot<QString> tokenTicker;
    Slot<std::optional<QString>> tokenIcon;
    Slot<qint64> tokenDecimal;
    Slot<std::optional<qint64>> tokenIsActivate;
    Slot<QString> tokenPriceUSD;
    Slot<QString> tokenChainId;

    static constexpr const char *typeName = "TokenCompanion";
    static constexpr auto fields()
    {
        using C = TokenCompanion;
        return std::tuple{field("id", &C::id),
                          field("tokenContract", &C::tokenContract),
                          field("tokenName", &C::tokenName),
                          field("tokenTicker", &C::tokenTicker),
                          field("tokenIcon", &C::tokenIcon),
                          field("tokenDecimal", &C::tokenDecimal),
                          field("tokenIsActivate", &C::tokenIsActivate),
                          field("tokenPriceUSD", &C::tokenPriceUSD),
                          field("tokenChainId", &C::tokenChainId)};
    }
    bool operator==(const TokenCompanion &) const = default;
};
