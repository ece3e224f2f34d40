#pragma once
// A secp256k1 private key held in memory only as long as needed; its bytes
// are wiped when the object goes.
#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

#include "core/eth/Address.h"

namespace eth {

// A recoverable ECDSA signature: r and s (32 bytes each, s low) and the
// recovery id 0..3.
struct Signature
{
    QByteArray r;
    QByteArray s;
    int recoveryId = 0;
};

class PrivateKey
{
public:
    // Hex text of the key: 64 digits, optionally after "0x", or 66 digits
    // starting with a "00" byte (the stored private-key text form). Throws
    // InvalidKeyError (a generic text, never the key) for anything else or a
    // value outside the curve order.
    static PrivateKey fromHex(const QString &text);
    // Exactly 32 bytes; throws InvalidKeyError otherwise.
    static PrivateKey fromBytes(QByteArrayView bytes);

    PrivateKey(const PrivateKey &other) = default;
    PrivateKey &operator=(const PrivateKey &other);
    ~PrivateKey();

    // 32 bytes; the caller wipes its copy.
    QByteArray bytes() const;
    // Uncompressed 65 bytes (0x04 prefix), or compressed 33 bytes.
    QByteArray publicKey(bool compressed = false) const;
    Address address() const;

    // Signs a 32-byte hash: RFC 6979 deterministic nonce, low s.
    Signature sign(QByteArrayView hash32) const;

private:
    PrivateKey() = default;
    void wipe();
    std::array<unsigned char, 32> m_key{};
};

// The address that made `signature` over `hash32`; throws FormatError when the
// signature does not recover a key.
Address recoverSigner(QByteArrayView hash32, const Signature &signature);

} // namespace eth
