#include <QByteArray>
#include <gtest/gtest.h>

#include <openssl/crypto.h>

#include <cstdlib>
#include <stdexcept>

#include "core/common/Async.h"
#include "core/crypto/Aes256Cbc.h"
#include "core/crypto/Aes256Gcm.h"
#include "core/crypto/Encryption.h"
#include "core/settings/InstallSettings.h"
#include "support/TaskRunner.h"
#include "support/TempRoot.h"

using testing_support::runTask;
using testing_support::TempRoot;

namespace {

const QByteArray kSalt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
const QByteArray kNonce = QByteArray::fromHex("101112131415161718191a1b");
const QString kKeyText = QStringLiteral("00") + QString(64, QLatin1Char('a'));
const QString kInstallKey = QString::fromLatin1(TempRoot::kSecretKey);

QString encrypt(const QString &plain, const QString &password)
{
    return runTask(Encryption(kInstallKey).encrypt(plain, password));
}

QString decrypt(const QString &text, const QString &password)
{
    return runTask(Encryption(kInstallKey).decrypt(text, password));
}

// Splits an encrypted-secret text into its inner hex (for tampering) and
// wraps a (changed) inner hex again under the same effective password.
QString innerOf(const QString &text, const QString &effective)
{
    return QString::fromLatin1(QByteArray::fromBase64(Aes256Cbc::decrypt(effective, text).toLatin1()));
}

QString wrapInner(const QString &inner, const QString &effective)
{
    return Aes256Cbc::encrypt(effective, QString::fromLatin1(inner.toLatin1().toBase64()));
}

class EncryptionTest : public ::testing::Test
{
protected:
    TempRoot root;
};

} // namespace

