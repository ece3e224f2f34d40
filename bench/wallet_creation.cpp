// Creating a wallet from its phrase: the whole flow to a stored row (seed and
// key derivation, two encryptions, existence check, insert), the same work
// without the event loop and the store, and, beside them, only the key
// derivation rounds the flow cannot avoid (seed: 2048 x PBKDF2-HMAC-SHA512;
// each encryption: 10000 x PBKDF2-HMAC-SHA512 and 1000 x PBKDF2-HMAC-SHA256),
// run through OpenSSL directly.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <memory>

#include "ScratchFolder.h"
#include "core/common/Registry.h"
#include "core/crypto/Aes256Gcm.h"
#include "core/crypto/Bip39.h"
#include "core/crypto/Encryption.h"
#include "core/settings/AppPaths.h"
#include "core/settings/InstallSettings.h"
#include "core/wallet/WalletUtil.h"
#include "store/DBController.h"
#include "store/database/Database.h"
#include "store/wallet/WalletService.h"
#include "support/StoreBench.h"

namespace {

const QString kInstallKey = QString(64, QLatin1Char('c'));
const QString kPhrase = QStringLiteral(
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about");

// Each iteration stores a new wallet: a fresh phrase, so no address repeats.
void BM_CreateWalletToStoredRow(benchmark::State &state)
{
    testing_support::ScratchFolder dir;
    app_paths::setRootForTests(dir.path());
    InstallSettings::instance().setValue(QStringLiteral("installationSecretKey"), kInstallKey);
    auto controller = std::make_unique<DBController>(constructDb());
    Registry::put<DBController>(controller.get());

    for (auto _ : state) {
        const QString address = bench::finish(
            WalletService::createWallet(Bip39::generateMnemonic(), QStringLiteral("Bench")));
        if (!address.startsWith(QStringLiteral("0x"))) {
            state.SkipWithError(address.toStdString().c_str());
            break;
        }
    }
    Registry::remove<DBController>();
    controller.reset();
    app_paths::setRootForTests(QString());
}
BENCHMARK(BM_CreateWalletToStoredRow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same derivation and encryptions on the calling thread, no store.
void BM_DeriveAndEncryptBoth(benchmark::State &state)
{
    for (auto _ : state) {
        const WalletKeysResult keys = WalletUtil::generatePrivateKey(kPhrase);
        const QString effective = keys.address + kInstallKey;
        for (const QString &secret : {keys.privateKeyText, kPhrase}) {
            const QByteArray salt = Aes256Gcm::randomBytes(Aes256Gcm::kSaltSize);
            const QByteArray nonce = Aes256Gcm::randomBytes(Aes256Gcm::kNonceSize);
            benchmark::DoNotOptimize(Encryption::encryptWith(secret, effective, salt, nonce));
        }
    }
}
BENCHMARK(BM_DeriveAndEncryptBoth)->Unit(benchmark::kMillisecond)->UseRealTime();

void pbkdf2(const QByteArray &password, const QByteArray &salt, int rounds, const EVP_MD *md, int length)
{
    unsigned char out[64];
    PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                      int(salt.size()), rounds, md, length, out);
    benchmark::DoNotOptimize(out);
}

// The floor: only the key derivation rounds of one creation.
void BM_MandatedKdfRoundsAlone(benchmark::State &state)
{
    const QByteArray phrase = kPhrase.toLatin1();
    const QByteArray password = (QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94") + kInstallKey).toUtf8();
    const QByteArray salt(16, '\x5a');
    for (auto _ : state) {
        pbkdf2(phrase, QByteArrayLiteral("mnemonic"), 2048, EVP_sha512(), 64);
        for (int encryption = 0; encryption < 2; ++encryption) {
            pbkdf2(password, salt, 10000, EVP_sha512(), 32);
            pbkdf2(password, QByteArray(), 1000, EVP_sha256(), 32);
        }
    }
}
BENCHMARK(BM_MandatedKdfRoundsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
