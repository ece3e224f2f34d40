/*
 * Checks how the settings file is created, read, refused and restored, and where it and the data
 * folder lie. The settings tests share the single InstallSettings::instance(), so values from one
 * load stay in memory until resetToDefaults() or the next load; a test resets before loading to
 * prove that a value came from disk. A TempRoot gives each of them its own folders. load() returns
 * an empty text on success and the reason otherwise, while loadChecked() adds a status. The files
 * are then read directly, to compare the disk with what the object reports.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "core/settings/AppPaths.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/KeyValueStore.h"
#include "support/Files.h"
#include "support/TempRoot.h"

using testing_support::modeOf;
using testing_support::readFile;
using testing_support::TempRoot;
using testing_support::writeFile;

namespace {
// A file that is missing or holds no JSON object gives an empty object, so the caller sees absent
// keys and no separate error.
QJsonObject readJson(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}
} // namespace

TEST(InstallSettings, FirstLoadWritesOwnerOnlyFileWithGeneratedSecrets)
{
    TempRoot root;
    auto &s = InstallSettings::instance();
    // The object may still hold values of an earlier test, which would hide whether this load
    // generated its own.
    s.resetToDefaults();
    ASSERT_EQ(s.load(), QString());

    const QString path = app_paths::settingsFile();
    // The secrets must not lie in the same folder as the data that depend on them.
    EXPECT_FALSE(path.startsWith(app_paths::dataFolder()));
    // The word struct is required here, since stat also names the function called below.
    struct stat st
    {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QJsonObject stored = readJson(path);
    for (const QString &key : InstallSettings::generatedSecretKeys()) {
        EXPECT_EQ(stored.value(key).toString().size(), 64) << key.toStdString();
        // The value in memory must be the one on disk, or data encrypted in this run could not be
        // read in the next.
        EXPECT_EQ(stored.value(key).toString(), s.value(key));
    }
    EXPECT_NE(s.installationSecretKey(), s.pinPassPhrase());
    // Ordinary defaults are written along with the secrets.
    EXPECT_EQ(stored.value("explorerOrigin").toString(), s.explorerOrigin());

    // A second load keeps the secrets it wrote.
    const QString key = s.installationSecretKey();
    // Clearing the memory first means that the equal key below can only have come from the file.
    s.resetToDefaults();
    ASSERT_EQ(s.load(), QString());
    EXPECT_EQ(s.installationSecretKey(), key);
}

TEST(InstallSettings, FileValuesWinAndBadFileIsAnError)
{
    TempRoot root;
    auto &s = InstallSettings::instance();
    // No load has run in this root yet, so the folder for the hand-written file has to be made
    // first.
    QDir().mkpath(QFileInfo(app_paths::settingsFile()).absolutePath());
    {
        // The inner block closes the file, and so flushes it, before load() reads it.
        QFile f(app_paths::settingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"makerApiOrigin":"http://127.0.0.1:1","pinPassPhrase":"given_phrase_000001"})");
    }
    s.resetToDefaults();
    ASSERT_EQ(s.load(), QString());
    EXPECT_EQ(s.makerApiOrigin(), QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(s.pinPassPhrase(), QStringLiteral("given_phrase_000001"));
    // The file named only one of the two secrets: the given phrase is kept at its own length, and
    // the absent key is generated with 64 characters.
    EXPECT_EQ(s.installationSecretKey().size(), 64);

    // Without a backup to restore it from, a damaged file is an error.
    ASSERT_TRUE(QFile::remove(InstallSettings::backupFile()));
    {
        QFile f(app_paths::settingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not json");
    }
    EXPECT_FALSE(s.load().isEmpty());
}

// New secrets would leave the stored PIN and every phrase and key unreadable:
// while the data folder holds such data, a missing or emptied settings file
// is an error naming the file, and nothing is written.
TEST(InstallSettings, LostSecretsWithEncryptedDataAreRefusedAndNothingIsWritten)
{
    // `bytes` tells a missing file (no value) from one that exists but is empty.
    struct Settings
    {
        const char *name;
        std::optional<QByteArray> bytes; // none: no file
    };
    // The last row is valid JSON with a setting of its own, but its phrase is empty and its key
    // absent, and an empty secret counts as lost.
    const Settings settingsCases[] = {
        {"missing", std::nullopt},
        {"emptied", QByteArray("")},
        {"empty object", QByteArray("{}")},
        {"secrets removed", QByteArray(R"({"makerApiOrigin": "http://127.0.0.1:1", "pinPassPhrase": ""})")},
    };
    struct Data
    {
        const char *name;
        QString file;
        QByteArray bytes;
        QString told;
    };
    // `told` is the wording the error must contain. The second row puts its data only in the
    // store's backup file, so looking at the main store alone would miss it.
    const Data dataCases[] = {
        {"stored PIN", KeyValueStore::kFileName, R"({"password": "encrypted"})", "the PIN"},
        {"legacy wallets in the backup", KeyValueStore::kBackupFileName, R"({"wallet_list": [{"walletName": "A"}]})",
         "the wallet list of an earlier version"},
    };
    for (const Settings &settings : settingsCases) {
        for (const Data &data : dataCases) {
            SCOPED_TRACE(testing::Message() << settings.name << ", " << data.name);
            TempRoot root;
            const QString path = app_paths::settingsFile();
            if (settings.bytes)
                writeFile(path, *settings.bytes);
            const QString store = QDir(root.dataFolder()).filePath(data.file);
            writeFile(store, data.bytes);
            // The list is taken before the load, so that a backup or temporary file left by a
            // refused load shows up as a difference.
            const auto filesBefore = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);

            auto &s = InstallSettings::instance();
            const InstallSettings::LoadOutcome outcome = s.loadChecked(&KeyValueStore::encryptedDataIn);
            EXPECT_EQ(outcome.status, InstallSettings::LoadStatus::SecretsLost);
            EXPECT_TRUE(outcome.error.contains(path)) << outcome.error.toStdString();
            EXPECT_TRUE(outcome.error.contains(data.told)) << outcome.error.toStdString();
            EXPECT_TRUE(outcome.error.contains(QStringLiteral("Restore"))) << outcome.error.toStdString();
            // A plain load() must come to the same refusal without being given the check. It is
            // also a second try, so the file checks below cover both.
            EXPECT_EQ(s.load(), outcome.error);

            // A missing file must stay missing: an empty one created here would change what the
            // next start finds.
            EXPECT_EQ(QFileInfo::exists(path), settings.bytes.has_value());
            if (settings.bytes)
                EXPECT_EQ(readFile(path), *settings.bytes);
            EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), filesBefore);
            EXPECT_EQ(readFile(store), data.bytes);
        }
    }

    // Without such data the first start goes on and makes the secrets.
    for (const Settings &settings : settingsCases) {
        SCOPED_TRACE(settings.name);
        TempRoot root;
        if (settings.bytes)
            writeFile(app_paths::settingsFile(), *settings.bytes);
        // A store file alone is no obstacle: an empty password and an empty wallet list hold
        // nothing that new secrets could make unreadable.
        writeFile(QDir(root.dataFolder()).filePath(KeyValueStore::kFileName), R"({"password": "", "wallet_list": []})");
        ASSERT_EQ(InstallSettings::instance().load(), QString());
        EXPECT_EQ(InstallSettings::instance().pinPassPhrase().size(), 64);
    }
}

// The settings file has an identical owner-only backup beside it, written
// atomically; a damaged, emptied, deleted or secretless file is restored from
// it.
TEST(InstallSettings, BackupCopyRestoresADamagedFile)
{
    TempRoot root;
    auto &s = InstallSettings::instance();
    const QString path = app_paths::settingsFile();
    const QString backup = InstallSettings::backupFile();
    EXPECT_EQ(backup, path + QStringLiteral(".bak"));
    ASSERT_EQ(s.load(), QString());
    const QString secret = s.installationSecretKey();
    // The exact bytes are kept for comparison, since a restored file must match them and not only
    // hold the same secret.
    const QByteArray written = readFile(path);
    EXPECT_EQ(readFile(backup), written);
    EXPECT_EQ(modeOf(backup), 0600u);
    // The data folder holds a PIN from here on.
    writeFile(QDir(root.dataFolder()).filePath(KeyValueStore::kFileName), R"({"password": "encrypted"})");

    // Damaged, emptied, deleted, and valid JSON that lost the secrets.
    for (const std::optional<QByteArray> &damage :
         {std::optional<QByteArray>("{\"installationSecr"), std::optional<QByteArray>(""), std::optional<QByteArray>(),
          std::optional<QByteArray>(R"({"makerApiOrigin": "https://api.example"})")}) {
        SCOPED_TRACE(damage ? damage->toStdString() : "deleted");
        if (damage)
            writeFile(path, *damage);
        else
            QFile::remove(path);
        // Without the reset, the secret in memory could pass for a restored one. The stored PIN
        // also rules out quietly making new secrets.
        s.resetToDefaults();
        ASSERT_EQ(s.load(), QString());
        EXPECT_EQ(s.installationSecretKey(), secret);
        // The backup replaces the file as a whole, so in the last case the other origin written
        // there is gone as well.
        EXPECT_EQ(readFile(path), written);
        EXPECT_EQ(modeOf(path), 0600u);
    }

    // An installation from before the backup gets one at its next start.
    QFile::remove(backup);
    // The settings file is intact here, so the copying goes the other way: the load rebuilds the
    // backup from it.
    ASSERT_EQ(s.load(), QString());
    EXPECT_EQ(readFile(backup), written);
    // A backup without the secrets restores nothing.
    writeFile(path, "damaged");
    // This is a valid JSON object, so it is passed over for its lack of secrets and not for being
    // unreadable.
    writeFile(backup, "{}");
    EXPECT_EQ(s.load(), QStringLiteral("The settings file is not a JSON object: ") + path);
    // The damaged file stays as it was, so whatever can still be recovered from it is not
    // overwritten.
    EXPECT_EQ(readFile(path), QByteArray("damaged"));
}

TEST(AppPaths, DataFolderIsTwoLevelsAboveTheSupportFolderWhetherOrNotItExists)
{
    QTemporaryDir home;
    // A null result means the variable was not set, which differs from set but empty; the end of
    // the test restores each accordingly.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // This must hold before anything is created: otherwise mkpath() below would make a folder in
    // the user's real home.
    ASSERT_TRUE(support.startsWith(home.path()));
    ASSERT_FALSE(QDir(support).exists());

    const QString before = app_paths::dataFolder();
    ASSERT_TRUE(QDir().mkpath(support));
    EXPECT_EQ(app_paths::dataFolder(), before) << "the folder must not move once the support folder exists";
    // cleanPath() resolves the two steps up as text, without looking at the disk, so the result is
    // the same before and after the folder exists. A support folder at home/a/b leads back to
    // home.
    EXPECT_EQ(before, QDir::cleanPath(support + QStringLiteral("/../../Brevane/wallet")));
    EXPECT_FALSE(before.startsWith(support));

    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}

// The settings folder is owner-only whatever the umask, and a wider one left
// by an earlier version is narrowed: no other user may delete the secrets.
TEST(InstallSettings, TheSettingsFolderIsOwnerOnlyUnderAnyUmask)
{
    // With a umask of 0 the system takes no permission away, so the narrow modes below must come
    // from the code itself. The call returns the earlier mask, which is put back at the end.
    const mode_t previous = ::umask(0);
    {
        TempRoot root;
        auto &s = InstallSettings::instance();
        s.resetToDefaults();
        ASSERT_EQ(s.load(), QString());
        const QString folder = QFileInfo(app_paths::settingsFile()).absolutePath();
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(modeOf(app_paths::settingsFile()), 0600u);

        // Qt uses one hex digit each for owner, current user, group and others, so 0x7777 is the
        // 0777 checked next.
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
        ASSERT_EQ(modeOf(folder), 0777u);
        s.resetToDefaults();
        ASSERT_EQ(s.load(), QString());
        // The settings file already exists and is complete, so this load has to narrow the folder
        // even with no secrets to generate.
        EXPECT_EQ(modeOf(folder), 0700u);
    }
    ::umask(previous);
}