// Expected texts were computed independently (Node.js crypto: pbkdf2Sync,
// aes-256-gcm, aes-256-ecb for the IV, aes-256-cbc) from the same salt,
// nonce and effective password.
TEST_F(EncryptionTest, KnownAnswerWithGivenSaltAndNonce)
{
    struct Case
    {
        QString plain;
        QString password;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("123456"), QString::fromLatin1(TempRoot::kPinPassPhrase),
         QStringLiteral(
             "pcBFl61ifxYWOnZ+/F1QqVdZDsRAmBVYEdW/YhExDgC7fkhK3Ety6xUnqFVKMmfcOxyVbn5kNa73jALVA6AL7lqY282G6TXdGFdd"
             "rEOBOu1RQMU85cXWQOMdcLxoZfxLb7ObTNYcb/b+eRbPUvc5z0JUc4Gm6uAvIi+P2HZVVKYmUdWhXJ0O7EVL+MS91Hm1idH0"
             "3lsYF0GXT1ULI5VxCw==")},
        // Non-ASCII: UTF-8 for the inner key and the plain text, low bytes of
        // the UTF-16 units for the outer key.
        {QStringLiteral("héllo wörld ✓"), QStringLiteral("pässword"),
         QStringLiteral(
             "itQ/JmWd21Bkvo29z9QfGINULWCc5VXnPAlLg6PXwaz1hAqCHarV1jfXJTd7KGIHE4gyUs6S7ilPXHFnvkTnoCiegbZp3aYaf4CJ"
             "a7RP/XhyVFepPVN3OVCNX17MqvaLL0ObkY5ZwJewdJULQZnswHihjiArpzziVZsD94KeuxYTtxYMRqShq5nHdEXyhlwE0yRV"
             "Iw8wcu7dm7fl4BVEkzNN6Ccpq/FtRKWFQ5v4C1SOvQdMSYK17juD1bw9on+2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        const QString text = runTask(Encryption(kInstallKey).encrypt(c.plain, c.password, kSalt, kNonce));
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(decrypt(c.expected, c.password), c.plain);
    }
}

TEST_F(EncryptionTest, LengthsAndRoundTrips)
{
    struct Case
    {
        QString plain;
        int length;
    };
    const Case cases[] = {{QStringLiteral("123456"), 216}, {kKeyText, 428}, {QString(), 192}};
    for (const Case &c : cases) {
        const QString text = encrypt(c.plain, QStringLiteral("0xabc"));
        EXPECT_EQ(text.size(), c.length) << c.plain.toStdString();
        EXPECT_EQ(decrypt(text, QStringLiteral("0xabc")), c.plain);
        EXPECT_EQ(innerOf(text, QStringLiteral("0xabc") + kInstallKey).size(), 2 * (44 + c.plain.toUtf8().size()));
    }

    // Fresh salt and nonce every time, but the same password-derived IV.
    const QString a = encrypt(kKeyText, QStringLiteral("0xabc"));
    const QString b = encrypt(kKeyText, QStringLiteral("0xabc"));
    EXPECT_NE(a, b);
    EXPECT_EQ(QByteArray::fromBase64(a.toLatin1()).left(16), QByteArray::fromBase64(b.toLatin1()).left(16));
    EXPECT_EQ(decrypt(b, QStringLiteral("0xabc")), kKeyText);
}

TEST_F(EncryptionTest, WrongPasswordAndDamagedTextsFail)
{
    const QString password = QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94");
    const QString effective = password + kInstallKey;
    const QString text = encrypt(kKeyText, password);
    const QString inner = innerOf(text, effective);
    QByteArray raw = QByteArray::fromBase64(text.toLatin1());

    auto flippedOuter = [&](qsizetype at) {
        QByteArray r = raw;
        r[at] = static_cast<char>(r.at(at) ^ 0x01);
        return QString::fromLatin1(r.toBase64());
    };
    auto flippedInner = [&](qsizetype at) {
        QString s = inner;
        s[at] = s.at(at) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        return wrapInner(s, effective);
    };

    struct Case
    {
        const char *name;
        QString text;
        QString password;
    };
    const Case cases[] = {
        {"wrong password", text, QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda95")},
        {"empty text", QString(), password},
        {"shorter than one block", QStringLiteral("AAAAAAAA"), password},
        {"IV only", QString::fromLatin1(raw.left(16).toBase64()), password},
        {"not Base64", QStringLiteral("%%%%") + text, password},
        {"partial block", QString::fromLatin1(raw.left(raw.size() - 3).toBase64()), password},
        {"outer IV byte flipped", flippedOuter(3), password},
        {"outer ciphertext byte flipped", flippedOuter(raw.size() - 20), password},
        {"outer last byte flipped", flippedOuter(raw.size() - 1), password},
        {"inner salt digit flipped", flippedInner(0), password},
        {"inner ciphertext digit flipped", flippedInner(60), password},
        {"inner tag digit flipped", flippedInner(inner.size() - 1), password},
        {"inner odd digit count", wrapInner(inner.left(inner.size() - 1), effective), password},
        {"inner not hex", wrapInner(QStringLiteral("zz") + inner.mid(2), effective), password},
        {"inner too short", wrapInner(inner.left(86), effective), password},
    };
    for (const Case &c : cases) {
        EXPECT_THROW(decrypt(c.text, c.password), std::exception) << c.name;
    }
}

TEST_F(EncryptionTest, UpperCaseInnerHexDecrypts)
{
    const QString effective = QStringLiteral("pw") + kInstallKey;
    const QString text = encrypt(QStringLiteral("654321"), QStringLiteral("pw"));
    const QString upper = wrapInner(innerOf(text, effective).toUpper(), effective);
    EXPECT_EQ(decrypt(upper, QStringLiteral("pw")), QStringLiteral("654321"));
}

TEST_F(EncryptionTest, InstallationKeyRules)
{
    // Written before the installation had a key: opens through the second try.
    const QString legacy = Encryption::encryptWith(kKeyText, QStringLiteral("0xabc"), kSalt, kNonce);
    EXPECT_EQ(decrypt(legacy, QStringLiteral("0xabc")), kKeyText);

    // Written under one installation key: does not open under another, and
    // only the key given counts, not what the settings hold now.
    const QString current = encrypt(kKeyText, QStringLiteral("0xabc"));
    const Encryption other(QStringLiteral("another-installation"));
    EXPECT_THROW(runTask(other.decrypt(current, QStringLiteral("0xabc"))), std::exception);
    InstallSettings::instance().setValue(QStringLiteral("installationSecretKey"), QStringLiteral("another-installation"));
    EXPECT_EQ(decrypt(current, QStringLiteral("0xabc")), kKeyText);

    // No key: nothing new is encrypted, old texts still open.
    const Encryption keyless{QString()};
    EXPECT_THROW(runTask(keyless.encrypt(kKeyText, QStringLiteral("0xabc"))), std::runtime_error);
    EXPECT_EQ(runTask(keyless.decrypt(legacy, QStringLiteral("0xabc"))), kKeyText);
    try {
        runTask(keyless.decrypt(legacy, QString()));
        ADD_FAILURE() << "empty password accepted";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "password must not be empty");
    }
}

TEST_F(EncryptionTest, EmptyEffectivePasswordIsRefused)
{
    EXPECT_THROW((void)Encryption::encryptWith(QStringLiteral("x"), QString(), kSalt, kNonce), std::invalid_argument);
    EXPECT_THROW(Aes256Cbc::encrypt(QString(), QStringLiteral("x")), std::invalid_argument);
    // The caller's password may be empty while the installation key is set.
    EXPECT_EQ(decrypt(encrypt(QStringLiteral("x"), QString()), QString()), QStringLiteral("x"));
}

TEST_F(EncryptionTest, HighByteOfCodeUnitMattersOnlyToInnerKey)
{
    // U+0141 and 'A' (U+0041) share their low byte.
    const QString a = QStringLiteral("pass\u0141");
    const QString b = QStringLiteral("passA");
    EXPECT_EQ(Aes256Cbc::deriveKey(a), Aes256Cbc::deriveKey(b));
    EXPECT_NE(Aes256Gcm::deriveKeySync(a, kSalt), Aes256Gcm::deriveKeySync(b, kSalt));

    const QString text = Encryption::encryptWith(QStringLiteral("123456"), a, kSalt, kNonce);
    EXPECT_NO_THROW(Aes256Cbc::decrypt(b, text)); // outer layer opens
    try {
        (void)Encryption::decryptWith(text, b);
        ADD_FAILURE() << "wrong inner key accepted";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("wrong password"), std::string::npos) << e.what();
    }
}

