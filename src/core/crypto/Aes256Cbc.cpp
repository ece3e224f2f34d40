/*
 * Encrypts and decrypts text under a password, with a new OpenSSL context for each run of the
 * cipher. Encryption derives the key, computes the IV from that key, pads the bytes, runs them
 * through the cipher and puts the IV in front before the Base64 step; decryption undoes these
 * steps in reverse. Both share the same context setup and block loop. Padding is done here and not
 * by OpenSSL, so the number of blocks coming out equals the number going in.
 */
#include "core/crypto/Aes256Cbc.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "core/crypto/Digest.h"
#include "core/crypto/SecureWipe.h"

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherCtx newContext(const EVP_CIPHER *type, const QByteArray &key, const QByteArray &iv, bool encrypting)
{
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // An empty `iv` is passed as null, which is what the ECB call needs. With padding left on,
    // decryption would hold back a block and the length check in _processBlocks would fail.
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), type, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                             iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char *>(iv.constData()),
                             encrypting ? 1 : 0)
               != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        throw std::runtime_error("Cipher setup failed");
    return ctx;
}

void requireKey(const QString &password)
{
    if (password.isEmpty())
        throw std::invalid_argument("password must not be empty");
}

} // namespace

QByteArray Aes256Cbc::deriveKey(const QString &password)
{
    QByteArray pass = crypto::lowBytes(password);
    crypto::WipeOnExit wipePass(pass);
    return crypto::pbkdf2(crypto::PrfHash::Sha256, pass, QByteArray(), kIterations, kKeySize);
}

QByteArray Aes256Cbc::ivForKey(const QByteArray &key)
{
    QByteArray counter(kBlockSize, '\0');
    counter[kBlockSize - 1] = 1;
    auto ctx = newContext(EVP_aes_256_ecb(), key, QByteArray(), true);
    return _processBlocks(ctx.get(), counter);
}

QByteArray Aes256Cbc::pad(const QByteArray &bytes)
{
    // The count runs from 1 to 16, never 0: 5 bytes get 11 bytes of value 11, and 16 bytes get a
    // whole extra block of value 16. So the last byte is a count even when the text already fills
    // its blocks.
    const int count = kBlockSize - static_cast<int>(bytes.size() % kBlockSize);
    return bytes + QByteArray(count, static_cast<char>(count));
}

QByteArray Aes256Cbc::unpad(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        throw std::runtime_error("Damaged secret: bad padding");
    const int count = static_cast<unsigned char>(bytes.back());
    // Bounding the count first keeps the start index of the loop below from going negative.
    if (count < 1 || count > kBlockSize || count > bytes.size())
        throw std::runtime_error("Damaged secret: bad padding");
    for (qsizetype i = bytes.size() - count; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes.at(i)) != count)
            throw std::runtime_error("Damaged secret: bad padding");
    }
    return bytes.left(bytes.size() - count);
}

QByteArray Aes256Cbc::_processBlocks(EVP_CIPHER_CTX *cipher, const QByteArray &bytes)
{
    if (bytes.size() % kBlockSize != 0)
        throw std::runtime_error("Damaged secret: partial block");
    QByteArray out(bytes.size(), Qt::Uninitialized);
    // The context carries the chaining state from one call to the next, so blocks must go in
    // order. No final call follows, because with padding off and whole blocks nothing is left
    // inside.
    for (qsizetype offset = 0; offset < bytes.size(); offset += kBlockSize) {
        int length = 0;
        if (EVP_CipherUpdate(cipher, reinterpret_cast<unsigned char *>(out.data()) + offset, &length,
                             reinterpret_cast<const unsigned char *>(bytes.constData()) + offset, kBlockSize)
                != 1
            || length != kBlockSize)
            throw std::runtime_error("Cipher failed");
    }
    return out;
}

QString Aes256Cbc::encrypt(const QString &password, const QString &plainText)
{
    requireKey(password);
    QByteArray key = deriveKey(password);
    crypto::WipeOnExit wipeKey(key);
    const QByteArray iv = ivForKey(key);
    auto ctx = newContext(EVP_aes_256_cbc(), key, iv, true);
    const QByteArray cipher = _processBlocks(ctx.get(), pad(crypto::lowBytes(plainText)));
    return QString::fromLatin1((iv + cipher).toBase64());
}

QString Aes256Cbc::decrypt(const QString &password, const QString &outerText)
{
    // Without the abort option Qt skips illegal characters, and a damaged text would decode to
    // other bytes instead of failing.
    const auto decoded = QByteArray::fromBase64Encoding(outerText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error("Damaged secret: not Base64");
    const QByteArray raw = *decoded;
    if (raw.size() < kBlockSize)
        throw std::runtime_error("Damaged secret: too short");
    const QByteArray iv = raw.left(kBlockSize);
    const QByteArray cipher = raw.mid(kBlockSize);
    requireKey(password);
    // Tested before the key derivation, so a malformed text fails without the cost of PBKDF2.
    if (cipher.isEmpty() || cipher.size() % kBlockSize != 0)
        throw std::runtime_error("Damaged secret: partial block");

    QByteArray key = deriveKey(password);
    crypto::WipeOnExit wipeKey(key);
    auto ctx = newContext(EVP_aes_256_cbc(), key, iv, false);
    return QString::fromLatin1(unpad(_processBlocks(ctx.get(), cipher)));
}
