#include "core/eth/PrivateKey.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"

namespace eth {

namespace {
// One context for the process, randomised once against side channels. Used
// read-only afterwards, which libsecp256k1 allows from any thread.
const secp256k1_context *context()
{
    static secp256k1_context *ctx = [] {
        secp256k1_context *c = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
        unsigned char seed[32];
        if (RAND_bytes(seed, sizeof seed) == 1)
            [[maybe_unused]] const int randomized = secp256k1_context_randomize(c, seed);
        OPENSSL_cleanse(seed, sizeof seed);
        return c;
    }();
    return ctx;
}

void cleanse(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
}

void cleanse(QString &text)
{
    if (!text.isEmpty())
        OPENSSL_cleanse(text.data(), size_t(text.size()) * sizeof(QChar));
}
} // namespace

PrivateKey PrivateKey::fromHex(const QString &text)
{
    QString digits = text;
    if (digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X")))
        digits.remove(0, 2);
    if (digits.size() == 66 && digits.startsWith(QLatin1String("00")))
        digits.remove(0, 2);
    if (digits.size() != 64) {
        cleanse(digits);
        throw InvalidKeyError();
    }
    QByteArray raw;
    try {
        raw = eth::fromHex(digits);
    } catch (const FormatError &) {
        cleanse(digits);
        throw InvalidKeyError();
    }
    cleanse(digits);
    try {
        PrivateKey key = fromBytes(raw);
        cleanse(raw);
        return key;
    } catch (...) {
        cleanse(raw);
        throw;
    }
}

PrivateKey PrivateKey::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != 32)
        throw InvalidKeyError();
    PrivateKey key;
    std::copy(bytes.begin(), bytes.end(), key.m_key.begin());
    if (secp256k1_ec_seckey_verify(context(), key.m_key.data()) != 1)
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
    secp256k1_pubkey pub;
    if (secp256k1_ec_pubkey_create(context(), &pub, m_key.data()) != 1)
        throw InvalidKeyError();
    unsigned char out[65];
    size_t len = sizeof out;
    secp256k1_ec_pubkey_serialize(context(), out, &len, &pub,
                                  compressed ? SECP256K1_EC_COMPRESSED : SECP256K1_EC_UNCOMPRESSED);
    return QByteArray(reinterpret_cast<const char *>(out), qsizetype(len));
}

Address PrivateKey::address() const
{
    return addressOfPublicKey(publicKey(false));
}

Signature PrivateKey::sign(QByteArrayView hash32) const
{
    if (hash32.size() != 32)
        throw FormatError("a signature needs a 32-byte hash");
    secp256k1_ecdsa_recoverable_signature sig;
    // A null nonce function selects RFC 6979; the result is always low-s.
    if (secp256k1_ecdsa_sign_recoverable(context(), &sig, reinterpret_cast<const unsigned char *>(hash32.data()),
                                         m_key.data(), nullptr, nullptr) != 1)
        throw InvalidKeyError();
    unsigned char compact[64];
    int recid = 0;
    secp256k1_ecdsa_recoverable_signature_serialize_compact(context(), compact, &recid, &sig);
    Signature out;
    out.r = QByteArray(reinterpret_cast<const char *>(compact), 32);
    out.s = QByteArray(reinterpret_cast<const char *>(compact + 32), 32);
    out.recoveryId = recid;
    return out;
}

Address recoverSigner(QByteArrayView hash32, const Signature &signature)
{
    if (hash32.size() != 32 || signature.r.size() != 32 || signature.s.size() != 32 || signature.recoveryId < 0
        || signature.recoveryId > 3)
        throw FormatError("invalid signature");
    const QByteArray compact = signature.r + signature.s;
    secp256k1_ecdsa_recoverable_signature sig;
    if (secp256k1_ecdsa_recoverable_signature_parse_compact(
            context(), &sig, reinterpret_cast<const unsigned char *>(compact.constData()), signature.recoveryId)
        != 1)
        throw FormatError("invalid signature");
    secp256k1_pubkey pub;
    if (secp256k1_ecdsa_recover(context(), &pub, &sig, reinterpret_cast<const unsigned char *>(hash32.data())) != 1)
        throw FormatError("invalid signature");
    unsigned char out[65];
    size_t len = sizeof out;
    secp256k1_ec_pubkey_serialize(context(), out, &len, &pub, SECP256K1_EC_UNCOMPRESSED);
    return addressOfPublicKey(QByteArrayView(reinterpret_cast<const char *>(out), qsizetype(len)));
}

} // namespace eth
