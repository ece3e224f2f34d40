#pragma once
// Reading block-explorer answers into transactions to store: the own
// network's explorer (REST, "items") and the Polygon explorer (account API,
// "result"). Pure functions; anything unreadable throws ImportError.
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

#include "core/models/Enums.h"
#include "core/models/TrxFields.h"

namespace history {

class ImportError : public std::runtime_error
{
public:
    explicit ImportError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// One transaction as DBController::addTransaction takes it (hash and
// addresses already lower-cased).
struct Item : TrxFields
{
    Status status = Status::Confirm;
    QString createdAT;

    bool operator==(const Item &) const = default;
};

// Fee and nonce of one own-network transaction.
struct TrxDetail
{
    QString fee; // text of a double, in whole coins
    QString nonce;

    bool operator==(const TrxDetail &) const = default;
};

// Whole coins of a wei text (decimal digits only), as a double, written with
// 18 fraction digits: "1500000000000000000" -> "1.500000000000000000".
[[nodiscard]] QString coinsFromWei(const QString &wei);
// Milliseconds since the epoch of an ISO 8601 date-time (a zone suffix is
// honoured, none means local time), fractions of a millisecond cut.
[[nodiscard]] QString isoTimeMs(const QString &text);

// The own explorer's "items": missing or null gives an empty list. Throws
// for no body, a body that is not a map, or "items" that is not a list.
[[nodiscard]] QJsonArray ownList(const std::optional<QJsonValue> &body);
// The Polygon explorer's "result" when it is a list, else an empty list.
// Throws for no body or a body that is not a map.
[[nodiscard]] QJsonArray polygonList(const std::optional<QJsonValue> &body);

[[nodiscard]] Item ownCoinItem(const QJsonValue &element);
// The transfer's tx_hash (checked before it goes into a detail URL).
[[nodiscard]] QString ownTokenHash(const QJsonValue &element);
[[nodiscard]] Item ownTokenItem(const QJsonValue &element, const std::optional<TrxDetail> &detail);
[[nodiscard]] TrxDetail trxDetail(const std::optional<QJsonValue> &body);
[[nodiscard]] Item polygonCoinItem(const QJsonValue &element);
[[nodiscard]] Item polygonTokenItem(const QJsonValue &element);

// Empty when the item may be stored, else what is wrong with it: a hash that
// is not a transaction hash (it would never match its stored row and add one
// at every run), or a sender or recipient that is not an address. An empty
// recipient (a Polygon contract creation) passes.
[[nodiscard]] QString refusal(const Item &item);

} // namespace history
