#pragma once
// Inner layer of an encrypted secret: AES-256-GCM (96-bit nonce, 128-bit tag,
// no associated data) under a PBKDF2-HMAC-SHA512 key. Its text is the
// lower-case hex of salt(16) | nonce(12) | ciphertext | tag(16).
#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include "core/crypto/Random.h"

class Aes256Gcm
{
public:
    static constexpr int kSaltSize = 16;
    static constexpr int kNonceSize = 12;
    static constexpr int kTagSize = 16;
    static constexpr int kKeySize = 32;
    static constexpr int kIterations = 10000;

    // Key derivation and cipher work run on a worker thread.
    [[nodiscard]] static QCoro::Task<QString> encrypt(QString plainText, QString password);
    [[nodiscard]] static QCoro::Task<QString> decrypt(QString innerText, QString password);
    [[nodiscard]] static QCoro::Task<QByteArray> deriveKey(QString password, QByteArray salt);

    // The keys derived in this process so far (each a 10,000-round PBKDF2,
    // about 15 ms of CPU): a test counts them.
    static quint64 keyDerivations();

    // The one secure-random helper, under the name the cipher's callers use.
    static QByteArray randomBytes(int count) { return crypto::randomBytes(count); }

    // Synchronous forms, for code that already runs off the UI thread. The
    // password is used as given (UTF-8). Failures throw std::runtime_error.
    static QByteArray deriveKeySync(const QString &password, const QByteArray &salt);
    static QString encryptSync(const QString &plainText, const QString &password, const QByteArray &salt,
                               const QByteArray &nonce);
    static QString decryptSync(const QString &innerText, const QString &password);
};
