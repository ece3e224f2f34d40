/*
 * Checks private keys, derives their public keys and adds tweaks to them through libsecp256k1.
 * Each operation obtains the shared context from secpContext, which builds it on first use. A
 * refusal by the library becomes an exception, except in isValidPrivateKey, which returns it as
 * false.
 */
#include "core/crypto/Secp256k1.h"

#include <secp256k1.h>

#include <stdexcept>

#include "core/crypto/Random.h"
#include "core/crypto/SecureWipe.h"

namespace crypto {

namespace {
const unsigned char *bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

secp256k1_context *makeContext()
{
    secp256k1_context *ctx = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
    // Blinding against side channels; a failed draw only loses the blinding.
    QByteArray seed = randomBytes(32);
    const int randomized = secp256k1_context_randomize(ctx, bytes(seed));
    Q_UNUSED(randomized);
    wipe(seed);
    return ctx;
}
} // namespace

const secp256k1_context_struct *secpContext()
{
    // Initialisation of a local static runs once even when several threads arrive together; the
    // context then lives until the process ends.
    static secp256k1_context *const ctx = makeContext();
    return ctx;
}

bool isValidPrivateKey(const QByteArray &privateKey)
{
    // The size test must come first, since the library reads 32 bytes whatever the array holds.
    return privateKey.size() == 32 && secp256k1_ec_seckey_verify(secpContext(), bytes(privateKey)) == 1;
}

QByteArray publicKeyOf(const QByteArray &privateKey, bool compressed)
{
    if (!isValidPrivateKey(privateKey))
        throw std::runtime_error("Invalid private key");
    secp256k1_pubkey pub;
    if (secp256k1_ec_pubkey_create(secpContext(), &pub, bytes(privateKey)) != 1)
        throw std::runtime_error("Invalid private key");
    unsigned char out[65];
    // Goes in as the buffer's capacity and comes back as the bytes written, 33 or 65.
    size_t length = sizeof out;
    secp256k1_ec_pubkey_serialize(secpContext(), out, &length, &pub,
                                  compressed ? SECP256K1_EC_COMPRESSED : SECP256K1_EC_UNCOMPRESSED);
    return QByteArray(reinterpret_cast<const char *>(out), static_cast<qsizetype>(length));
}

QByteArray privateKeyTweakAdd(const QByteArray &privateKey, const QByteArray &tweak)
{
    if (privateKey.size() != 32 || tweak.size() != 32)
        throw std::runtime_error("Invalid key size");
    QByteArray result = privateKey;
    // The copy shares its bytes with privateKey until detached; the tweak and the wipe must not
    // reach the caller's key.
    result.detach();
    if (secp256k1_ec_seckey_tweak_add(secpContext(), reinterpret_cast<unsigned char *>(result.data()), bytes(tweak)) != 1) {
        wipe(result);
        throw std::runtime_error("Invalid derived key");
    }
    return result;
}

} // namespace crypto
