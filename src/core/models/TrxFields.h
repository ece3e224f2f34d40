#pragma once
// The fields every transaction carries wherever it is read or shown: the
// history import's items and the home screen's TransactionModel hold them,
// and both become rows of coinTrx / tokenTrx (fromAddress, toAddress...).
#include <QString>

struct TrxFields
{
    QString hash; // lower case once stored
    QString from;
    QString to;
    QString value; // whole coins or tokens, decimal text
    QString fee;   // whole coins of the chain, decimal text
    QString nonce;

    bool operator==(const TrxFields &other) const = default;
};
