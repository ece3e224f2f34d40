#pragma once
#include <QString>

namespace web3_wallet_backend {

// A token's name, symbol and decimals; all empty and isValid false when they
// cannot be read.
struct TokenDetail
{
    QString name;
    QString symbol;
    QString decimals;     // e.g. "18"
    bool isValid = false; // name and symbol both non-empty

    bool operator==(const TokenDetail &other) const = default;
};

} // namespace web3_wallet_backend
