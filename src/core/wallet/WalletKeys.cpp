/*
 * Derives a wallet's key text, address and extended public key from its recovery phrase, on the
 * calling thread or a worker.
 */
#include "core/wallet/WalletKeys.h"

#include "core/common/Async.h"
#include "core/crypto/Bip32.h"
#include "core/crypto/Bip39.h"
#include "core/crypto/Secp256k1.h"
#include "core/crypto/SecureWipe.h"
#include "core/eth/Address.h"

WalletKeysResult WalletKeys::derive(const QString &phrase)
{
    QByteArray seed = Bip39::seed(phrase);
    // Declared after its buffer, the guard is destroyed first, so it wipes live memory, even when
    // a later step throws.
    crypto::WipeOnExit wipeSeed(seed);
    const ExtendedKey account = Bip32::derivePath(Bip32::masterKey(seed), kAccountPath);

    WalletKeysResult result;
    // The zero byte in front makes 33 bytes, hence 66 hex digits starting with "00".
    QByteArray keyText = QByteArray(1, '\0') + account.privateKey;
    crypto::WipeOnExit wipeKeyText(keyText);
    QByteArray keyHex = keyText.toHex();
    crypto::WipeOnExit wipeKeyHex(keyHex);
    result.privateKeyText = QString::fromLatin1(keyHex);
    result.address = addressOf(account.privateKey);
    result.extendedPublicKey = Bip32::serializePublic(account);
    return result;
}

QCoro::Task<WalletKeysResult> WalletKeys::deriveAsync(QString phrase)
{
    // Named, not written inside the co_await: GCC 12 misplaces closure temporaries there.
    auto work = [phrase] { return derive(phrase); };
    co_return co_await async::offThread(std::move(work));
}

QString WalletKeys::addressOf(const QByteArray &privateKey)
{
    // Passing false asks for the uncompressed key; hashing the compressed form would give a
    // different address.
    return eth::addressOfPublicKey(crypto::publicKeyOf(privateKey, false)).toHex();
}
