// Opening files of other versions: upgrade from version 1, a file made before
// the lookup indexes, a version above 2, and a file whose Polygon row is
// doubled.
#include "StoreFixture.h"

#include "support/LogCapture.h"

using namespace store_test;

namespace {
// The tables of a version-1 file: balance without chainId, no coinTrx/tokenTrx.
void writeVersion1(RawDb &raw, bool balanceHasChainId)
{
    // If chainId is there already, it stands before assetType; a column added by an upgrade comes
    // last. The two files therefore differ in column order, and readers cannot go by position.
    raw.exec("CREATE TABLE \"balance\" (\"id\" INTEGER NOT NULL PRIMARY KEY, \"assetId\" TEXT NOT NULL, \"walletId\" TEXT "
             "NOT NULL, \"walletBalance\" TEXT NOT NULL, \"balanceLastUpdate\" TEXT NOT NULL, "
             + QString(balanceHasChainId ? "\"chainId\" TEXT DEFAULT NULL, " : "") + "\"assetType\" INTEGER DEFAULT 0)");
    raw.exec(
        "CREATE TABLE \"chain\" (\"id\" INTEGER NOT NULL PRIMARY KEY, \"chainName\" TEXT NOT NULL, \"chainTicker\" TEXT "
        "NOT NULL, \"chainId\" TEXT NOT NULL, \"chainIcon\" TEXT NOT NULL, \"chainCoinDecimal\" TEXT NOT NULL, "
        "\"blockExplorerUrl\" TEXT DEFAULT NULL, \"primaryRPCUrl\" TEXT NOT NULL, \"primaryWSRPCUrl\" TEXT NOT NULL, "
        "\"isActivate\" INTEGER DEFAULT 0, \"fiatValue\" TEXT NOT NULL, \"isDebug\" INTEGER DEFAULT 0)");
    raw.exec(
        "CREATE TABLE \"token\" (\"id\" INTEGER NOT NULL PRIMARY KEY, \"tokenContract\" TEXT NOT NULL, \"tokenName\" "
        "TEXT NOT NULL, \"tokenTicker\" TEXT NOT NULL, \"tokenIcon\" TEXT DEFAULT NULL, \"tokenDecimal\" INTEGER NOT "
        "NULL, \"tokenIsActivate\" INTEGER DEFAULT 0, \"tokenPriceUSD\" TEXT NOT NULL, \"tokenChainId\" TEXT NOT NULL)");
    raw.exec("CREATE TABLE \"wallet\" (\"id\" INTEGER NOT NULL PRIMARY KEY, \"walletName\" TEXT NOT NULL, \"walletAddress\" "
             "TEXT NOT NULL, \"walletMnemonic\" TEXT NOT NULL, \"walletPrivateKey\" TEXT NOT NULL, \"walletPublicKey\" TEXT "
             "NOT NULL)");
    // Part of the old file as well, so the opening has to cope with this index being there
    // already.
    raw.exec("CREATE UNIQUE INDEX tokenContract ON token (tokenContract)");
    // The only chain is Mainnet, so a Polygon row seen after opening was added by the store.
    raw.exec("INSERT INTO chain (chainName, chainTicker, chainId, chainIcon, chainCoinDecimal, primaryRPCUrl, "
             "primaryWSRPCUrl, isActivate, fiatValue, isDebug) VALUES ('Mainnet', 'BRV', '9898', 'i', '18', 'r', 'w', 1, "
             "'0.5', 0)");
    raw.exec("INSERT INTO wallet (walletName, walletAddress, walletMnemonic, walletPrivateKey, walletPublicKey) VALUES "
             "('Old', '0x1111111111111111111111111111111111111111', 'm', 'k', 'p')");
    // Leaves chainId out, so the same statement fits both forms of the table and the value is NULL
    // in either. The user_version is left to the caller, who decides which path the opening takes.
    raw.exec("INSERT INTO balance (assetId, walletId, walletBalance, balanceLastUpdate, assetType) VALUES "
             "('1', '1', '2.5', 'true', 0)");
}

// These tests lay out a database file by hand first and then let the store's first statement open
// it.
class MigrationTest : public StoreTest
{
protected:
    // SQLite makes a missing file but not a missing folder, and RawDb may write the file before
    // the store has run at all.
    void SetUp() override { QDir().mkpath(app_paths::dataFolder()); }
};
} // namespace

