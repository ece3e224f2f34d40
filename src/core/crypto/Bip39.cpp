/*
 * Makes recovery phrases from entropy and seeds from phrases. The two parts are independent: seed
 * works on the characters of the phrase and looks up no words, so it does not test the checksum
 * that mnemonicFromEntropy adds.
 */
#include "core/crypto/Bip39.h"

#include <QStringList>

#include <stdexcept>

#include "core/crypto/Digest.h"
#include "core/crypto/Random.h"
#include "core/crypto/SecureWipe.h"
#include "core/wallet/Phrases.h"

QByteArray Bip39::seed(const QString &phrase, const QString &passphrase)
{
    QByteArray password = crypto::lowBytes(phrase);
    crypto::WipeOnExit wipePassword(password);
    QByteArray salt = crypto::lowBytes(QStringLiteral("mnemonic") + passphrase);
    crypto::WipeOnExit wipeSalt(salt);
    return crypto::pbkdf2(crypto::PrfHash::Sha512, password, salt, kSeedIterations, 64);
}

QString Bip39::mnemonicFromEntropy(const QByteArray &entropy)
{
    const int entropyBits = static_cast<int>(entropy.size()) * 8;
    if (entropyBits < 128 || entropyBits > 256 || entropyBits % 32 != 0)
        throw std::invalid_argument("Entropy must be 128 to 256 bits, a multiple of 32");
    const QStringList &words = phraseList();
    // Each word is picked by 11 bits, 0 to 2047, so a shorter list would be read past its end.
    if (words.size() != 2048)
        throw std::runtime_error("Word list unavailable");

    // Entropy followed by its checksum: the first ENT/32 bits of its SHA-256.
    QByteArray bits = entropy + crypto::sha256(entropy).left(1);
    crypto::WipeOnExit wipeBits(bits);
    // 128 bits take 4 checksum bits, and 132 / 11 gives 12 words; 256 bits take 8, giving 24. One
    // byte of the hash is therefore enough.
    const int totalBits = entropyBits + entropyBits / 32;
    // Bit 0 is the highest bit of the first byte.
    auto bitAt = [&bits](int i) { return (static_cast<unsigned char>(bits.at(i / 8)) >> (7 - i % 8)) & 1; };

    QStringList phrase;
    for (int start = 0; start < totalBits; start += 11) {
        int index = 0;
        for (int i = start; i < start + 11; ++i)
            index = (index << 1) | bitAt(i);
        phrase.append(words.at(index));
    }
    return phrase.join(QLatin1Char(' '));
}

QString Bip39::generateMnemonic()
{
    QByteArray entropy = crypto::randomBytes(16);
    crypto::WipeOnExit wipeEntropy(entropy);
    return mnemonicFromEntropy(entropy);
}