TEST(Aes256CbcPadding, PadAndUnpad)
{
    struct Case
    {
        int size;
        int added;
    };
    for (const Case c : {Case{0, 16}, Case{1, 15}, Case{15, 1}, Case{16, 16}, Case{17, 15}}) {
        const QByteArray plain(c.size, 'x');
        const QByteArray padded = Aes256Cbc::pad(plain);
        ASSERT_EQ(padded.size(), c.size + c.added);
        EXPECT_EQ(padded.right(c.added), QByteArray(c.added, static_cast<char>(c.added)));
        EXPECT_EQ(Aes256Cbc::unpad(padded), plain);
    }
    const QByteArray bad[] = {QByteArray(), QByteArray(16, '\0'), QByteArray(16, '\x11'),
                              QByteArray(14, 'x') + QByteArray("\x03\x02", 2), QByteArray("\x05\x05\x05", 3)};
    for (const QByteArray &b : bad)
        EXPECT_THROW(Aes256Cbc::unpad(b), std::runtime_error) << b.toHex().toStdString();
}

TEST(Aes256GcmLayer, AsyncOperationsAgreeWithSyncOnes)
{
    const QString inner = runTask(Aes256Gcm::encrypt(QStringLiteral("secret"), QStringLiteral("pw")));
    EXPECT_EQ(inner.size(), 2 * (44 + 6));
    EXPECT_EQ(inner, inner.toLower());
    EXPECT_EQ(runTask(Aes256Gcm::decrypt(inner, QStringLiteral("pw"))), QStringLiteral("secret"));
    EXPECT_EQ(runTask(Aes256Gcm::deriveKey(QStringLiteral("pw"), kSalt)),
              Aes256Gcm::deriveKeySync(QStringLiteral("pw"), kSalt));
    EXPECT_EQ(Aes256Gcm::randomBytes(16).size(), 16);
    EXPECT_NE(Aes256Gcm::randomBytes(16), Aes256Gcm::randomBytes(16));
}

// A worker that used OpenSSL and ends only after the library's own exit
// clean-up ran, as a pool thread still ending at the process's exit may: its
// OpenSSL state must have been freed with its job, since the library no longer
// frees it when the thread ends. Under LeakSanitizer, the child process's
// exit code says whether anything was lost.
TEST(WorkerLibraryState, AWorkerThatEndsAfterTheLibrarysCleanUpLeavesNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto work = [] { return Encryption(kInstallKey).encrypt(QStringLiteral("phrase"), QStringLiteral("pin")); };
            (void)runTask(work()); // its key derivation runs on a worker
            OPENSSL_cleanup();
            delete async::workPool(); // its threads end now, after the clean-up
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
