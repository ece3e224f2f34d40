/*
 * Picks a nonce by raising the node's count to what the wallet itself saw mined, then searching
 * upward past the nonces already held. The incoming count and the result go through the same range
 * check, so an unusable number ends in an exception before a nonce is returned.
 */
#include "core/eth/NonceChoice.h"

#include <algorithm>

#include "core/eth/EthErrors.h"
#include "core/eth/MinedNonces.h"
#include "core/eth/SentBytes.h"

namespace eth {

const BigInt &nonceLimit()
{
    static const BigInt limit = (BigInt(1) << 64) - 1;
    return limit;
}

void requireSignableNonce(const BigInt &nonce, const QString &whose)
{
    if (nonce < nonceLimit())
        return;
    // A count is a number; one past every limit is not printed whole.
    const std::string digits = nonce.str();
    const QString shown = digits.size() <= 30 ? QString::fromStdString(digits)
                                              : QStringLiteral("a number of %1 digits").arg(digits.size());
    throw FormatError(QStringLiteral("%1 (%2) is past the last nonce a chain takes, %3: nothing was signed")
                          .arg(whose, shown, QString::fromStdString(BigInt(nonceLimit() - 1).str()))
                          .toStdString());
}

BigInt chooseNonce(const BigInt &chainId, const QString &from, const BigInt &counted)
{
    requireSignableNonce(counted, QStringLiteral("The node's count of this account's transactions"));
    BigInt lowest = counted;
    if (const std::optional<BigInt> mined = MinedNonces::next(chainId, from))
        lowest = std::max(lowest, *mined);
    // With a count of 5 and 8 from MinedNonces the search starts at 8. Passing over held nonces
    // can reach the limit even from an accepted count, hence the second check.
    const BigInt nonce = SentBytes::lowestFree(chainId, from, lowest);
    requireSignableNonce(nonce, QStringLiteral("The next free nonce of this account"));
    return nonce;
}

} // namespace eth
