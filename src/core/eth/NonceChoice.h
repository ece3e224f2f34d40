#pragma once
// The nonce a new write of the wallet's own takes, when it gives none. A
// node's pending count is outside input: it may lag its own chain (a
// load-balanced node a block behind), forget a transaction it answered, or
// lie. So a new write takes the LOWEST nonce at or above the larger of the
// node's count and one past the highest nonce the wallet itself saw mined
// for that account and chain (MinedNonces) that no followed write with
// signed bytes holds (SentBytes): a hole left by a write that was forgotten
// (refused, its entry dropped, its bytes damaged) or signed past a count a
// node lied about is filled by the next write, so the writes above it are
// mined, and a payment never signs to the bytes of one that was mined.
#include <QString>

#include "core/common/BigInt.h"

namespace eth {

// The lowest nonce no chain takes: 2^64-1. No nonce at or above it is signed.
[[nodiscard]] const BigInt &nonceLimit();

// The nonce for a new write of `from` (lower case) on `chainId` whose node
// counts `counted` pending transactions; throws FormatError, saying that
// nothing was signed, when the count or the choice reaches nonceLimit().
[[nodiscard]] BigInt chooseNonce(const BigInt &chainId, const QString &from, const BigInt &counted);

// Throws FormatError, saying that nothing was signed, for a nonce at or
// above nonceLimit() (`whose`: what gave it, as the error names it).
void requireSignableNonce(const BigInt &nonce, const QString &whose);

} // namespace eth