TEST_F(MigrationTest, Version1KeepsItsRowsAndGainsColumnTablesAndPolygon)
{
    // The second pass is a file that has the column though its version says 1: adding it again
    // fails, and the rest of the upgrade must go on regardless.
    for (bool columnAlreadyThere : {false, true}) {
        SCOPED_TRACE(columnAlreadyThere ? "chainId already present" : "plain version 1");
        // Clears the file of the pass before, which would otherwise already hold these tables. On
        // the first pass there may be nothing to remove.
        QFile::remove(dbPath());
        {
            // The block closes this connection before the store opens the file.
            RawDb raw(dbPath());
            writeVersion1(raw, columnAlreadyThere);
            raw.exec("PRAGMA user_version = 1");
        }
        reopen();
        // In place before the first statement, because that is when the file is opened and the
        // upgrade logs.
        testing_support::LogCapture log;
        const QList<Wallet> wallets = run(db->getAllWallets());
        ASSERT_EQ(wallets.size(), 1);
        EXPECT_EQ(wallets[0].walletName, "Old");

        // Only the step that cannot run is logged; the rest still ran.
        EXPECT_EQ(log.contains("DB onUpgrade Add column Error == "), columnAlreadyThere);
        EXPECT_FALSE(log.contains("Create Coin Trx Table Error"));
        EXPECT_FALSE(log.contains("Create Token Trx Error"));

        RawDb raw(dbPath());
        EXPECT_EQ(raw.scalar("PRAGMA user_version").toInt(), 2);
        // NULL joined with || would blank the whole text, hence ifnull. The old balance stays and
        // its new column is empty in both passes.
        EXPECT_EQ(raw.column("SELECT walletBalance || '/' || ifnull(chainId, 'NULL') FROM balance"),
                  QStringList({"2.5/NULL"}));
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM coinTrx").toInt(), 0);
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM tokenTrx").toInt(), 0);
        // Polygon comes after the row that was there, and Mainnet keeps its 0.5.
        EXPECT_EQ(raw.column("SELECT chainName || ':' || fiatValue FROM chain ORDER BY id"),
                  QStringList({"Mainnet:0.5", "Polygon:0"}));

        // The upgraded file takes the new columns through the normal writers,
        // and reads them back by name though chainId may now be its last column.
        run(db->addUpdateBalance(balanceRow("1", "1", 0, "3", "9898")));
        // A single entry means that the writer met the old row for asset 1, wallet 1, type 0 and
        // changed it from 2.5/NULL, rather than adding a second one.
        EXPECT_EQ(raw.column("SELECT walletBalance || '/' || chainId FROM balance"), QStringList({"3/9898"}));
        Recorder<std::optional<Balance>> balance;
        auto handle = db->getBalanceAccordingWalletNAsset("1", "1", 0, balance.listener());
        settle();
        ASSERT_TRUE(balance.last().has_value());
        EXPECT_EQ(balance.last()->walletBalance, "3");
        EXPECT_EQ(balance.last()->chainId, std::optional<QString>("9898"));
        // Read by position, chainId and assetType would be swapped in one of the two passes.
        EXPECT_EQ(balance.last()->assetType, std::optional<qint64>(0));
        EXPECT_EQ(raw.column("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE '%Trx%' ORDER BY name"),
                  QStringList({"coinTrxByAssetTime", "coinTrxByHash", "tokenTrxByAssetTime", "tokenTrxByHash"}));
        // The subscription ends before its database does, and the store is closed before the next
        // pass removes the file.
        handle.reset();
        db.reset();
    }
}

