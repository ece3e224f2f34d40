// Cost of protecting one private-key text: a whole encryption, a whole
// decryption (first attempt succeeds), and the two key derivations alone.
// The synchronous cores are what the async API runs on its worker thread.
#include <benchmark/benchmark.h>

#include "core/crypto/Aes256Cbc.h"
#include "core/crypto/Aes256Gcm.h"
#include "core/crypto/Encryption.h"

namespace {
const QString kKeyText = QStringLiteral("00") + QString(64, QLatin1Char('7'));
const QString kPassword = QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94");
const QString kInstallKey = QString(64, QLatin1Char('c'));

void BM_Encrypt(benchmark::State &state)
{
    const QString effective = kPassword + kInstallKey;
    for (auto _ : state) {
        const QByteArray salt = Aes256Gcm::randomBytes(Aes256Gcm::kSaltSize);
        const QByteArray nonce = Aes256Gcm::randomBytes(Aes256Gcm::kNonceSize);
        benchmark::DoNotOptimize(Encryption::encryptWith(kKeyText, effective, salt, nonce));
    }
}
BENCHMARK(BM_Encrypt)->Unit(benchmark::kMillisecond);

void BM_Decrypt(benchmark::State &state)
{
    const QString text = Encryption::encryptWith(kKeyText, kPassword + kInstallKey,
                                                 Aes256Gcm::randomBytes(Aes256Gcm::kSaltSize),
                                                 Aes256Gcm::randomBytes(Aes256Gcm::kNonceSize));
    for (auto _ : state)
        benchmark::DoNotOptimize(Encryption::decryptWithFallback(text, kPassword, kInstallKey));
}
BENCHMARK(BM_Decrypt)->Unit(benchmark::kMillisecond);

// A text from before the installation key: the first attempt fails, the
// second opens it, so both derivations run twice.
void BM_DecryptLegacy(benchmark::State &state)
{
    const QString text = Encryption::encryptWith(kKeyText, kPassword, Aes256Gcm::randomBytes(Aes256Gcm::kSaltSize),
                                                 Aes256Gcm::randomBytes(Aes256Gcm::kNonceSize));
    for (auto _ : state)
        benchmark::DoNotOptimize(Encryption::decryptWithFallback(text, kPassword, kInstallKey));
}
BENCHMARK(BM_DecryptLegacy)->Unit(benchmark::kMillisecond);

void BM_InnerKeyDerivation(benchmark::State &state)
{
    const QByteArray salt = Aes256Gcm::randomBytes(Aes256Gcm::kSaltSize);
    for (auto _ : state)
        benchmark::DoNotOptimize(Aes256Gcm::deriveKeySync(kPassword + kInstallKey, salt));
}
BENCHMARK(BM_InnerKeyDerivation)->Unit(benchmark::kMillisecond);

void BM_OuterKeyDerivation(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Aes256Cbc::deriveKey(kPassword + kInstallKey));
}
BENCHMARK(BM_OuterKeyDerivation)->Unit(benchmark::kMillisecond);
} // namespace
