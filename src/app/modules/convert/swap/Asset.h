#pragma once
// One asset the swap tab exchanges: the chain's coin (whose router contract
// is the wrapped coin's) or one of its tokens, with the screen's wallet's
// balance. Everything but the balance is fixed when it is built.
#include <QString>

#include "core/models/JsonFields.h"

struct Asset
{
    QString id;      // the chain row's id (coin) or the token row's id, as text
    QString iconUrl; // "" when the row has none
    QString name;
    QString ticker;
    QString balance = QStringLiteral("0"); // decimal text
    bool balanceRead = false;              // a stored balance of the wallet was delivered
    QString chainName = QStringLiteral("Brevane");
    QString contract; // the token's contract; the wrapped coin's for the coin
    bool isToken = false;

    // Keys: id, iconUrl, name, ticker, balance, chainName, contract, isToken.
    JsonFields toJson() const;

    bool operator==(const Asset &other) const = default;
};
