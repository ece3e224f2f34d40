#pragma once
// One stored coin or token transaction as the home screen lists it. A plain
// value built from a transaction row; never stored itself.
#include <QString>

#include "core/models/JsonFields.h"
#include "core/models/TrxFields.h"

// hash, from, to, value, fee and nonce come from TrxFields.
struct TransactionModel : TrxFields
{
    qint64 id = 0;
    int status = 0;                         // Status code 0..3
    int action = 0;                         // ActionType code 0..2
    QString dateTime = QStringLiteral("0"); // milliseconds since the epoch

    // Keys in order: id, hash, from, to, value, fee, nonce, status, action,
    // dateTime; id, status and action as integers.
    [[nodiscard]] JsonFields toJson() const;

    bool operator==(const TransactionModel &other) const = default;
};
