/*
 * Turns a secret text into its stored form and back, with the costly work done on another thread.
 * The instance methods pass their arguments and a copy of the installation key to a free
 * coroutine, which wraps a static core in a closure and awaits it through async::offThread.
 * Encrypting applies GCM, then Base64, then CBC; decrypting undoes them in reverse order, using
 * one effective password for both layers. Decryption may make two attempts, with and without the
 * installation key, while encryption insists on having it.
 */
#include "core/crypto/Encryption.h"

#include <QStringDecoder>

#include <stdexcept>

#include "core/common/Async.h"
#include "core/crypto/Aes256Cbc.h"
#include "core/crypto/Aes256Gcm.h"

namespace {

// Coroutines of their own, so a task never refers to the Encryption it came from.
QCoro::Task<QString> encryptOffThread(QString plainText, QString password, QString installationKey, QByteArray salt,
                                      QByteArray nonce)
{
    // This has to come before the joining: encryptWith sees only the combined text and cannot tell
    // a missing key from a short password.
    if (installationKey.isEmpty())
        throw std::runtime_error("The installation secret key is missing; secrets cannot be stored");
    const QString effective = password + installationKey;
    // Named, not written inside the co_await: GCC 12 misplaces closure temporaries there.
    auto work = [plainText, effective, salt, nonce] { return Encryption::encryptWith(plainText, effective, salt, nonce); };
    co_return co_await async::offThread(std::move(work));
}

QCoro::Task<QString> decryptOffThread(QString encryptedText, QString password, QString installationKey)
{
    auto work = [encryptedText, password, installationKey] {
        return Encryption::decryptWithFallback(encryptedText, password, installationKey);
    };
    co_return co_await async::offThread(std::move(work));
}

} // namespace

Encryption::Encryption(QString installationKey) : m_installationKey(std::move(installationKey)) {}

QString Encryption::encryptWith(const QString &plainText, const QString &effectivePassword, const QByteArray &salt,
                                const QByteArray &nonce)
{
    if (effectivePassword.isEmpty())
        throw std::invalid_argument("password must not be empty");
    const QString inner = Aes256Gcm::encryptSync(plainText, effectivePassword, salt, nonce);
    // The round trip relies on inner being ASCII: decryptWith reads these bytes as UTF-8, which
    // agrees with Latin-1 only up to U+007F.
    const QString middle = QString::fromLatin1(inner.toLatin1().toBase64());
    return Aes256Cbc::encrypt(effectivePassword, middle);
}

QString Encryption::decryptWith(const QString &encryptedText, const QString &effectivePassword)
{
    const QString middle = Aes256Cbc::decrypt(effectivePassword, encryptedText);
    // By default Qt skips characters that are not Base64; aborting instead makes garbage from the
    // outer layer fail here.
    const auto innerBytes = QByteArray::fromBase64Encoding(middle.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!innerBytes)
        throw std::runtime_error("Decryption failed: wrong password or damaged secret");
    // Stateless makes a sequence cut off at the end count as an error. Assigning to a QString runs
    // the conversion, so hasError is read afterwards.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString inner = utf8.decode(*innerBytes);
    if (utf8.hasError())
        throw std::runtime_error("Decryption failed: wrong password or damaged secret");
    return Aes256Gcm::decryptSync(inner, effectivePassword);
}

QString Encryption::decryptWithFallback(const QString &encryptedText, const QString &password,
                                        const QString &installationKey)
{
    // With an empty key both attempts would use the same password, so one is enough.
    if (!installationKey.isEmpty()) {
        try {
            return decryptWith(encryptedText, password + installationKey);
        } catch (const std::exception &) {
            // Fall through: the text may predate the installation key.
        }
    }
    return decryptWith(encryptedText, password);
}

QCoro::Task<QString> Encryption::encrypt(QString plainText, QString password, QByteArray salt, QByteArray nonce) const
{
    return encryptOffThread(std::move(plainText), std::move(password), m_installationKey, std::move(salt), std::move(nonce));
}

QCoro::Task<QString> Encryption::encrypt(QString plainText, QString password) const
{
    // Drawn anew for each call, because GCM loses its protection when a nonce repeats under one
    // key.
    return encrypt(std::move(plainText), std::move(password), Aes256Gcm::randomBytes(Aes256Gcm::kSaltSize),
                   Aes256Gcm::randomBytes(Aes256Gcm::kNonceSize));
}

QCoro::Task<QString> Encryption::decrypt(QString encryptedText, QString password) const
{
    return decryptOffThread(std::move(encryptedText), std::move(password), m_installationKey);
}
