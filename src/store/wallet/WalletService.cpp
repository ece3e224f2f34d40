#include "store/wallet/WalletService.h"

#include <QPointer>
#include <QStringList>

#include <stdexcept>

#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "core/crypto/Encryption.h"
#include "core/settings/InstallSettings.h"
#include "core/wallet/WalletUtil.h"
#include "store/DBController.h"

namespace {

// Said instead of an error text that would carry a secret (or says nothing).
const QString kWithheldError = QStringLiteral("Wallet could not be created");

void requireStore(const QPointer<DBController> &controller)
{
    if (!controller)
        throw std::runtime_error("The wallet store is not available");
}

// No error text of ours quotes its input, but texts also come from libraries
// and SQLite: never let one echo the phrase or the key to a toast or the log.
QString safeErrorText(const QString &text, const QStringList &secrets)
{
    if (text.trimmed().isEmpty())
        return kWithheldError;
    for (const QString &secret : secrets) {
        if (!secret.isEmpty() && text.contains(secret, Qt::CaseInsensitive))
            return kWithheldError;
    }
    return text;
}

// Secrets are encrypted under the installation's secret key.
Encryption installationEncryption()
{
    return Encryption(InstallSettings::instance().installationSecretKey());
}

// The password of a wallet's secrets.
QString secretsPassword(const QString &address)
{
    return address.toLower();
}

} // namespace

QCoro::Task<QString> WalletService::decryptPrivateKey(Wallet wallet)
{
    return installationEncryption().decrypt(wallet.walletPrivateKey, secretsPassword(wallet.walletAddress));
}

QCoro::Task<QString> WalletService::createWallet(QString phrase, QString name)
{
    QString rawKeyHex; // known once derived; kept only to screen error texts
    QString error;
    try {
        QPointer<DBController> controller = Registry::find<DBController>();
        requireStore(controller);

        // Named, not written inside the co_await: GCC 12 misplaces closure temporaries there.
        auto derive = [phrase] { return WalletUtil::generatePrivateKey(phrase); };
        const WalletKeysResult keys = co_await async::offThread(std::move(derive));
        rawKeyHex = keys.privateKeyText.mid(2);
        const QString password = secretsPassword(keys.address);

        const Encryption encryption = installationEncryption();
        const QString encryptedKey = co_await encryption.encrypt(keys.privateKeyText, password);
        const QString encryptedPhrase = co_await encryption.encrypt(phrase, password);

        requireStore(controller);
        const bool mayAdd = co_await controller->checkWalletIsExist(password);
        if (!mayAdd)
            co_return kAlreadyExists;

        requireStore(controller);
        const QString walletName = name.isEmpty() ? kDefaultName : name;
        // Awaited: the address is the answer only once the row is committed.
        co_await controller->addNewWallet(walletName, keys.address, encryptedPhrase, encryptedKey, keys.extendedPublicKey);
        co_return keys.address;
    } catch (const std::exception &e) {
        error = errorText(e);
    } catch (...) {
        error.clear();
    }
    const QStringList secrets{phrase, rawKeyHex};
    const QString text = safeErrorText(error, secrets);
    Log::write(QStringLiteral("Create Wallet Error == ") + text);
    co_return text;
}
