#pragma once
// BIP-39: seed from a recovery phrase, and phrases from entropy.
#include <QByteArray>
#include <QString>

class Bip39
{
public:
    static constexpr int kSeedIterations = 2048;

    // PBKDF2-HMAC-SHA512, 2048 rounds, 64 bytes. The phrase and pass phrase
    // are used exactly as given, one byte per UTF-16 code unit (no
    // normalisation, no trimming). Salt: "mnemonic" + passphrase.
    static QByteArray seed(const QString &phrase, const QString &passphrase = QString());

    // The English phrase of 16..32 bytes of entropy (a multiple of 4); throws
    // std::invalid_argument for other sizes.
    static QString mnemonicFromEntropy(const QByteArray &entropy);

    // A new 12-word phrase from 128 bits of secure random entropy.
    static QString generateMnemonic();
};
