#pragma once
// One stored coin or token transaction as the home screen lists it. A plain
// value built from a transaction row; never stored itself.
#include <QString>

#include "core/models/JsonFields.h"

struct TransactionModel
{
    qint64 id = 0;
    QString hash;
    QString from;
    QString to;
    QString value;
    QString fee;
    QString nonce;
    int status = 0;                  // Status code 0..3
    int action = 0;                  // ActionType code 0..2
    QString dateTime = QStringLiteral("0"); // milliseconds since the epoch

    // Keys in order: id, hash, from, to, value, fee, nonce, status, action,
    // dateTime; id, status and action as integers.
    JsonFields toJson() const;

    bool operator==(const TransactionModel &other) const = default;
};
