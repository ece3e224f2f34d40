#pragma once
// What the wallet itself saw mined of its own accounts, per chain and
// account: the highest nonce. Its own knowledge only, never a node's word:
// receipts it saw and nonce groups the chain ended in the run
// (SentBytes::endGroup, the follows), and the ended own rows of the store
// with the nonces they were signed at (read once as the store opens, then as
// rows are settled). A new write never signs below one past it
// (eth::chooseNonce), so a node whose count lags its own chain never makes a
// payment sign to the bytes of one that was mined.
#include <QString>

#include <optional>

#include "core/common/BigInt.h"

namespace eth {

class MinedNonces
{
public:
    // `nonce` of `from` (any case) was mined on `chainId`.
    static void saw(const BigInt &chainId, const QString &from, const BigInt &nonce);
    // One past the highest nonce of `from` (lower case) seen mined on
    // `chainId`; nothing when none was.
    [[nodiscard]] static std::optional<BigInt> next(const BigInt &chainId, const QString &from);
    // Forgets everything (tests).
    static void clear();
};

} // namespace eth
