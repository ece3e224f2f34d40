/*
 * Runs WalletService::createWallet against a real database in a temporary folder and checks the
 * answer, the stored row, the files on disk and the log. Each WalletEnv registers its own
 * controller, and the tests call the service through it, then read rows back through the same
 * controller or break the database over a second connection. The service answers with one string,
 * either the new address or an error text, so the tests tell success from failure by the form of
 * that string. Stored secrets are checked by decrypting them with the wallet's address as
 * password.
 */
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "core/common/Registry.h"
#include "core/crypto/Encryption.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/Storage.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/WalletUtil.h"
#include "store/DBController.h"
#include "store/database/Database.h"
#include "store/wallet/WalletService.h"
#include "support/LogCapture.h"
#include "support/TaskRunner.h"
#include "support/TempRoot.h"

// Has to stay outside the unnamed namespace: googletest finds PrintTo through the namespace of the
// argument's type, and QString lives in the global one.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using testing_support::runTask;

// The address, key text and extended public key below all belong to this phrase. The key text is
// 66 characters long, a leading "00" and then the 64 hex digits of the key, which is why the
// searches for it use mid(2).
const QString kAbandonAbout = QStringLiteral(
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about");
const QString kAddress = QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94");
const QString kKeyText = QStringLiteral("001ab42cc412b618bdea3a599e3c9bae199ebf030895b039e9db1e30dafb12b727");
const QString kXpub = QStringLiteral(
    "xpub6H6LG2We64bdwqNF7gNkUJ5EvDibiT2gbs77oonbawV86XE3eMxZf9czGQ9CPdSzsdsHLnLEjiJJEDnFMAyLrWATesaVbTYeggBXMHaFKLg");
const QString kLegalWinner = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");
const QString kLetterAdvice = QStringLiteral(
    "letter advice cage absurd amount doctor acoustic avoid letter advice cage above");

// A data folder with a database, its controller registered for the test.
struct WalletEnv
{
    // Declared before the controller on purpose: members are built in this order and destroyed in
    // reverse, so the folder is set up before constructDb() runs and outlasts the controller.
    testing_support::TempRoot root;
    std::unique_ptr<DBController> controller = std::make_unique<DBController>(constructDb());

    // The registry gets a bare pointer while the unique_ptr keeps ownership. The destructor body
    // runs before the members are destroyed, so the entry is taken out first. One test has already
    // removed it by then, so removing twice must stay harmless.
    WalletEnv() { Registry::put<DBController>(controller.get()); }
    ~WalletEnv() { Registry::remove<DBController>(); }

    QString dbPath() const { return root.dataFolder() + QLatin1Char('/') + Database::fileName(); }
    // Returns the address on success and the error text otherwise; callers separate the two with
    // addressIsValid() or by comparing the exact text.
    QString create(const QString &phrase, const QString &name = QStringLiteral("Main"))
    {
        return runTask(WalletService::createWallet(phrase, name));
    }
    QList<Wallet> wallets() { return runTask(controller->getAllWallets()); }

    // A statement on a second connection to the file, as another program would.
    void execRaw(const QString &sql)
    {
        runTask(controller->getAllWallets()); // the file and schema exist from here on
        const QString name = QStringLiteral("wallet-test-raw");
        {
            // The inner block destroys the query and the connection object before
            // removeDatabase(), because Qt warns and leaves queries unusable when a connection is
            // removed while still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dbPath());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // The trigger aborts inserts but leaves the table readable, so a test can still check that no
    // row was added. It is stored in the database file and lasts until it is dropped by name.
    void refuseInserts()
    {
        execRaw(QStringLiteral("CREATE TRIGGER refuse_wallet BEFORE INSERT ON wallet "
                               "BEGIN SELECT RAISE(ABORT, 'wallet insert refused'); END"));
    }
};

// Reads the installation key at the time of the call, so it has to be the same key the row was
// encrypted with. A wrong password surfaces as an exception out of runTask().
QString decrypt(const QString &text, const QString &password)
{
    const Encryption encryption(InstallSettings::instance().installationSecretKey());
    return runTask(encryption.decrypt(text, password));
}

} // namespace

TEST(CreateWallet, KnownAccountIsStoredWithItsSecretsEncrypted)
{
    // Derives the account without any database first, so a change in derivation shows up here
    // apart from a fault in storing.
    const WalletKeysResult keys = WalletUtil::generatePrivateKey(kAbandonAbout);
    EXPECT_EQ(keys.address, kAddress);
    EXPECT_EQ(keys.privateKeyText, kKeyText);
    EXPECT_EQ(keys.extendedPublicKey, kXpub);

    WalletEnv env;
    EXPECT_EQ(env.create(kAbandonAbout), kAddress);
    const QList<Wallet> rows = env.wallets();
    ASSERT_EQ(rows.size(), 1);
    const Wallet &row = rows.first();
    EXPECT_EQ(row.walletName, "Main");
    EXPECT_EQ(row.walletAddress, kAddress);
    EXPECT_EQ(row.walletPublicKey, kXpub);
    // Leaving out the "00" and ignoring case also catches the key stored without its prefix or in
    // capitals.
    EXPECT_FALSE(row.walletPrivateKey.contains(kKeyText.mid(2), Qt::CaseInsensitive));
    EXPECT_FALSE(row.walletMnemonic.contains(QStringLiteral("abandon")));
    EXPECT_EQ(decrypt(row.walletPrivateKey, kAddress), kKeyText);
    EXPECT_EQ(decrypt(row.walletMnemonic, kAddress), kAbandonAbout);
    // The same address in capitals must not decrypt: the password is case-sensitive.
    EXPECT_THROW(decrypt(row.walletPrivateKey, kAddress.toUpper()), std::exception);
}

TEST(CreateWallet, StoredAddressIsRefusedAndNothingIsWritten)
{
    WalletEnv env;
    ASSERT_EQ(env.create(kAbandonAbout), kAddress);
    const QList<Wallet> before = env.wallets();

    // Typed again or pasted, under another name: the same text.
    for (const QString &name : {QStringLiteral("Main"), QStringLiteral("Other")})
        EXPECT_EQ(env.create(kAbandonAbout, name), "Wallet already exist.");
    EXPECT_EQ(env.wallets(), before);
}

TEST(CreateWallet, NamesAndPhraseVariants)
{
    // All cases share one database, so the rows pile up and last() has to be the newest. A case
    // that derived an address already stored would be refused and stop at the address check.
    WalletEnv env;
    struct Case
    {
        QString phrase;
        QString name;
        // A null name is stored as the default one, while three spaces are kept as given: names
        // are not trimmed.
        QString storedName;
    };
    const Case cases[] = {
        {kLegalWinner, QString(), QStringLiteral("BREVANE Wallet")},
        {kLetterAdvice, QStringLiteral("   "), QStringLiteral("   ")},
        // Words from the list, bad BIP-39 checksum: still a wallet.
        {QStringLiteral("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon"),
         QStringLiteral("Checksum"), QStringLiteral("Checksum")},
        {kAbandonAbout, QStringLiteral("Main"), QStringLiteral("Main")},
        // Spacing and letter case are part of the phrase: other wallets.
        {kAbandonAbout + QLatin1Char(' '), QStringLiteral("Spaced"), QStringLiteral("Spaced")},
        {QString(kAbandonAbout).replace(QLatin1Char(' '), QStringLiteral("  ")), QStringLiteral("Double"),
         QStringLiteral("Double")},
        {kAbandonAbout.toUpper(), QStringLiteral("Upper"), QStringLiteral("Upper")},
    };
    QSet<QString> addresses;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.storedName.toStdString());
        const QString address = env.create(c.phrase, c.name);
        ASSERT_TRUE(addressIsValid(address)) << address.toStdString();
        addresses.insert(address);
        const QList<Wallet> rows = env.wallets();
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.last().walletAddress, address);
        EXPECT_EQ(rows.last().walletName, c.storedName);
        EXPECT_EQ(decrypt(rows.last().walletMnemonic, address), c.phrase); // exactly as passed
    }
    // Seven cases must give seven different addresses, which proves that the spaced, doubled and
    // upper-case variants are separate wallets.
    EXPECT_EQ(addresses.size(), qsizetype(std::size(cases)));
}

