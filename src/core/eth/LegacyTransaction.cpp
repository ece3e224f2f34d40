/*
 * Encodes legacy Ethereum transactions for signing and sending, and reads signed ones back.
 * Digests and signed encodings start from the same six fields in the same order, so a change to
 * that list alters both. The decoder rebuilds the digest from what it read and recovers the sender
 * from it.
 */
#include "core/eth/LegacyTransaction.h"

#include "core/crypto/Digest.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"
#include "core/eth/Rlp.h"

namespace eth {

namespace {
const BigInt &maxWord()
{
    static const BigInt max = (BigInt(1) << 256) - 1;
    return max;
}

// Checks the range of integers on their way into RLP: 0 and 2^256 - 1 pass, -1 and 2^256 throw.
rlp::Item word(const BigInt &value)
{
    if (value < 0 || value > maxWord())
        throw FormatError("transaction field out of range");
    return rlp::Item::uint(value);
}

QList<rlp::Item> fields(const LegacyTransaction &tx)
{
    return {word(tx.nonce),    word(tx.gasPrice),
            word(tx.gasLimit), rlp::Item::bytes(tx.to ? tx.to->bytes() : QByteArray()),
            word(tx.value),    rlp::Item::bytes(tx.data)};
}
} // namespace

QByteArray LegacyTransaction::signingHash(const BigInt &chainId) const
{
    QList<rlp::Item> items = fields(*this);
    items << word(chainId) << rlp::Item::uint(0) << rlp::Item::uint(0);
    return crypto::keccak256(rlp::encode(rlp::Item::list(items)));
}

QByteArray LegacyTransaction::sign(const PrivateKey &key, const BigInt &chainId) const
{
    const Signature sig = key.sign(signingHash(chainId));
    // On chain 1 a recovery id of 0 gives v = 0 + 35 + 2 * 1 = 37, and 1 gives 38.
    return encodeSigned(BigInt(sig.recoveryId) + 35 + 2 * chainId, fromBigEndian(sig.r), fromBigEndian(sig.s));
}

// r and s travel as integers: leading zero bytes are dropped.
QByteArray LegacyTransaction::encodeSigned(const BigInt &v, const BigInt &r, const BigInt &s) const
{
    QList<rlp::Item> items = fields(*this);
    items << word(v) << word(r) << word(s);
    return rlp::encode(rlp::Item::list(items));
}

DecodedLegacyTransaction decodeLegacyTransaction(QByteArrayView raw)
{
    const rlp::Item root = rlp::decode(raw);
    if (!root.isList() || root.items().size() != 9)
        throw FormatError("not a legacy transaction");
    const auto &f = root.items();
    // Nested lists are refused first, since the reads below take each item as an integer or bytes.
    for (const auto &item : f)
        if (item.isList())
            throw FormatError("not a legacy transaction");
    DecodedLegacyTransaction out;
    out.tx.nonce = f[0].toUint();
    out.tx.gasPrice = f[1].toUint();
    out.tx.gasLimit = f[2].toUint();
    if (!f[3].data().isEmpty())
        out.tx.to = Address::fromBytes(f[3].data());
    out.tx.value = f[4].toUint();
    out.tx.data = f[5].data();
    out.v = f[6].toUint();
    // The encoding drops leading zeros, so both halves are padded back to 32 bytes.
    out.signature.r = toBigEndianPadded(f[7].toUint(), 32);
    out.signature.s = toBigEndianPadded(f[8].toUint(), 32);
    QByteArray hash;
    if (out.v == 27 || out.v == 28) {
        out.chainId = 0;
        out.signature.recoveryId = int(out.v - 27);
        // Signatures with v 27 or 28 cover the six fields alone, without a chain id.
        hash = crypto::keccak256(rlp::encode(rlp::Item::list(fields(out.tx))));
    } else if (out.v >= 35) {
        // v = 38 gives chain (38 - 35) / 2 = 1 and recovery id 3 % 2 = 1.
        out.chainId = (out.v - 35) / 2;
        out.signature.recoveryId = int((out.v - 35) % 2);
        hash = out.tx.signingHash(out.chainId);
    } else {
        throw FormatError("invalid v");
    }
    out.sender = recoverSigner(hash, out.signature);
    return out;
}

} // namespace eth
