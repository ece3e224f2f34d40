#pragma once
// The one stored form of every secret (recovery phrase, private-key text,
// PIN): an AES-256-GCM inner text, Base64'd, inside an AES-256-CBC outer
// layer. Both keys come from the effective password: the caller's password
// followed by the installation secret key this instance is given (callers
// take it from the installation settings). Holds nothing else; cheap to make
// where it is needed.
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
    explicit Encryption(QString installationKey);

    // Refuses to work while the installation secret key is empty, so no new
    // secret is protected by the caller's password alone.
    [[nodiscard]] QCoro::Task<QString> encrypt(QString plainText, QString password) const;
    // As above with a given salt (16 bytes) and nonce (12 bytes); for known-answer tests.
    [[nodiscard]] QCoro::Task<QString> encrypt(QString plainText, QString password, QByteArray salt, QByteArray nonce) const;

    // Tries the effective password, then the password alone (texts written
    // before the installation had a secret key); the second attempt's error
    // is the one reported.
    [[nodiscard]] QCoro::Task<QString> decrypt(QString encryptedText, QString password) const;

    // Synchronous cores with the effective password already formed; they run
    // the two key derivations, so keep them off the UI thread.
    [[nodiscard]] static QString encryptWith(const QString &plainText, const QString &effectivePassword,
                                             const QByteArray &salt, const QByteArray &nonce);
    [[nodiscard]] static QString decryptWith(const QString &encryptedText, const QString &effectivePassword);
    // Both attempts of `decrypt`.
    [[nodiscard]] static QString decryptWithFallback(const QString &encryptedText, const QString &password,
                                                     const QString &installationKey);

private:
    QString m_installationKey;
};
