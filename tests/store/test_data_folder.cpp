// Start-up's claim on the data folder: owner-only modes, one running copy per
// folder, the installation secrets guarded by the data they unlock, and
// damaged store copies reported.
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "StoreFixture.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/DataFolder.h"
#include "core/storage/KeyValueStore.h"
#include "core/storage/Storage.h"
#include "store/startup/DataFolderStartup.h"
#include "support/Files.h"
#include "support/OtherCopy.h"
#include "support/ScratchFolder.h"

using Outcome = startup::DataFolderReport::Outcome;
using testing_support::modeOf;
using testing_support::OtherCopy;
using testing_support::writeFile;

namespace {

// Every file below `root` with its content.
std::map<QString, QByteArray> snapshot(const QString &root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files[path] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

class DataFolderTest : public store_test::StoreTest
{
protected:
    void TearDown() override { closeStorage(); }
    QString folder() const { return app_paths::dataFolder(); }
    QString inFolder(const QString &name) const { return QDir(folder()).filePath(name); }
};

} // namespace

TEST_F(DataFolderTest, FirstStartLeavesTheFolderAndItsFilesOwnerOnly)
{
    const startup::DataFolderReport report = startup::openDataFolder();
    ASSERT_EQ(report.outcome, Outcome::Ready) << report.message.toStdString();
    EXPECT_TRUE(report.message.isEmpty());
    storage().write(QStringLiteral("password"), QStringLiteral("encrypted"));
    ASSERT_EQ(run(storage().flush()), QString());
    run(db->getAllWallets());

    EXPECT_EQ(modeOf(folder()), 0700u);
    const QStringList files = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name :
         {KeyValueStore::kFileName, KeyValueStore::kBackupFileName, Database::fileName(), data_folder::kLockFileName})
        EXPECT_TRUE(files.contains(name)) << name.toStdString();
    for (const QString &name : files)
        EXPECT_EQ(modeOf(inFolder(name)), 0600u) << name.toStdString();
    EXPECT_EQ(modeOf(app_paths::settingsFile()), 0600u);
    EXPECT_EQ(modeOf(InstallSettings::backupFile()), 0600u);
}

TEST_F(DataFolderTest, StartOverOlderWiderModesNarrowsThem)
{
    // As an earlier version left them: the folder 0755, the files 0644.
    writeFile(inFolder(KeyValueStore::kFileName), R"({"SELECTED_CHAIN_ID": "2"})");
    writeFile(inFolder(KeyValueStore::kBackupFileName), R"({"SELECTED_CHAIN_ID": "2"})");
    writeFile(inFolder(Database::fileName()), QByteArray()); // an empty SQLite file
    // Its write-ahead log and index as a crashed run left them, open to all.
    writeFile(inFolder(Database::fileName() + QStringLiteral("-wal")), QByteArray());
    writeFile(inFolder(Database::fileName() + QStringLiteral("-shm")), QByteArray());
    ASSERT_TRUE(QFile::setPermissions(folder(), QFileDevice::Permissions(0x7755)));
    for (const QString &name : QDir(folder()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::setPermissions(inFolder(name), QFileDevice::Permissions(0x6644)));
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        ASSERT_TRUE(QFile::setPermissions(inFolder(Database::fileName() + suffix), QFileDevice::Permissions(0x6666)));
    ASSERT_EQ(modeOf(inFolder(Database::fileName())), 0644u);
    ASSERT_EQ(modeOf(folder()), 0755u);

    ASSERT_EQ(startup::openDataFolder().outcome, Outcome::Ready);
    run(db->getAllWallets());
    EXPECT_EQ(storage().read("SELECTED_CHAIN_ID"), QJsonValue("2"));
    EXPECT_EQ(modeOf(folder()), 0700u);
    const QStringList files = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(files.contains(Database::fileName() + QStringLiteral("-wal")));
    EXPECT_TRUE(files.contains(Database::fileName() + QStringLiteral("-shm")));
    for (const QString &name : files)
        EXPECT_EQ(modeOf(inFolder(name)), 0600u) << name.toStdString();
}

// A database that cannot be read may hold wallets all the same: with the
// settings gone, no new secrets are made beside it.
TEST_F(DataFolderTest, UnreadableDatabaseWithTheSettingsGoneIsRefused)
{
    run(db->insertNewWallet(walletRow(kAddrA)));
    db.reset();
    QFile::remove(app_paths::settingsFile());
    QFile::remove(InstallSettings::backupFile());
    const QString file = inFolder(Database::fileName());
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
    QByteArray bytes = testing_support::readFile(file);
    ASSERT_GT(bytes.size(), 100);
    bytes.replace(0, 16, QByteArray(16, 'x')); // the header's magic text
    writeFile(file, bytes);

    EXPECT_TRUE(startup::databaseHoldsWallets(file));
    const startup::DataFolderReport report = startup::openDataFolder();
    EXPECT_EQ(report.outcome, Outcome::SettingsLost) << report.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(app_paths::settingsFile()));
    EXPECT_FALSE(QFileInfo::exists(InstallSettings::backupFile()));

    // An empty file, as a creation cut off before its schema leaves, holds none.
    writeFile(file, QByteArray());
    EXPECT_FALSE(startup::databaseHoldsWallets(file));
}

