/*
 * Encrypts text to hex and back with an authenticated cipher under a password. The coroutine forms
 * copy their arguments into a closure and hand the matching synchronous form to async::offThread;
 * encrypt first draws a new salt and nonce. Both travel inside the text, so decryption needs only
 * the password besides it. Each key derivation goes through deriveKeySync, which also raises a
 * process-wide counter.
 */
#include "core/crypto/Aes256Gcm.h"

#include <QStringDecoder>

#include <openssl/evp.h>

#include <atomic>
#include <memory>
#include <stdexcept>

#include "core/common/Async.h"
#include "core/crypto/Digest.h"
#include "core/crypto/SecureWipe.h"

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherCtx newContext()
{
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw std::runtime_error("Cipher unavailable");
    return ctx;
}

// Reads through constData(), so a buffer shared with another QByteArray is not copied. The
// overload below uses data(), which detaches first, so writing does not change other copies.
const unsigned char *bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

unsigned char *bytes(QByteArray &a)
{
    return reinterpret_cast<unsigned char *>(a.data());
}

void gcmInit(EVP_CIPHER_CTX *ctx, const QByteArray &key, const QByteArray &nonce, bool encrypting)
{
    const int enc = encrypting ? 1 : 0;
    // The order matters: the cipher is chosen without a key, then the nonce length is set, and
    // only then are key and nonce loaded. The null cipher in the last call keeps the one already
    // chosen.
    if (EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, enc) != 1
        || EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1
        || EVP_CipherInit_ex(ctx, nullptr, nullptr, bytes(key), bytes(nonce), enc) != 1)
        throw std::runtime_error("Cipher setup failed");
}

// Atomic because derivations run on worker threads while another thread may read the count.
std::atomic<quint64> g_derivations{0};

} // namespace

quint64 Aes256Gcm::keyDerivations()
{
    return g_derivations.load();
}

QByteArray Aes256Gcm::deriveKeySync(const QString &password, const QByteArray &salt)
{
    // Counted before the work, so a derivation that throws is included.
    ++g_derivations;
    QByteArray utf8 = password.toUtf8();
    crypto::WipeOnExit wipeUtf8(utf8);
    return crypto::pbkdf2(crypto::PrfHash::Sha512, utf8, salt, kIterations, kKeySize);
}

QString Aes256Gcm::encryptSync(const QString &plainText, const QString &password, const QByteArray &salt,
                               const QByteArray &nonce)
{
    // The text stores no lengths and decryptSync cuts it at fixed offsets, so a salt or nonce of
    // another size would shift the fields after it.
    if (salt.size() != kSaltSize || nonce.size() != kNonceSize)
        throw std::invalid_argument("Wrong salt or nonce size");
    QByteArray key = deriveKeySync(password, salt);
    crypto::WipeOnExit wipeKey(key);
    QByteArray plain = plainText.toUtf8();
    crypto::WipeOnExit wipePlain(plain);

    auto ctx = newContext();
    gcmInit(ctx.get(), key, nonce, true);
    // GCM output is as long as its input, so one buffer holds both parts: 20 plain bytes need 36,
    // with the tag at 20 to 35.
    QByteArray cipher(plain.size() + kTagSize, Qt::Uninitialized);
    int length = 0;
    if (!plain.isEmpty()
        && (EVP_EncryptUpdate(ctx.get(), bytes(cipher), &length, bytes(plain), static_cast<int>(plain.size())) != 1
            || length != plain.size()))
        throw std::runtime_error("Encryption failed");
    // The tag can be read only after the final call. That call writes no bytes in GCM, so both may
    // point at the same place. An empty text skips the update and still gets a tag.
    int finalLength = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), bytes(cipher) + plain.size(), &finalLength) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, bytes(cipher) + plain.size()) != 1)
        throw std::runtime_error("Encryption failed");

    return QString::fromLatin1((salt + nonce + cipher).toHex());
}

QString Aes256Gcm::decryptSync(const QString &innerText, const QString &password)
{
    bool ok = false;
    const QByteArray raw = crypto::fromHexStrict(innerText, &ok);
    if (!ok)
        throw std::runtime_error("Damaged secret: inner text is not hexadecimal");
    // The least is 44 bytes, the size of an encrypted empty text. With 50 bytes the ciphertext is
    // the 6 bytes from offset 28; with fewer than 44 the fields would overlap.
    if (raw.size() < kSaltSize + kNonceSize + kTagSize)
        throw std::runtime_error("Damaged secret: inner text too short");

    const QByteArray salt = raw.left(kSaltSize);
    const QByteArray nonce = raw.mid(kSaltSize, kNonceSize);
    const QByteArray tag = raw.right(kTagSize);
    const QByteArray cipher = raw.mid(kSaltSize + kNonceSize, raw.size() - kSaltSize - kNonceSize - kTagSize);

    QByteArray key = deriveKeySync(password, salt);
    crypto::WipeOnExit wipeKey(key);
    auto ctx = newContext();
    gcmInit(ctx.get(), key, nonce, false);
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    crypto::WipeOnExit wipePlain(plain);
    int length = 0;
    // For an empty ciphertext `length` stays 0, and the tag is still checked below.
    if (!cipher.isEmpty()
        && EVP_DecryptUpdate(ctx.get(), bytes(plain), &length, bytes(cipher), static_cast<int>(cipher.size())) != 1)
        throw std::runtime_error("Decryption failed");
    QByteArray tagCopy = tag;
    int finalLength = 0;
    // The plain bytes are released only after the tag has been verified.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tagCopy)) != 1
        || EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + length, &finalLength) != 1)
        throw std::runtime_error("Decryption failed: wrong password or damaged secret");

    // Stateless makes a character cut off at the end an error, where a stateful decoder would wait
    // for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(plain);
    if (utf8.hasError())
        throw std::runtime_error("Damaged secret: not UTF-8");
    return text;
}

QCoro::Task<QByteArray> Aes256Gcm::deriveKey(QString password, QByteArray salt)
{
    // Named, not written inside the co_await: GCC 12 misplaces closure temporaries there.
    auto work = [password, salt] { return deriveKeySync(password, salt); };
    co_return co_await async::offThread(std::move(work));
}

QCoro::Task<QString> Aes256Gcm::encrypt(QString plainText, QString password)
{
    // A GCM nonce must not repeat under one key; the new salt also gives each call its own key.
    const QByteArray salt = randomBytes(kSaltSize);
    const QByteArray nonce = randomBytes(kNonceSize);
    auto work = [plainText, password, salt, nonce] { return encryptSync(plainText, password, salt, nonce); };
    co_return co_await async::offThread(std::move(work));
}

QCoro::Task<QString> Aes256Gcm::decrypt(QString innerText, QString password)
{
    auto work = [innerText, password] { return decryptSync(innerText, password); };
    co_return co_await async::offThread(std::move(work));
}
