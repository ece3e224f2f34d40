/*
 * Checks the JSON key-value store on disk and the services that read and write through it. A write
 * changes memory at once; flush carries it to the main file and the backup, and its task yields an
 * empty text on success or else the error. Opening reads the main file, turns to the backup if
 * that is damaged, and with no readable copy left moves the damaged ones aside and starts empty.
 * StoreTest opens its own stores over a temporary folder, while StorageServicesTest opens the
 * shared store that the services use.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "core/storage/KeyValueStore.h"
#include "core/storage/LocalStorageService.h"
#include "core/storage/Storage.h"
#include "core/storage/WalletLocalService.h"
#include "core/storage/WalletModel.h"
#include "support/Files.h"
#include "support/TaskRunner.h"
#include "support/TempRoot.h"

using testing_support::readFile;
using testing_support::runTask;
using testing_support::TempRoot;
using testing_support::writeFile;

namespace {

class StoreTest : public ::testing::Test
{
protected:
    // Can be called again in one test: the new store reads what the earlier one left in the
    // folder. A failed open is recorded with EXPECT, since ASSERT needs a function that returns
    // void, and the store is returned all the same.
    std::unique_ptr<KeyValueStore> openStore()
    {
        auto store = std::make_unique<KeyValueStore>(root.dataFolder());
        EXPECT_EQ(store->open(), QString());
        return store;
    }
    QString mainFile() const { return QDir(root.dataFolder()).filePath(KeyValueStore::kFileName); }
    QString backupFile() const { return QDir(root.dataFolder()).filePath(KeyValueStore::kBackupFileName); }

    // A member outlives the stores local to a test body, and those may still write to the folder
    // while they are destroyed.
    TempRoot root;
};

} // namespace

TEST_F(StoreTest, OpeningCreatesFolderAndFile)
{
    ASSERT_FALSE(QDir(root.dataFolder()).exists());
    auto store = openStore();
    EXPECT_EQ(readFile(mainFile()), QByteArray("{}"));
    EXPECT_TRUE(store->keys().isEmpty());
}

TEST_F(StoreTest, DamagedFilesAtOpening)
{
    struct Case
    {
        const char *name;
        QByteArray main;
        QByteArray backup;
        QJsonObject expected;
    };
    const QJsonObject saved{{"SELECTED_CHAIN_ID", "2"}};
    // The main file is cut short, valid JSON but not an object, or without a single byte. In these
    // three rows the backup must win; in the last nothing is left to restore.
    const Case cases[] = {
        {"main damaged", "{\"SELECTED_CH", R"({"SELECTED_CHAIN_ID":"2"})", saved},
        {"main not an object", "[1,2]", R"({"SELECTED_CHAIN_ID":"2"})", saved},
        {"main empty", "", R"({"SELECTED_CHAIN_ID":"2"})", saved},
        {"both damaged", "garbage", "{", QJsonObject()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(mainFile(), c.main);
        writeFile(backupFile(), c.backup);
        auto store = openStore();
        EXPECT_EQ(store->read("SELECTED_CHAIN_ID"), c.expected.value("SELECTED_CHAIN_ID"));
        // A readable file is back in place.
        EXPECT_EQ(QJsonDocument::fromJson(readFile(mainFile())).object(), c.expected);
    }
}

// When neither copy can be read, both are kept under dated names before the
// store starts empty (they may hold the encrypted PIN), and the caller is told.
TEST_F(StoreTest, DamagedCopiesAreMovedAsideBeforeStartingEmpty)
{
    struct Case
    {
        const char *name;
        std::optional<QByteArray> main; // none: no file
        std::optional<QByteArray> backup;
    };
    const Case cases[] = {
        {"both damaged", QByteArray(R"({"password":"encrypted PIN)"), QByteArray("{\"wallet_list\":[")},
        {"main damaged, no backup", QByteArray("[1]"), std::nullopt},
        {"no main, backup damaged", std::nullopt, QByteArray("\x00\x01", 2)},
    };
    // The old name stays in front, then come eight digits, six digits and, where needed, a counter
    // that keeps copies made in the same second apart.
    const QRegularExpression dated(QStringLiteral("\\.damaged-[0-9]{8}-[0-9]{6}(-[0-9]+)?$"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(root.removeDataFolder());
        QList<std::pair<QString, QByteArray>> damaged;
        // Main before backup, because movedAside is compared with this list index by index below.
        // A row with one file missing expects one moved copy, not two.
        for (const auto &[path, bytes] : {std::pair{mainFile(), c.main}, std::pair{backupFile(), c.backup}}) {
            if (!bytes)
                continue;
            writeFile(path, *bytes);
            damaged.append({path, *bytes});
        }
        auto store = openStore();
        EXPECT_TRUE(store->keys().isEmpty());
        EXPECT_EQ(readFile(mainFile()), QByteArray("{}"));
        const QStringList moved = store->movedAside();
        ASSERT_EQ(moved.size(), damaged.size());
        for (int i = 0; i < moved.size(); ++i) {
            EXPECT_TRUE(moved[i].startsWith(damaged[i].first)) << moved[i].toStdString();
            EXPECT_TRUE(dated.match(moved[i]).hasMatch()) << moved[i].toStdString();
            EXPECT_EQ(readFile(moved[i]), damaged[i].second);
        }
    }

    // Damaged again at once: the earlier copies are kept, the new ones get their own names.
    writeFile(mainFile(), "garbage");
    writeFile(backupFile(), "garbage");
    const QStringList before = QDir(root.dataFolder()).entryList(QDir::Files);
    auto store = openStore();
    EXPECT_EQ(store->movedAside().size(), 2);
    // Two more files means that main and backup were created afresh beside the two moved copies,
    // and that no earlier copy was overwritten.
    EXPECT_EQ(QDir(root.dataFolder()).entryList(QDir::Files).size(), before.size() + 2);
    // A readable store moves nothing.
    EXPECT_TRUE(openStore()->movedAside().isEmpty());
}

// A copy that cannot be opened or read is not damage: opening fails with its
// error and neither copy is moved or written over.
TEST_F(StoreTest, UnreadableFilesAreErrorsNotDamage)
{
    const QByteArray saved = R"({"password":"encrypted PIN"})";
    for (const bool mainUnreadable : {true, false}) {
        SCOPED_TRACE(mainUnreadable ? "main unreadable" : "backup unreadable");
        ASSERT_TRUE(root.removeDataFolder());
        // A folder in a file's place cannot be opened as a file, even by root.
        const QString unreadable = mainUnreadable ? mainFile() : backupFile();
        const QString other = mainUnreadable ? backupFile() : mainFile();
        ASSERT_TRUE(QDir().mkpath(unreadable));
        // If the main file cannot be read, the backup is good and still must not stand in for it.
        // If the backup cannot be read, the main file is damaged, so that opening has to go on to
        // the backup.
        writeFile(other, mainUnreadable ? saved : QByteArray("damaged"));

        KeyValueStore store(root.dataFolder());
        const QString error = store.open();
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot read ") + unreadable)) << error.toStdString();
        EXPECT_TRUE(store.movedAside().isEmpty());
        EXPECT_EQ(readFile(other), mainUnreadable ? saved : QByteArray("damaged"));
        EXPECT_EQ(QDir(root.dataFolder()).entryList(QDir::Files).filter(QStringLiteral(".damaged-")), QStringList());
    }
}

TEST_F(StoreTest, WritesAreVisibleAtOnceAndReachTheDisk)
{
    auto store = openStore();
    const QJsonValue values[] = {QJsonValue("text"), QJsonValue(12.5), QJsonValue(true), QJsonArray{1, "two"},
                                 QJsonObject{{"a", QJsonArray{}}}};
    int n = 0;
    for (const QJsonValue &v : values)
        store->write(QStringLiteral("k%1").arg(n++), v);
    store->write(QStringLiteral("gone"), 1);
    store->remove(QStringLiteral("gone"));
    EXPECT_EQ(store->read("k0"), QJsonValue("text"));
    EXPECT_FALSE(store->contains("gone"));

    ASSERT_EQ(runTask(store->flush()), QString());
    // A second store over the same folder knows just what is on disk, and the first is still
    // alive, so its closing write cannot have helped.
    KeyValueStore fresh(root.dataFolder());
    ASSERT_EQ(fresh.open(), QString());
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(fresh.read(QStringLiteral("k%1").arg(i)), values[i]) << i;
    EXPECT_FALSE(fresh.contains("gone"));
    EXPECT_EQ(readFile(backupFile()), readFile(mainFile()));
}

TEST_F(StoreTest, OverlappingFlushesAllComplete)
{
    auto store = openStore();
    store->write(QStringLiteral("n"), 1);
    auto first = store->flush(); // its write is in flight
    store->write(QStringLiteral("n"), 2);
    auto second = store->flush();
    // Awaited in reverse order: a flush must complete even if the one started before it has not
    // been awaited. The file has to end with 2, so the older write may not land last.
    EXPECT_EQ(runTask(std::move(second)), QString());
    EXPECT_EQ(runTask(std::move(first)), QString());
    EXPECT_EQ(QJsonDocument::fromJson(readFile(mainFile())).object().value("n"), QJsonValue(2));
    EXPECT_EQ(runTask(store->flush()), QString()); // nothing pending
}

// A member's text is kept from one write to the next until its key changes
// (a large value is made into text once): the file is still the whole
// object's own text, whatever changed while a write was under way.
TEST_F(StoreTest, TheFileIsTheObjectsTextWhateverChangedBetweenWrites)
{
    auto store = openStore();
    // Rebuilds the object from memory and compares bytes, not parsed values. QJsonObject sorts its
    // keys, so the order of insertion plays no part. Call it after a flush, as memory runs ahead
    // of the file.
    const auto fileIsTheObject = [&] {
        QJsonObject object;
        for (const QString &key : store->keys())
            object.insert(key, store->read(key));
        return readFile(mainFile()) == QJsonDocument(object).toJson(QJsonDocument::Compact);
    };
    const QJsonArray large{QJsonObject{{"hash", QString(100000, u'7')}}, 7};
    store->write(QStringLiteral("a"), large);
    store->write(QStringLiteral("b"), 1);
    ASSERT_EQ(runTask(store->flush()), QString());
    EXPECT_TRUE(fileIsTheObject());
    store->write(QStringLiteral("b"), 2); // "a" as written before
    ASSERT_EQ(runTask(store->flush()), QString());
    EXPECT_TRUE(fileIsTheObject());
    store->write(QStringLiteral("a"), QJsonArray{1});
    auto first = store->flush(); // its write makes the text of [1]
    // Changes "a" while the flush of [1] may still be running. If the text made by that write were
    // kept for "a", the next file would hold [1] although memory has [2].
    store->write(QStringLiteral("a"), QJsonArray{2});
    ASSERT_EQ(runTask(store->flush()), QString());
    ASSERT_EQ(runTask(std::move(first)), QString());
    EXPECT_EQ(QJsonDocument::fromJson(readFile(mainFile())).object().value("a"), QJsonValue(QJsonArray{2}));
    EXPECT_TRUE(fileIsTheObject());
    store->remove(QStringLiteral("b"));
    ASSERT_EQ(runTask(store->flush()), QString());
    EXPECT_TRUE(fileIsTheObject());
    // The kept text of "a" has to go with it, so that the next file holds "c" alone.
    store->erase();
    store->write(QStringLiteral("c"), large);
    ASSERT_EQ(runTask(store->flush()), QString());
    EXPECT_TRUE(fileIsTheObject());
    EXPECT_EQ(openStore()->read("c"), QJsonValue(large));
}

TEST_F(StoreTest, PendingChangesAreWrittenWhenTheStoreGoes)
{
    {
        auto store = openStore();
        // No flush here: leaving the block destroys the store, which has to bring the change to
        // disk by itself.
        store->write(QStringLiteral("REFER_ACTIVATED"), true);
    }
    EXPECT_EQ(openStore()->read("REFER_ACTIVATED"), QJsonValue(true));
}

TEST_F(StoreTest, FailedWriteIsReported)
{
    // openStore creates the main file, so it has to be deleted before a folder can take its name.
    auto store = openStore();
    // A folder where the file should be makes every replace fail.
    QFile::remove(mainFile());
    ASSERT_TRUE(QDir().mkpath(mainFile()));
    const QString error = runTask(store->writeAndFlush(QStringLiteral("password"), QStringLiteral("x")));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(store->read("password"), QJsonValue("x")); // memory keeps it

    // No new write follows, yet the next flush must put the value on disk, so a failed write has
    // to leave its change pending.
    ASSERT_TRUE(QDir(mainFile()).removeRecursively());
    EXPECT_EQ(runTask(store->flush()), QString()); // retried once the path is free
    EXPECT_EQ(QJsonDocument::fromJson(readFile(mainFile())).object().value("password"), QJsonValue("x"));
}

TEST_F(StoreTest, ListenersFollowTheirKey)
{
    auto store = openStore();
    store->write(QStringLiteral("NFT_PENDING_TRX_DETAIL"), "a");
    QList<QJsonValue> seen;
    auto subscription = store->listen(QStringLiteral("SELECTED_CHAIN_ID"), nullptr,
                                      [&seen](const QJsonValue &v) { seen.append(v); });

    store->write(QStringLiteral("SELECTED_CHAIN_ID"), "3");
    store->write(QStringLiteral("NFT_PENDING_TRX_DETAIL"), "b");
    store->remove(QStringLiteral("SELECTED_CHAIN_ID"));
    store->write(QStringLiteral("SELECTED_CHAIN_ID"), "4");
    store->erase();
    // Removing and erasing both reach the listener as Undefined, and the write to the other key
    // does not reach it. The calls have come by now without an event loop being run, so write,
    // remove and erase make them directly.
    EXPECT_EQ(seen, (QList<QJsonValue>{QJsonValue("3"), QJsonValue(QJsonValue::Undefined), QJsonValue("4"),
                                       QJsonValue(QJsonValue::Undefined)}));

    // The subscription object keeps the listener attached: after the reset, writing "5" adds
    // nothing and the count stays at 4.
    subscription.reset();
    store->write(QStringLiteral("SELECTED_CHAIN_ID"), "5");
    EXPECT_EQ(seen.size(), 4);
}

// The services take no store argument, so the shared one must be open before a test and closed
// after it. The inherited file paths still hold, because it is opened over the same root.
class StorageServicesTest : public StoreTest
{
protected:
    void SetUp() override { ASSERT_EQ(openStorage(root.dataFolder()), QString()); }
    void TearDown() override { closeStorage(); }
};

TEST_F(StorageServicesTest, Password)
{
    // SetUp has opened the store already, so it is closed to see what a service does without one:
    // std::logic_error, against std::runtime_error below for a stored value of the wrong type.
    closeStorage();
    EXPECT_THROW(runTask(LocalStorageService::getPassword()), std::logic_error);
    ASSERT_EQ(openStorage(root.dataFolder()), QString());

    EXPECT_EQ(runTask(LocalStorageService::getPassword()), QString());

    auto pending = LocalStorageService::updatePassword(QStringLiteral("encrypted-pin"));
    // Readable before the file is written.
    EXPECT_EQ(runTask(LocalStorageService::getPassword()), QStringLiteral("encrypted-pin"));
    EXPECT_EQ(runTask(std::move(pending)), QString());
    EXPECT_EQ(QJsonDocument::fromJson(readFile(mainFile())).object().value("password"), QJsonValue("encrypted-pin"));

    storage().write(QStringLiteral("password"), 123456);
    EXPECT_THROW(runTask(LocalStorageService::getPassword()), std::runtime_error);
}

TEST_F(StorageServicesTest, ClearAllDataLeavesEmptyObject)
{
    for (const char *key : {"password", "SELECTED_CHAIN_ID", "USER_TOKEN", "USER_REFRESH_TOKEN", "wallet_list"})
        storage().write(QString::fromLatin1(key), "v");
    EXPECT_EQ(runTask(LocalStorageService::clearAllData()), QString());
    EXPECT_TRUE(storage().keys().isEmpty());
    EXPECT_EQ(readFile(mainFile()), QByteArray("{}"));
    // The backup has to be emptied too, or a damaged main file would bring the cleared data back
    // at the next opening.
    EXPECT_EQ(readFile(backupFile()), QByteArray("{}"));
}

TEST_F(StorageServicesTest, LegacyWalletList)
{
    const QJsonObject record{{"walletName", "Main"},      {"address", "0xAbC"},    {"mnemonic", "m"},
                             {"public_key", "xpub"},      {"private_key", "p"},    {"value", "0"},
                             {"wallet_type", "contract"}, {"isDataFetched", false}};
    // A missing key and an empty array both mean that there are no wallets; neither is an error.
    EXPECT_TRUE(runTask(WalletLocalService::getAllWallets()).isEmpty());
    storage().write(QStringLiteral("wallet_list"), QJsonArray());
    EXPECT_TRUE(runTask(WalletLocalService::getAllWallets()).isEmpty());

    QJsonObject second = record;
    second["walletName"] = "Second";
    second["wallet_type"] = "normal";
    storage().write(QStringLiteral("wallet_list"), QJsonArray{record, second});
    const QList<WalletModel> wallets = runTask(WalletLocalService::getAllWallets());
    ASSERT_EQ(wallets.size(), 2);
    EXPECT_EQ(wallets[0].walletName, QStringLiteral("Main"));
    EXPECT_EQ(wallets[0].address, QStringLiteral("0xAbC"));
    EXPECT_EQ(wallets[0].walletType, WalletType::contract);
    EXPECT_EQ(wallets[1].walletName, QStringLiteral("Second"));
    // Compared as a whole, so toJson must write the same eight keys, with their mixed spelling,
    // and the same value types.
    EXPECT_EQ(wallets[0].toJson(), record);

    QJsonObject broken = record;
    broken.remove("isDataFetched");
    // Not an array, an array holding something other than a record, and a good record followed by
    // one lacking a field. The last shows that one bad record fails the whole list and is not
    // skipped.
    for (const QJsonValue &bad : {QJsonValue("x"), QJsonValue(QJsonArray{1}), QJsonValue(QJsonArray{record, broken})}) {
        storage().write(QStringLiteral("wallet_list"), bad);
        EXPECT_THROW(runTask(WalletLocalService::getAllWallets()), std::runtime_error);
    }
}

TEST(WalletModel, ParsingTable)
{
    const QJsonObject valid{{"walletName", "W"},  {"address", "0x1"}, {"mnemonic", "m"},         {"public_key", "x"},
                            {"private_key", "p"}, {"value", ""},      {"wallet_type", "normal"}, {"isDataFetched", true}};
    struct Case
    {
        const char *name;
        QJsonObject json;
        bool fails;
        WalletType type;
    };
    auto with = [&valid](const char *key, const QJsonValue &v) {
        QJsonObject o = valid;
        o.insert(QLatin1String(key), v);
        return o;
    };
    auto without = [&valid](const char *key) {
        QJsonObject o = valid;
        o.remove(QLatin1String(key));
        return o;
    };
    // Just the exact text "contract" gives that type; the other texts here, "Contract" and an
    // empty one, fall back to normal. A null wallet_type fails, as do the missing or mistyped
    // fields listed. The type in a failing row is not looked at.
    const Case cases[] = {
        {"contract", with("wallet_type", "contract"), false, WalletType::contract},
        {"normal", valid, false, WalletType::normal},
        {"Contract", with("wallet_type", "Contract"), false, WalletType::normal},
        {"empty type", with("wallet_type", ""), false, WalletType::normal},
        {"numeric walletName", with("walletName", 5), true, {}},
        {"isDataFetched missing", without("isDataFetched"), true, {}},
        {"isDataFetched as text", with("isDataFetched", "true"), true, {}},
        {"public_key missing", without("public_key"), true, {}},
        {"wallet_type null", with("wallet_type", QJsonValue::Null), true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fails) {
            EXPECT_THROW(WalletModel::fromJson(c.json), std::runtime_error);
        } else {
            const WalletModel model = WalletModel::fromJson(c.json);
            EXPECT_EQ(model.walletType, c.type);
            // The type has to survive being written and read again; for "Contract" that means
            // normal both times.
            EXPECT_EQ(WalletModel::fromJson(model.toJson()).walletType, c.type);
        }
    }
}
