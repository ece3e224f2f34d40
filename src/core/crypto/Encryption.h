#pragma once
// The one stored form of every secret (recovery phrase, private-key text,
// PIN): an AES-256-GCM inner text, Base64'd, inside an AES-256-CBC outer
// layer. Both keys come from the effective password: the caller's password
// followed by the installation secret key. Stateless; the statics may also be
// called through a default-constructed instance.
//
// Failures surface as exceptions of the returned task (std::invalid_argument
// for an empty password, std::runtime_error otherwise); their texts never
// contain the secret or the password.
#include <QByteArray>
#include <QCoroTask>
#include <QString>

class Encryption
{
public:
    // Refuses to work while the installation secret key setting is empty, so
    // no new secret is protected by the caller's password alone.
    static QCoro::Task<QString> encrypt(QString plainText, QString password);
    // As above with a given salt (16 bytes) and nonce (12 bytes); for known-answer tests.
    static QCoro::Task<QString> encrypt(QString plainText, QString password, QByteArray salt, QByteArray nonce);

    // Tries the effective password, then the password alone (texts written
    // before the installation had a secret key); the second attempt's error
    // is the one reported.
    static QCoro::Task<QString> decrypt(QString encryptedText, QString password);

    // Synchronous cores with the effective password already formed; they run
    // the two key derivations, so keep them off the UI thread.
    static QString encryptWith(const QString &plainText, const QString &effectivePassword, const QByteArray &salt,
                               const QByteArray &nonce);
    static QString decryptWith(const QString &encryptedText, const QString &effectivePassword);
    // Both attempts of `decrypt`.
    static QString decryptWithFallback(const QString &encryptedText, const QString &password,
                                       const QString &installationKey);
};
