/*
 * Turns key text or raw bytes into a range-checked secp256k1 key, and derives public keys,
 * addresses and signatures from it. Text goes through fromHex into fromBytes, where the curve
 * check is made, so both ways in accept the same values. recoverSigner goes the other way, from a
 * signature and hash back to an address, and needs no private key.
 */
#include "core/eth/PrivateKey.h"

#include <openssl/crypto.h>
#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include "core/crypto/Secp256k1.h"
#include "core/crypto/SecureWipe.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"

namespace eth {

namespace {
void cleanse(QString &text)
{
    // The size counts UTF-16 units of two bytes, so 64 digits take 128 bytes.
    if (!text.isEmpty())
        OPENSSL_cleanse(text.data(), size_t(text.size()) * sizeof(QChar));
}
} // namespace

PrivateKey PrivateKey::fromHex(const QString &text)
{
    QString digits = text;
    if (digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X")))
        digits.remove(0, 2);
    // Tested after the "0x" is gone, so "0x00" and 64 digits also pass. A 64-digit key that itself
    // begins with "00" keeps those digits, as its length is not 66.
    if (digits.size() == 66 && digits.startsWith(QLatin1String("00")))
        digits.remove(0, 2);
    if (digits.size() != 64) {
        cleanse(digits);
        throw InvalidKeyError();
    }
    QByteArray raw;
    try {
        // A FormatError becomes InvalidKeyError, so callers handle one error type for every
        // refused key text.
        raw = eth::fromHex(digits);
    } catch (const FormatError &) {
        cleanse(digits);
        throw InvalidKeyError();
    }
    cleanse(digits);
    try {
        PrivateKey key = fromBytes(raw);
        crypto::wipe(raw);
        return key;
    } catch (...) {
        // fromBytes throws for a value outside the range, so the decoded bytes are wiped on this
        // path as well.
        crypto::wipe(raw);
        throw;
    }
}

PrivateKey PrivateKey::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != 32)
        throw InvalidKeyError();
    PrivateKey key;
    std::copy(bytes.begin(), bytes.end(), key.m_key.begin());
    // Refuses zero and values at or above the curve order; the length check alone would let them
    // through.
    if (secp256k1_ec_seckey_verify(crypto::secpContext(), key.m_key.data()) != 1)
        throw InvalidKeyError(); // key's destructor wipes the copy
    return key;
}

PrivateKey &PrivateKey::operator=(const PrivateKey &other)
{
    if (this != &other)
        m_key = other.m_key;
    return *this;
}

PrivateKey::~PrivateKey()
{
    wipe();
}

void PrivateKey::wipe()
{
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

QByteArray PrivateKey::bytes() const
{
    return QByteArray(reinterpret_cast<const char *>(m_key.data()), 32);
}

QByteArray PrivateKey::publicKey(bool compressed) const
{
    QByteArray key = bytes();
    // Declared after key and so destroyed before it: the wipe runs while the array still exists,
    // also when publicKeyOf throws.
    crypto::WipeOnExit wipeKey(key);
    return crypto::publicKeyOf(key, compressed);
}

Address PrivateKey::address() const
{
    // An Ethereum address is hashed from both coordinates of the point, so the uncompressed form
    // is needed.
    return addressOfPublicKey(publicKey(false));
}

Signature PrivateKey::sign(QByteArrayView hash32) const
{
    if (hash32.size() != 32)
        throw FormatError("a signature needs a 32-byte hash");
    secp256k1_ecdsa_recoverable_signature sig;
    // A null nonce function selects RFC 6979; the result is always low-s.
    if (secp256k1_ecdsa_sign_recoverable(crypto::secpContext(), &sig, reinterpret_cast<const unsigned char *>(hash32.data()),
                                         m_key.data(), nullptr, nullptr)
        != 1)
        throw InvalidKeyError();
    unsigned char compact[64];
    int recid = 0;
    secp256k1_ecdsa_recoverable_signature_serialize_compact(crypto::secpContext(), compact, &recid, &sig);
    Signature out;
    out.r = QByteArray(reinterpret_cast<const char *>(compact), 32);
    out.s = QByteArray(reinterpret_cast<const char *>(compact + 32), 32);
    out.recoveryId = recid;
    return out;
}

Address recoverSigner(QByteArrayView hash32, const Signature &signature)
{
    // The recovery id is checked here because libsecp256k1 treats one outside 0..3 as an illegal
    // argument, which by default aborts the process instead of returning 0.
    if (hash32.size() != 32 || signature.r.size() != 32 || signature.s.size() != 32 || signature.recoveryId < 0
        || signature.recoveryId > 3)
        throw FormatError("invalid signature");
    const QByteArray compact = signature.r + signature.s;
    secp256k1_ecdsa_recoverable_signature sig;
    if (secp256k1_ecdsa_recoverable_signature_parse_compact(
            crypto::secpContext(), &sig, reinterpret_cast<const unsigned char *>(compact.constData()), signature.recoveryId)
        != 1)
        throw FormatError("invalid signature");
    secp256k1_pubkey pub;
    // Recovery computes a key, it does not compare one: a signature over another hash usually
    // yields some other address, so the caller has to compare the result with the one it expects.
    if (secp256k1_ecdsa_recover(crypto::secpContext(), &pub, &sig, reinterpret_cast<const unsigned char *>(hash32.data()))
        != 1)
        throw FormatError("invalid signature");
    unsigned char out[65];
    size_t len = sizeof out;
    secp256k1_ec_pubkey_serialize(crypto::secpContext(), out, &len, &pub, SECP256K1_EC_UNCOMPRESSED);
    return addressOfPublicKey(QByteArrayView(reinterpret_cast<const char *>(out), qsizetype(len)));
}

} // namespace eth