TEST_F(MigrationTest, AFileMadeBeforeTheLookupIndexesGetsThemOnOpenAndKeepsItsRows)
{
    // The file is made by the store as it is now and then stripped of its indexes, which leaves
    // user_version at 2. The upgrade from version 1 does not run for it, so the indexes have to
    // come from the opening itself.
    run(db->insertCoinTrx(trxRow<CoinTrxCompanion>(hashOf('a'), "1")));
    run(db->insertTokenTrx(trxRow<TokenTrxCompanion>(hashOf('b'), "2")));
    // Closes the store so that the schema is changed with no other connection on the file.
    db.reset();
    {
        RawDb raw(dbPath());
        for (const char *index : {"coinTrxByHash", "tokenTrxByHash", "coinTrxByAssetTime", "tokenTrxByAssetTime"})
            raw.exec(QStringLiteral("DROP INDEX \"%1\"").arg(index));
    }
    reopen();
    testing_support::LogCapture log;
    // The first statement after reopen does the opening. Two chains, as before, also show that no
    // second Polygon row was added.
    EXPECT_EQ(run(db->getAllChain()).size(), 2);
    EXPECT_FALSE(log.contains("Error"));

    RawDb raw(dbPath());
    EXPECT_EQ(raw.column("SELECT hash FROM coinTrx"), QStringList({hashOf('a')}));
    EXPECT_EQ(raw.column("SELECT hash FROM tokenTrx"), QStringList({hashOf('b')}));
    EXPECT_EQ(raw.scalar("PRAGMA user_version").toInt(), 2);
    // A lookup by hash is an index search, not a scan of the table; a
    // watched list of one asset is read in its order, without a sort.
    const auto plan = [&raw](const QString &sql, const QVariantList &binds) {
        QStringList steps;
        // Column 3 of EXPLAIN QUERY PLAN is the text of the step. One entry in the list means one
        // step: a sort would add a line of its own for a temporary B-tree.
        for (const QVariantList &row : raw.query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, binds))
            steps << row.value(3).toString();
        return steps;
    };
    for (const QString table : {"coinTrx", "tokenTrx"}) {
        // Both places of %1 take the table name, so coinTrx must give "SEARCH coinTrx USING INDEX
        // coinTrxByHash (hash=?)".
        EXPECT_EQ(plan(QStringLiteral("SELECT * FROM \"%1\" WHERE \"hash\" = ?").arg(table), {hashOf('a')}),
                  QStringList({QStringLiteral("SEARCH %1 USING INDEX %1ByHash (hash=?)").arg(table)}));
        // Only assetId narrows the index search; the two addresses are tested on the rows it
        // yields. The rows already come in createdAT order, so the expected plan has no sorting
        // step.
        EXPECT_EQ(plan(QStringLiteral("SELECT * FROM \"%1\" WHERE \"assetId\" = ? AND (\"fromAddress\" = ? OR "
                                      "\"toAddress\" = ?) ORDER BY \"createdAT\" DESC")
                           .arg(table),
                       {"1", kAddrA, kAddrA}),
                  QStringList({QStringLiteral("SEARCH %1 USING INDEX %1ByAssetTime (assetId=?)").arg(table)}));
    }
}

