#pragma once
// Outer layer of an encrypted secret: AES-256-CBC with PKCS#7 padding under a
// PBKDF2-HMAC-SHA256 key (empty salt, 1000 rounds). The IV is derived from
// the key (AES-256 of the block 00..01), so it is fixed per password; the text
// is Base64 of IV(16) | ciphertext, and decryption always reads the IV from it.
// Synchronous; callers run it off the UI thread.
#include <QByteArray>
#include <QString>

#include <openssl/types.h>

class Aes256Cbc
{
public:
    static constexpr int kBlockSize = 16;
    static constexpr int kKeySize = 32;
    static constexpr int kIterations = 1000;

    // `plainText` is taken one byte per character (it is Base64 text).
    static QString encrypt(const QString &password, const QString &plainText);
    static QString decrypt(const QString &password, const QString &outerText);

    // Password bytes: the low 8 bits of each UTF-16 code unit.
    static QByteArray deriveKey(const QString &password);
    static QByteArray ivForKey(const QByteArray &key);

    static QByteArray pad(const QByteArray &bytes);
    static QByteArray unpad(const QByteArray &bytes);
    // Runs an initialised CBC cipher (padding off) over whole blocks.
    static QByteArray _processBlocks(EVP_CIPHER_CTX *cipher, const QByteArray &bytes);
};
