#pragma once
// Small stateless helpers of the wallet backend: amount conversion, display
// shortening, dates, and validation of addresses, hashes and passwords.
#include <QString>

namespace web3_wallet_backend {

class Utils
{
public:
    // A shortened text for display: the first `length` characters, "..." and
    // the last `length`; when the text is too short for that, the first and
    // last 5; "" when even that is impossible (or length is negative).
    static QString shortForm(const QString &text, int length = 5);
};

} // namespace web3_wallet_backend

// True when the text is exactly "0x" and 64 hexadecimal digits.
bool isTransactionHash(const QString &text);
