/*
 * Puts a transaction's fields, those inherited from TrxFields among them, into an ordered
 * JsonFields record; the order of the insert calls is the order of the keys.
 */
#include "core/models/TransactionModel.h"

JsonFields TransactionModel::toJson() const
{
    JsonFields json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("hash"), hash);
    json.insert(QStringLiteral("from"), from);
    json.insert(QStringLiteral("to"), to);
    json.insert(QStringLiteral("value"), value);
    json.insert(QStringLiteral("fee"), fee);
    json.insert(QStringLiteral("nonce"), nonce);
    json.insert(QStringLiteral("status"), status);
    json.insert(QStringLiteral("action"), action);
    json.insert(QStringLiteral("dateTime"), dateTime);
    return json;
}