TEST_F(DataFolderTest, SecondCopyIsRefusedAndChangesNothing)
{
    // A wallet that has run before.
    ASSERT_EQ(startup::openDataFolder().outcome, Outcome::Ready);
    storage().write(QStringLiteral("password"), QStringLiteral("encrypted"));
    closeStorage();

    // Now another copy holds the folder, as if started first.
    const QString otherRoot = QDir(root.path()).filePath(QStringLiteral("other"));
    app_paths::setRootForTests(otherRoot);
    ASSERT_TRUE(QDir().mkpath(otherRoot));
    for (const QString &name :
         {QStringLiteral("config/installation.json"), QStringLiteral("config/installation.json.bak")}) {
        QDir().mkpath(QFileInfo(QDir(otherRoot).filePath(name)).absolutePath());
        ASSERT_TRUE(QFile::copy(QDir(root.path()).filePath(name), QDir(otherRoot).filePath(name)));
    }
    writeFile(inFolder(KeyValueStore::kFileName), R"({"password": "encrypted"})");
    OtherCopy other(folder());
    ASSERT_TRUE(other.holds());
    const auto before = snapshot(otherRoot);

    const startup::DataFolderReport report = startup::openDataFolder();
    EXPECT_EQ(report.outcome, Outcome::AlreadyRunning);
    EXPECT_TRUE(report.message.startsWith(QStringLiteral("Brevane Wallet is already open"))) << report.message.toStdString();
    // Whatever else opens the folder first is refused the same way.
    EXPECT_EQ(openStorage(), report.message);
    EXPECT_FALSE(storageIsOpen());
    auto second = constructDb();
    EXPECT_EQ(failure(second->getAllWallets()), report.message);
    EXPECT_EQ(snapshot(otherRoot), before);

    // A copy that crashed holds nothing.
    other.crash();
    EXPECT_EQ(startup::openDataFolder().outcome, Outcome::Ready);
}

TEST_F(DataFolderTest, LostSettingsWithWalletsInTheDatabaseAreRefused)
{
    // Wallet rows in the database; the store holds no PIN yet.
    run(db->insertNewWallet(walletRow(kAddrA)));
    // A run that stopped abruptly leaves its newest rows in the write-ahead
    // log beside the file: the probe reads them too.
    {
        const QString crashed = root.path() + QStringLiteral("/crashed");
        ASSERT_TRUE(QDir().mkpath(crashed));
        for (const QString &suffix : {QString(), QStringLiteral("-wal")})
            ASSERT_TRUE(QFile::copy(inFolder(Database::fileName()) + suffix, crashed + QStringLiteral("/db") + suffix));
        EXPECT_TRUE(startup::databaseHoldsWallets(crashed + QStringLiteral("/db")));
    }
    db.reset();
    ASSERT_FALSE(QFileInfo::exists(app_paths::settingsFile()));
    const auto before = snapshot(root.path());
    EXPECT_TRUE(startup::databaseHoldsWallets(inFolder(Database::fileName())));
    EXPECT_EQ(snapshot(root.path()), before) << "the probe leaves no file beside the database";

    const startup::DataFolderReport report = startup::openDataFolder();
    EXPECT_EQ(report.outcome, Outcome::SettingsLost);
    EXPECT_TRUE(report.message.contains(QDir::toNativeSeparators(app_paths::settingsFile())))
        << report.message.toStdString();
    EXPECT_TRUE(report.message.contains(QStringLiteral("the wallets' recovery phrases and keys")));
    EXPECT_FALSE(QFileInfo::exists(app_paths::settingsFile()));
    EXPECT_FALSE(QFileInfo::exists(InstallSettings::backupFile()));
    EXPECT_FALSE(storageIsOpen());

    // With the wallets gone, a new installation may make its secrets.
    reopen();
    run(db->removeAllWallet());
    db.reset();
    EXPECT_FALSE(startup::databaseHoldsWallets(inFolder(Database::fileName())));
    EXPECT_FALSE(startup::databaseHoldsWallets(inFolder(QStringLiteral("no such file"))));
    EXPECT_EQ(startup::openDataFolder().outcome, Outcome::Ready);
    EXPECT_TRUE(QFileInfo::exists(app_paths::settingsFile()));
}