TEST(CreateWallet, FailuresAnswerTheirTextAndWriteNothing)
{
    struct Case
    {
        const char *label;
        QString phrase;
        // Runs once the environment is up and before the create call, so the failure happens
        // inside the service.
        std::function<void(WalletEnv &)> breakIt;
        // False when the case drops the table itself, since the rows cannot be counted afterwards.
        bool tableLeft;
        QString expected; // a part of the answer; "" when any text will do
    };
    const Case cases[] = {
        {"insert refused", kAbandonAbout, [](WalletEnv &env) { env.refuseInserts(); }, true,
         QStringLiteral("wallet insert refused")},
        {"wallet table gone", kAbandonAbout, [](WalletEnv &env) { env.execRaw(QStringLiteral("DROP TABLE wallet")); }, false,
         QString()},
        {"no controller registered", kAbandonAbout, [](WalletEnv &) { Registry::remove<DBController>(); }, true, QString()},
        {"no installation key", kAbandonAbout,
         [](WalletEnv &) { InstallSettings::instance().setValue(QStringLiteral("installationSecretKey"), QString()); }, true,
         QString()},
        // An error text that happens to hold the phrase is withheld.
        {"error text holding the phrase", QStringLiteral("secrets"),
         [](WalletEnv &) { InstallSettings::instance().setValue(QStringLiteral("installationSecretKey"), QString()); }, true,
         QStringLiteral("Wallet could not be created")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new database for each case, so a trigger or dropped table does not carry over to the
        // next.
        WalletEnv env;
        c.breakIt(env);
        testing_support::LogCapture log;
        const QString result = env.create(c.phrase);

        EXPECT_FALSE(addressIsValid(result)) << result.toStdString();
        EXPECT_FALSE(result.isEmpty());
        if (!c.expected.isEmpty())
            EXPECT_TRUE(result.contains(c.expected)) << result.toStdString();
        EXPECT_FALSE(result.contains(c.phrase, Qt::CaseInsensitive));
        EXPECT_FALSE(result.contains(kKeyText.mid(2), Qt::CaseInsensitive));
        // The logged line must carry the same text as the answer, so the checks for secrets above
        // hold for that line too.
        EXPECT_TRUE(log.lines().contains(QStringLiteral("Create Wallet Error == ") + result)) << log.joined().toStdString();
        if (c.tableLeft)
            EXPECT_TRUE(env.wallets().isEmpty());
    }
}

// After a failed create, a successful one and a refused one, no file of the
// installation and no log line holds the phrase or the private key.
TEST(CreateWallet, SecretsReachNoFileAndNoLogLine)
{
    // The 64 hex digits become 32 raw bytes. The search covers four forms: the phrase, the key in
    // lower-case and upper-case hex, and these bytes.
    QByteArray rawKey = QByteArray::fromHex(kKeyText.mid(2).toLatin1());
    const QList<QByteArray> needles{kAbandonAbout.toUtf8(), kKeyText.mid(2).toLatin1(), kKeyText.mid(2).toUpper().toLatin1(),
                                    rawKey};
    // Lives outside the block below, so it also captures what is logged while the environment is
    // torn down.
    testing_support::LogCapture log;
    QString rootPath;
    {
        WalletEnv env;
        rootPath = env.root.path();
        ASSERT_EQ(openStorage(), QString());
        storage().write(QStringLiteral("SELECTED_CHAIN_ID"), QStringLiteral("1"));

        env.refuseInserts();
        EXPECT_FALSE(addressIsValid(env.create(kAbandonAbout)));
        env.execRaw(QStringLiteral("DROP TRIGGER refuse_wallet"));
        EXPECT_EQ(env.create(kAbandonAbout), kAddress);
        EXPECT_EQ(env.create(kAbandonAbout), "Wallet already exist.");

        // Flushing and closing the storage, then closing the database, must come before the scan,
        // so that it reads what was finally written.
        EXPECT_EQ(runTask(storage().flush()), QString());
        closeStorage();
        env.controller.reset(); // closes the database file
        // Hidden files and subfolders are included because a plain listing would skip them.
        QDirIterator files(rootPath, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QByteArray bytes = file.readAll();
            for (const QByteArray &needle : needles)
                EXPECT_FALSE(bytes.contains(needle)) << file.fileName().toStdString();
        }
        // Guards against an empty result: the scan would also pass if neither the database nor the
        // key-value file had been written.
        EXPECT_TRUE(QFile::exists(env.dbPath()));
        EXPECT_TRUE(QFile::exists(env.root.dataFolder() + QLatin1Char('/') + KeyValueStore::kFileName));
    }
    const QByteArray logText = log.joined().toUtf8();
    // Shows that the capture worked; without it, an empty log would pass the search below.
    EXPECT_TRUE(logText.contains("Create Wallet Error == ")) << logText.toStdString();
    for (const QByteArray &needle : needles)
        EXPECT_FALSE(logText.contains(needle));
}
