#pragma once
// A legacy (type 0) transaction signed with EIP-155 replay protection.
#include <QByteArray>

#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/Address.h"
#include "core/eth/PrivateKey.h"

namespace eth {

struct LegacyTransaction
{
    BigInt nonce = 0;
    BigInt gasPrice = 0;
    BigInt gasLimit = 0;
    std::optional<Address> to; // none: contract creation
    BigInt value = 0;
    QByteArray data;

    // Keccak-256 of rlp(nonce, gasPrice, gasLimit, to, value, data, chainId, 0, 0).
    // Throws FormatError when a field is negative or above 2^256 - 1.
    QByteArray signingHash(const BigInt &chainId) const;

    // The raw signed transaction: rlp(nonce, gasPrice, gasLimit, to, value,
    // data, v, r, s) with v = recovery id + 35 + 2 * chainId.
    QByteArray sign(const PrivateKey &key, const BigInt &chainId) const;

    // rlp(nonce, gasPrice, gasLimit, to, value, data, v, r, s) for a signature
    // made elsewhere. Throws FormatError for a field out of range.
    QByteArray encodeSigned(const BigInt &v, const BigInt &r, const BigInt &s) const;
};

// A raw signed legacy transaction read back (for checks and tests).
struct DecodedLegacyTransaction
{
    LegacyTransaction tx;
    BigInt v;
    Signature signature;
    BigInt chainId; // from v (EIP-155); 0 for a pre-EIP-155 v of 27/28
    Address sender; // recovered from the signature
};

// Throws FormatError for anything that is not a signed legacy transaction.
DecodedLegacyTransaction decodeLegacyTransaction(QByteArrayView raw);

} // namespace eth