TEST_F(DataFolderTest, DamagedStoreCopiesAreReportedWithWhereTheyAre)
{
    writeFile(inFolder(KeyValueStore::kFileName), "{\"password\":");
    writeFile(inFolder(KeyValueStore::kBackupFileName), "{\"password\":");
    const startup::DataFolderReport report = startup::openDataFolder();
    ASSERT_EQ(report.outcome, Outcome::Ready);
    ASSERT_EQ(report.movedAside.size(), 2);
    for (const QString &path : report.movedAside) {
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_TRUE(report.message.contains(QDir::toNativeSeparators(path))) << report.message.toStdString();
    }
    EXPECT_EQ(report.movedAside, storage().movedAside());
}

// A folder that cannot be locked says why, in words a user can act on.
TEST(DataFolderLock, AFailureNamesItsCause)
{
    using data_folder::WriteProbe;
    const struct
    {
        const char *name;
        WriteProbe probe;
        QString says;
    } cases[] = {
        {"read-only disk", {"/w", true, false, 0, EROFS}, "the disk is read-only"},
        {"read-only by access", {"/w", false, false, EROFS, 0}, "the disk is read-only"},
        {"full disk", {"/w", false, true, 0, ENOSPC}, "the disk is full"},
        {"full by the write", {"/w", false, false, 0, ENOSPC}, "the disk is full"},
        {"no permission", {"/w", false, false, EACCES, EACCES}, "no permission to write in /w"},
        {"other", {"/w", false, false, 0, ENAMETOOLONG}, QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))},
        {"nothing found", {"/w", false, false, 0, 0}, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(data_folder::describeWriteFailure(c.probe), c.says) << c.name;

    // Real folders: a file where the folder should be.
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("wallet"));
    writeFile(file, "not a folder");
    const data_folder::Claim onAFile = data_folder::claim(file);
    EXPECT_EQ(onAFile.result, data_folder::ClaimResult::Failed);
    EXPECT_TRUE(onAFile.error.startsWith(QStringLiteral("Cannot create or protect the data folder")));
    EXPECT_TRUE(onAFile.error.endsWith(QStringLiteral("(a file of that name is in the folder's place)")))
        << onAFile.error.toStdString();

    // A folder whose path leaves no room for its lock file's name: the
    // system's own words.
    QString folder = dir.path();
    while (folder.size() < 4090)
        folder += QLatin1Char('/') + QString(std::min<qsizetype>(200, 4090 - folder.size()), QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const data_folder::Claim noLock = data_folder::claim(folder);
    EXPECT_EQ(noLock.result, data_folder::ClaimResult::Failed);
    EXPECT_TRUE(noLock.error.startsWith(QStringLiteral("Cannot lock the data folder"))) << noLock.error.toStdString();
    EXPECT_TRUE(noLock.error.endsWith(QStringLiteral("(") + QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)) + u')'))
        << noLock.error.toStdString();
}

TEST(DataFolderLock, AScratchFolderLetsGoOfTheLocksInsideItBeforeItGoes)
{
    testing_support::ScratchFolder stays;
    const QString kept = stays.filePath(QStringLiteral("wallet"));
    ASSERT_EQ(data_folder::claim(kept).result, data_folder::ClaimResult::Claimed);
    QString scratchRoot;
    QString inside;
    {
        testing_support::ScratchFolder scratch;
        scratchRoot = scratch.path();
        inside = scratch.filePath(QStringLiteral("Brevane/wallet"));
        ASSERT_EQ(data_folder::claim(inside).result, data_folder::ClaimResult::Claimed);
        ASSERT_TRUE(QFile::exists(QDir(inside).filePath(data_folder::kLockFileName)));
    }
    EXPECT_FALSE(QFileInfo::exists(scratchRoot));
    // Claimed again, the folder gets a lock file of its own: this process
    // no longer counted the old one as held (it would have answered at once).
    ASSERT_EQ(data_folder::claim(inside).result, data_folder::ClaimResult::Claimed);
    EXPECT_TRUE(QFile::exists(QDir(inside).filePath(data_folder::kLockFileName)));
    data_folder::releaseWithin(scratchRoot);
    EXPECT_FALSE(QFile::exists(QDir(inside).filePath(data_folder::kLockFileName))) << "released: its file removed";
    QDir(scratchRoot).removeRecursively();
    // A lock outside it is still held.
    EXPECT_TRUE(QFile::exists(QDir(kept).filePath(data_folder::kLockFileName)));
}
