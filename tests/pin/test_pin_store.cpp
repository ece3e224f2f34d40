// The stored PIN end to end: the PIN store under "password" and the PIN
// manager's check reading it.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/crypto/Encryption.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/KeyValueStore.h"
#include "core/storage/LocalStorageService.h"
#include "core/storage/PinStore.h"
#include "core/storage/Storage.h"
#include "support/LogCapture.h"
#include "support/TempRoot.h"
#include "ui/PinFixture.h"

using testing_support::runTask;

namespace {
// The leading zero matters: the PIN must survive as text, since a number would lose it.
const QString kPin = QStringLiteral("052019");

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Runs the PIN manager from the UI fixture against real storage in a temporary folder, so a check
// goes through the store's own reading and decrypting.
class StoredPin : public PinUiTest
{
protected:
    void SetUp() override
    {
        PinUiTest::SetUp();
        // An empty string means success. The fatal assertion in set-up keeps the test body from
        // running without storage.
        ASSERT_EQ(openStorage(root.dataFolder()), QString());
        // The manager gets the function, not a PIN, so a test can store its PIN after set-up and
        // still have the check find it.
        PasswordManager::instance().setStoredPinSource(&PinStore::readPin);
    }

    void TearDown() override
    {
        // Storage closes while its folder still exists: root is a member, destroyed only after
        // TearDown has run.
        closeStorage();
        PinUiTest::TearDown();
    }

    // checkPin must answer false at once, without a sheet.
    void expectRefusedWithoutSheet(const char *why)
    {
        auto pending = PasswordManager::instance().checkPin(window.get());
        EXPECT_FALSE(runTask(std::move(pending))) << why;
        EXPECT_EQ(host->depth(), 0) << why;
    }

    testing_support::TempRoot root;
};

TEST_F(StoredPin, NoStoredPinAnswersFalseWithoutASheet)
{
    auto pending = PasswordManager::instance().checkPin(window.get());
    // Looked at before the task is run to its end, so a sheet opened at the start would show here.
    EXPECT_EQ(host->depth(), 0);
    EXPECT_FALSE(runTask(std::move(pending)));
    EXPECT_EQ(runTask(PinStore::readPin()), std::nullopt);
}

TEST_F(StoredPin, WrongThenRightPinAfterStoring)
{
    testing_support::LogCapture log;
    ASSERT_EQ(runTask(PinStore::storePin(kPin)), QString());

    auto pending = PasswordManager::instance().checkPin(window.get());
    // Waits up to 1500 × 20 ms = 30 s, and ends as soon as the sheet is there.
    for (int i = 0; i < 1500 && !sheet(); ++i)
        testing_support::spinFor(20); // the stored PIN is decrypted off the UI thread
    ASSERT_NE(sheet(), nullptr);

    // Differs from the stored PIN in the last digit only, so a comparison of just the first digits
    // would fail the test.
    type(QStringLiteral("052018"));
    ASSERT_NE(BrevaneToast::current(), nullptr);
    EXPECT_EQ(BrevaneToast::current()->message(), QStringLiteral("PIN mismatch"));
    ASSERT_EQ(host->depth(), 1) << "the sheet stays open";
    // The entry must be empty again, or the six digits typed next would be added to the wrong
    // ones.
    EXPECT_EQ(sheet()->enteredPin(), QString());
    EXPECT_EQ(sheet()->dots()->filled(), 0);

    type(kPin);
    // This is the check begun before the wrong entry: a mismatch leaves it waiting, and the right
    // PIN completes it.
    EXPECT_TRUE(runTask(std::move(pending)));
    EXPECT_EQ(host->depth(), 0);
    EXPECT_FALSE(log.contains(kPin)) << log.joined().toStdString();
}

TEST_F(StoredPin, UnreadableStoredValuesAnswerFalseWithoutASheet)
{
    const Encryption encryption(InstallSettings::instance().installationSecretKey());
    // Uses the installation's real key, so the pass phrase alone makes this value unreadable.
    const QString otherPhrase = runTask(encryption.encrypt(kPin, QStringLiteral("another pass phrase")));
    const std::pair<const char *, QJsonValue> cases[] = {
        {"a number", QJsonValue(123456)},
        {"an object", QJsonObject{{"pin", kPin}}},
        {"text that is no secret", QJsonValue(QStringLiteral("not an encrypted text"))},
        {"encrypted under another pass phrase", QJsonValue(otherPhrase)},
    };
    for (const auto &[why, value] : cases) {
        // Writes past PinStore, which would refuse or encrypt the value; each case replaces the
        // one before it.
        storage().write(LocalStorageService::kPasswordKey, value);
        expectRefusedWithoutSheet(why);
    }
}

TEST_F(StoredPin, StoredFormAndNoClearTextAnywhere)
{
    testing_support::LogCapture log;
    ASSERT_EQ(runTask(PinStore::storePin(kPin)), QString());

    // What reached the disk, not the in-memory map.
    const QByteArray file = readFile(storage().filePath());
    const QJsonValue stored = QJsonDocument::fromJson(file).object().value(QStringLiteral("password"));
    // Stops here if the file was unreadable or lacks the key, so the search for clear text below
    // never passes on an empty file.
    ASSERT_TRUE(stored.isString());
    EXPECT_EQ(stored.toString().size(), 216);
    const Encryption encryption(InstallSettings::instance().installationSecretKey());
    // Decrypts the disk's text without PinStore, which shows that the key and the pass phrase are
    // the ones in use.
    EXPECT_EQ(runTask(encryption.decrypt(stored.toString(), testing_support::TempRoot::kPinPassPhrase)), kPin);
    EXPECT_EQ(runTask(PinStore::readPin()), std::optional<QString>(kPin));

    EXPECT_FALSE(file.contains(kPin.toLatin1()));
    EXPECT_FALSE(readFile(storage().backupFilePath()).contains(kPin.toLatin1()));
    EXPECT_FALSE(log.contains(kPin)) << log.joined().toStdString();
}

TEST_F(StoredPin, RefusedPinsAndAFailingWriteAnswerAnErrorText)
{
    // One digit short, one too many, a letter among six characters, and nothing at all.
    for (const char *bad : {"12345", "1234567", "12a456", ""})
        EXPECT_FALSE(runTask(PinStore::storePin(QString::fromLatin1(bad))).isEmpty()) << bad;
    EXPECT_FALSE(storage().contains(LocalStorageService::kPasswordKey));

    ASSERT_EQ(runTask(PinStore::storePin(kPin)), QString());
    const QJsonValue before = storage().read(LocalStorageService::kPasswordKey);

    // A folder where the store's file should be: no write can replace it,
    // whoever runs the test.
    testing_support::LogCapture log;
    // The file has to go first, because mkdir fails on a path that exists.
    ASSERT_TRUE(QFile::remove(storage().filePath()));
    ASSERT_TRUE(QDir().mkdir(storage().filePath()));
    const QString error = runTask(PinStore::storePin(QStringLiteral("111111")));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(QStringLiteral("111111")));
    EXPECT_FALSE(log.contains(QStringLiteral("111111")));
    EXPECT_EQ(storage().read(LocalStorageService::kPasswordKey), before) << "the old PIN stays in force";
    // The failed write must leave the earlier PIN readable through PinStore too, not only its raw
    // value unchanged.
    EXPECT_EQ(runTask(PinStore::readPin()), std::optional<QString>(kPin));
}