// A file written before own sends kept their signed bytes opens as it is:
// its rows stay, it gains the column, and its pending send reads with no
// bytes (followed as before, not sent again); a send stored now keeps them.
TEST_F(MigrationTest, AFileWithoutTheSignedBytesColumnGainsItAndKeepsItsRows)
{
    run(db->insertCoinTrx(trxRow<CoinTrxCompanion>(hashOf('a'), "1")));
    run(db->insertTokenTrx(trxRow<TokenTrxCompanion>(hashOf('b'), "2")));
    db.reset();
    {
        RawDb raw(dbPath());
        for (const char *table : {"coinTrx", "tokenTrx"})
            raw.exec(QStringLiteral("ALTER TABLE \"%1\" DROP COLUMN \"rawTx\"").arg(table));
        // Makes sure the column is really gone; otherwise the checks after reopening would pass
        // without the store having added anything.
        ASSERT_EQ(raw.scalar("SELECT count(*) FROM pragma_table_info('coinTrx') WHERE name = 'rawTx'").toInt(), 0);
    }
    reopen();
    testing_support::LogCapture log;
    QList<Database::PendingSend> pending = run(db->pendingOwnSends());
    EXPECT_FALSE(log.contains("Error"));
    ASSERT_EQ(pending.size(), 1); // the token row's token is not stored
    EXPECT_EQ(pending[0].hash, hashOf('a'));
    // Qt treats a null and an empty QString as equal, so this holds for either form of "no bytes".
    EXPECT_EQ(pending[0].signedBytes, QString());

    // One millisecond later than the default time of the row for 'a', which puts this send second
    // in the list.
    run(db->insertCoinTrx(trxRow<CoinTrxCompanion>(hashOf('c'), "3", "1700000000001"), "0xf86c"));
    pending = run(db->pendingOwnSends());
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[1].hash, hashOf('c')) << "oldest first";
    EXPECT_EQ(pending[1].signedBytes, "0xf86c");
    RawDb raw(dbPath());
    // tokenTrx gains the column too, though no token row was written since. A count of 1 in each
    // table shows it was added once.
    for (const char *table : {"coinTrx", "tokenTrx"})
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE name = 'rawTx'").arg(table))
                      .toInt(),
                  1)
            << table;
    EXPECT_EQ(raw.column("SELECT hash FROM tokenTrx"), QStringList({hashOf('b')}));
    // The version was 2 before as well: the column is added by looking at the table, not by a step
    // from one version to the next.
    EXPECT_EQ(raw.scalar("PRAGMA user_version").toInt(), 2);
}

TEST_F(MigrationTest, VersionAboveTwoIsLeftAsItIsButSetToTwo)
{
    {
        RawDb raw(dbPath());
        // The version-1 tables under a higher number make it visible whether the upgrade ran: it
        // would have made coinTrx and tokenTrx.
        writeVersion1(raw, true);
        raw.exec("PRAGMA user_version = 3");
    }
    testing_support::LogCapture log;
    // The file was written with Mainnet only, so the second chain is Polygon, added on opening
    // even though no upgrade step ran.
    EXPECT_EQ(run(db->getAllChain()).size(), 2);
    EXPECT_FALSE(log.contains("onUpgrade"));
    RawDb raw(dbPath());
    EXPECT_EQ(raw.scalar("PRAGMA user_version").toInt(), 2);
    // No upgrade ran: the transaction tables were not made.
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM sqlite_master WHERE name IN ('coinTrx', 'tokenTrx')").toInt(), 0);
}

TEST_F(MigrationTest, TwoPolygonRowsFailTheOpeningAndEveryLaterStatement)
{
    // Opening a new file stores its own Polygon row; the insert below makes it two.
    run(db->getAllChain());
    db.reset();
    {
        RawDb raw(dbPath());
        raw.exec("INSERT INTO chain (chainName, chainTicker, chainId, chainIcon, chainCoinDecimal, primaryRPCUrl, "
                 "primaryWSRPCUrl, fiatValue) VALUES ('Polygon', 'MATIC', '137', 'i', '18', 'r', 'w', '0')");
        raw.exec("PRAGMA user_version = 1"); // the failed opening must leave it as it was
    }
    reopen();
    // The opening fails on this first statement, and its message is kept as the measure for the
    // later ones.
    const QString first = failure(db->getAllWallets());
    EXPECT_FALSE(first.isEmpty());
    // The same text again: a later statement reports the failed opening, and does not go on with a
    // half-prepared file.
    EXPECT_EQ(failure(db->getAllChain()), first);
    EXPECT_EQ(failure(db->insertNewWallet(walletRow(kAddrA))), first);

    Recorder<QList<Wallet>> watched;
    auto handle = db->getWalletsStream(watched.listener());
    settle();
    // A watcher is told of the failure once, as an error event and not as an empty list, which
    // would look like a store without wallets.
    ASSERT_EQ(watched.events.size(), 1);
    EXPECT_TRUE(watched.events[0].isError());
    EXPECT_EQ(watched.events[0].error, first);

    RawDb raw(dbPath());
    // Still 1, so the version was not raised by an opening that failed; the next one would start
    // from the same state.
    EXPECT_EQ(raw.scalar("PRAGMA user_version").toInt(), 1);
    // The refused insert left no wallet behind.
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM wallet").toInt(), 0);
}
