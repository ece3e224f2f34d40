/*
 * Provides the hashes, HMAC and key derivation that the other crypto code builds on, plus two
 * strict text-to-bytes conversions. OpenSSL calls that fail are turned into std::runtime_error, so
 * a returned array holds a finished result.
 */
#include "core/crypto/Digest.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace crypto {

namespace {
QByteArray evpDigest(const EVP_MD *md, const QByteArray &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), out, &length, md, nullptr) != 1)
        throw std::runtime_error("Digest failed");
    // `length` is what the digest wrote: 32 bytes for SHA-256, 20 for RIPEMD-160.
    return QByteArray(reinterpret_cast<const char *>(out), static_cast<qsizetype>(length));
}
} // namespace

QByteArray sha256(const QByteArray &data)
{
    return evpDigest(EVP_sha256(), data);
}

QByteArray doubleSha256(const QByteArray &data)
{
    return sha256(sha256(data));
}

QByteArray hash160(const QByteArray &data)
{
    return evpDigest(EVP_ripemd160(), sha256(data));
}

QByteArray keccak256(QByteArrayView data)
{
    // Keccak_256 pads differently from Sha3_256 and gives other hashes; Ethereum uses this one.
    return QCryptographicHash::hash(data, QCryptographicHash::Keccak_256);
}

QByteArray hmacSha512(const QByteArray &key, const QByteArray &data)
{
    unsigned char out[64];
    unsigned int length = 0;
    if (!HMAC(EVP_sha512(), key.constData(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char *>(data.constData()), static_cast<size_t>(data.size()), out, &length)
        || length != sizeof out)
        throw std::runtime_error("HMAC failed");
    QByteArray result(reinterpret_cast<const char *>(out), sizeof out);
    // A plain memset of a buffer that is not read again may be optimised away; OPENSSL_cleanse is
    // not.
    OPENSSL_cleanse(out, sizeof out);
    return result;
}

QByteArray pbkdf2(PrfHash hash, const QByteArray &password, const QByteArray &salt, int iterations, int keyLength)
{
    QByteArray key(keyLength, Qt::Uninitialized);
    const EVP_MD *md = hash == PrfHash::Sha512 ? EVP_sha512() : EVP_sha256();
    // The salt may be empty, as in Aes256Cbc: constData() of an empty array is still a valid
    // pointer.
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), static_cast<int>(salt.size()),
                          iterations, md, keyLength, reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        throw std::runtime_error("Key derivation failed");
    return key;
}

QByteArray lowBytes(const QString &text)
{
    // One byte per code unit: U+00E9 gives E9, and U+20AC gives AC.
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(text.at(i).unicode() & 0xFF);
    return out;
}

QByteArray fromHexStrict(const QString &hex, bool *ok)
{
    *ok = false;
    if (hex.size() % 2 != 0)
        return {};
    // QByteArray::fromHex skips characters that are not hex digits, so they are refused here
    // first. A "0x" prefix fails too, while an empty text succeeds with an empty array.
    for (const QChar c : hex) {
        const char16_t u = c.unicode();
        const bool digit = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!digit)
            return {};
    }
    *ok = true;
    return QByteArray::fromHex(hex.toLatin1());
}

} // namespace crypto
