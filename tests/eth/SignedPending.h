#pragma once
// Pending transactions as a node describes them ("eth_getTransactionByHash"),
// really signed by a key, so replacement tests can forge them field by field.
#include <QJsonObject>

#include "core/crypto/Digest.h"
#include "core/eth/Hex.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/Rlp.h"

namespace signed_pending {

struct Pending
{
    QJsonObject json; // the node's answer
    QString hash;     // Keccak-256 of the signed transaction
};

// nonce 9, 5 gwei, gas 100000, 1 coin to `to` with a little call data.
inline eth::LegacyTransaction sample(const QString &to)
{
    eth::LegacyTransaction tx;
    tx.nonce = 9;
    tx.gasPrice = BigInt(5000000000);
    tx.gasLimit = 100000;
    tx.to = eth::Address::parse(to);
    tx.value = BigInt("1000000000000000000");
    tx.data = QByteArray::fromHex("a9059cbb0000");
    return tx;
}

// Signed with EIP-155 for `chainId`, or as before EIP-155 (v 27 / 28) when
// chainId is 0.
inline Pending sign(const eth::LegacyTransaction &tx, const QString &key, int chainId = 1)
{
    const eth::PrivateKey signer = eth::PrivateKey::fromHex(key);
    QByteArray raw;
    if (chainId == 0) {
        using eth::rlp::Item;
        const QByteArray unsignedRlp = eth::rlp::encode(
            Item::list({Item::uint(tx.nonce), Item::uint(tx.gasPrice), Item::uint(tx.gasLimit), Item::bytes(tx.to->bytes()),
                        Item::uint(tx.value), Item::bytes(tx.data)}));
        const eth::Signature sig = signer.sign(crypto::keccak256(unsignedRlp));
        raw = tx.encodeSigned(27 + sig.recoveryId, eth::fromBigEndian(sig.r), eth::fromBigEndian(sig.s));
    } else {
        raw = tx.sign(signer, chainId);
    }
    const eth::DecodedLegacyTransaction decoded = eth::decodeLegacyTransaction(raw);
    const QString hash = eth::toHex(crypto::keccak256(raw));
    QJsonObject json{{"hash", hash},
                     {"type", "0x0"},
                     {"from", decoded.sender.toHex()},
                     {"to", tx.to ? QJsonValue(tx.to->toHex()) : QJsonValue()},
                     {"nonce", eth::toQuantity(tx.nonce)},
                     {"gasPrice", eth::toQuantity(tx.gasPrice)},
                     {"gas", eth::toQuantity(tx.gasLimit)},
                     {"value", eth::toQuantity(tx.value)},
                     {"input", eth::toHex(tx.data)},
                     {"v", eth::toQuantity(decoded.v)},
                     {"r", eth::toQuantity(eth::fromBigEndian(decoded.signature.r))},
                     {"s", eth::toQuantity(eth::fromBigEndian(decoded.signature.s))},
                     {"blockNumber", QJsonValue::Null}};
    return {json, hash};
}

} // namespace signed_pending
