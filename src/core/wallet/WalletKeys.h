#pragma once
// A wallet's keys from its recovery phrase: BIP-39 seed (empty pass phrase),
// BIP-32 account key at m/44'/60'/0'/0/0, Ethereum address.
#include <QByteArray>
#include <QCoroTask>
#include <QString>

struct WalletKeysResult
{
    QString privateKeyText;    // "00" + 64 lower-case hex digits
    QString address;           // "0x" + 40 lower-case hex digits
    QString extendedPublicKey; // 111-character xpub of the account key
};

class WalletKeys
{
public:
    static inline const QString kAccountPath = QStringLiteral("m/44'/60'/0'/0/0");

    // Synchronous: three PBKDF2/EC steps, keep it off the UI thread.
    [[nodiscard]] static WalletKeysResult derive(const QString &phrase);
    // `derive` on a worker thread.
    [[nodiscard]] static QCoro::Task<WalletKeysResult> deriveAsync(QString phrase);

    // "0x" + the last 20 bytes of Keccak-256 of the uncompressed public key,
    // lower case.
    static QString addressOf(const QByteArray &privateKey);
};
