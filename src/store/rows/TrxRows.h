/*
 * Describes transaction records as C++ types whose columns generic code can visit by name. Two
 * CRTP templates hold the shared columns, plain in TrxColumns and Slot-wrapped in
 * TrxCompanionSlots, and the coin and token types derive from them, adding little more than their
 * names. The history fetchers turn explorer items into the two companions and hand them back in
 * lists for the caller to store. Transactions stands apart, with its own column list and no
 * companion here.
 */
#pragma once
// Rows and companions of the transaction tables: `coinTrx` (native-coin
// transfers), `tokenTrx` (token transfers), both with the same twelve columns,
// and the legacy `transactions` table, which only the full wipe touches.
#include "store/rows/RowSupport.h"

// The twelve shared columns; each table gets its own type so that rows of the
// two tables never compare equal.
template <typename Derived>
struct TrxColumns : DataRow<Derived>
{
    qint64 id = 0;
    QString assetId;
    QString hash; // lower case; error text of a failed own send
    QString fromAddress;
    QString toAddress;
    QString value; // whole coins or tokens, decimal text
    QString fee;
    QString nonce;
    // Empty and 0 are different values, and comparison keeps them apart: an empty optional equals
    // only another empty one. Check that a value is present before reading the code.
    std::optional<qint64> status;     // Status code
    std::optional<qint64> userAction; // ActionType code
    std::optional<qint64> isNotified; // 1 explorer import, 0 own send
    // Text, so parse it before comparing or sorting times: as text, "999" comes after "1000".
    std::optional<QString> createdAT; // milliseconds since the epoch

    // R is this instantiation of the base, so the pointers belong to TrxColumns<CoinTrx> or
    // TrxColumns<TokenTrx>. They still apply to an object of the derived type, which is why the
    // derived rows need no list of their own.
    static constexpr auto fields()
    {
        using R = TrxColumns;
        return std::tuple{field("id", &R::id),
                          field("assetId", &R::assetId),
                          field("hash", &R::hash),
                          field("fromAddress", &R::fromAddress),
                          field("toAddress", &R::toAddress),
                          field("value", &R::value),
                          field("fee", &R::fee),
                          field("nonce", &R::nonce),
                          field("status", &R::status),
                          field("userAction", &R::userAction),
                          field("isNotified", &R::isNotified),
                          field("createdAT", &R::createdAT)};
    }
    // Compares every column, id included, and amounts as text: "1.0" and "1" in value make two
    // rows unequal.
    bool operator==(const TrxColumns &) const = default;
};

struct CoinTrx : TrxColumns<CoinTrx>
{
    static constexpr const char *typeName = "CoinTrx";
    static constexpr const char *tableName = "coinTrx";
    bool operator==(const CoinTrx &) const = default;
};

struct TokenTrx : TrxColumns<TokenTrx>
{
    static constexpr const char *typeName = "TokenTrx";
    static constexpr const char *tableName = "tokenTrx";
    bool operator==(const TokenTrx &) const = default;
};

// Mirrors TrxColumns name for name, so a column added there has to be added here too, both as a
// member and in fields(). Where the row member is optional, the Slot wraps the whole optional, so
// an empty value can itself be held in a Slot.
template <typename Derived>
struct TrxCompanionSlots : UpdateCompanion<Derived>
{
    Slot<qint64> id;
    Slot<QString> assetId;
    Slot<QString> hash;
    Slot<QString> fromAddress;
    Slot<QString> toAddress;
    Slot<QString> value;
    Slot<QString> fee;
    Slot<QString> nonce;
    Slot<std::optional<qint64>> status;
    Slot<std::optional<qint64>> userAction;
    Slot<std::optional<qint64>> isNotified;
    Slot<std::optional<QString>> createdAT;

    static constexpr auto fields()
    {
        using C = TrxCompanionSlots;
        return std::tuple{field("id", &C::id),
                          field("assetId", &C::assetId),
                          field("hash", &C::hash),
                          field("fromAddress", &C::fromAddress),
                          field("toAddress", &C::toAddress),
                          field("value", &C::value),
                          field("fee", &C::fee),
                          field("nonce", &C::nonce),
                          field("status", &C::status),
                          field("userAction", &C::userAction),
                          field("isNotified", &C::isNotified),
                          field("createdAT", &C::createdAT)};
    }
    bool operator==(const TrxCompanionSlots &) const = default;
};

struct CoinTrxCompanion : TrxCompanionSlots<CoinTrxCompanion>
{
    static constexpr const char *typeName = "CoinTrxCompanion";
    bool operator==(const CoinTrxCompanion &) const = default;
};

// history::readElements is explicitly instantiated for this type and CoinTrxCompanion only; using
// it with another row type needs a further instantiation line in HistoryFetch.cpp, or linking
// fails.
struct TokenTrxCompanion : TrxCompanionSlots<TokenTrxCompanion>
{
    static constexpr const char *typeName = "TokenTrxCompanion";
    bool operator==(const TokenTrxCompanion &) const = default;
};

// Cannot reuse TrxColumns because the columns differ: the hash is trxHash, amount takes the place
// of value, and isToken exists only here.
struct Transactions : DataRow<Transactions>
{
    qint64 id = 0;
    QString assetId;
    std::optional<qint64> isToken;
    QString trxHash;
    QString fromAddress;
    QString toAddress;
    QString amount;
    QString fee;
    QString nonce;
    std::optional<qint64> status;
    std::optional<qint64> userAction;
    std::optional<qint64> isNotified;
    std::optional<QString> createdAT;

    static constexpr const char *typeName = "Transactions";
    static constexpr const char *tableName = "transactions";
    static constexpr auto fields()
    {
        using R = Transactions;
        return std::tuple{field("id", &R::id),
                          field("assetId", &R::assetId),
                          field("isToken", &R::isToken),
                          field("trxHash", &R::trxHash),
                          field("fromAddress", &R::fromAddress),
                          field("toAddress", &R::toAddress),
                          field("amount", &R::amount),
                          field("fee", &R::fee),
                          field("nonce", &R::nonce),
                          field("status", &R::status),
                          field("userAction", &R::userAction),
                          field("isNotified", &R::isNotified),
                          field("createdAT", &R::createdAT)};
    }
    bool operator==(const Transactions &) const = default;
};
