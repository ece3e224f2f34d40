// A new database file: tables, indexes, seed rows, version; reopening.
#include "StoreFixture.h"

#include "core/settings/InstallSettings.h"

using namespace store_test;

namespace {
// "name TYPE constraint" per column, from PRAGMA table_info.
QStringList columnsOf(RawDb &raw, const QString &table)
{
    QStringList out;
    for (const auto &row : raw.query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table))) {
        QString constraint;
        // The primary key has to be tested first: id is also NOT NULL, and the next branch would
        // claim it and drop the key part.
        if (row[5].toInt() == 1)
            constraint = QStringLiteral("NOT NULL PRIMARY KEY");
        else if (row[3].toInt() == 1)
            constraint = QStringLiteral("NOT NULL");
        else if (!row[4].isNull())
            constraint = QStringLiteral("DEFAULT ") + row[4].toString();
        // A default comes back as SQL text, so DEFAULT NULL reads as the text NULL, while a column
        // without a default gives a real null and leaves the constraint empty.
        out << row[1].toString() + QLatin1Char(' ') + row[2].toString() + QLatin1Char(' ') + constraint;
    }
    return out;
}

const QString kPk = QStringLiteral("id INTEGER NOT NULL PRIMARY KEY");
// Both transaction tables share these columns. Each call returns a fresh list, so the callers can
// append the later columns without affecting each other.
QStringList trxColumns()
{
    return {kPk,
            "assetId TEXT NOT NULL",
            "hash TEXT NOT NULL",
            "fromAddress TEXT NOT NULL",
            "toAddress TEXT NOT NULL",
            "value TEXT NOT NULL",
            "fee TEXT NOT NULL",
            "nonce TEXT NOT NULL",
            "status INTEGER DEFAULT 0",
            "userAction INTEGER DEFAULT 0",
            "isNotified INTEGER DEFAULT 0",
            "createdAT TEXT DEFAULT NULL"};
}
} // namespace

// Rows in sqlite_master follow the order of creation, so sorting by rowid checks the sequence and
// not just the set of names. An INTEGER PRIMARY KEY needs no index of its own, which is why none
// shows up in the list.
TEST_F(StoreTest, NewFileHasTheSchemaInOrder)
{
    EXPECT_TRUE(run(db->getAllWallets()).isEmpty()); // first statement opens
    RawDb raw(dbPath());

    // The fixed schema in its order, then the lookup indexes.
    EXPECT_EQ(
        raw.column("SELECT name FROM sqlite_master ORDER BY rowid"),
        QStringList({"balance", "chain", "token", "transactions", "trxHash_assetId", "coinTrx", "tokenTrx", "wallet",
                     "tokenContract", "coinTrxByHash", "tokenTrxByHash", "coinTrxByAssetTime", "tokenTrxByAssetTime"}));

    const struct
    {
        const char *table;
        QStringList columns;
    } cases[] = {
        {"wallet",
         {kPk, "walletName TEXT NOT NULL", "walletAddress TEXT NOT NULL", "walletMnemonic TEXT NOT NULL",
          "walletPrivateKey TEXT NOT NULL", "walletPublicKey TEXT NOT NULL"}},
        {"chain",
         {kPk, "chainName TEXT NOT NULL", "chainTicker TEXT NOT NULL", "chainId TEXT NOT NULL", "chainIcon TEXT NOT NULL",
          "chainCoinDecimal TEXT NOT NULL", "blockExplorerUrl TEXT DEFAULT NULL", "primaryRPCUrl TEXT NOT NULL",
          "primaryWSRPCUrl TEXT NOT NULL", "isActivate INTEGER DEFAULT 0", "fiatValue TEXT NOT NULL",
          "isDebug INTEGER DEFAULT 0"}},
        {"token",
         {kPk, "tokenContract TEXT NOT NULL", "tokenName TEXT NOT NULL", "tokenTicker TEXT NOT NULL",
          "tokenIcon TEXT DEFAULT NULL", "tokenDecimal INTEGER NOT NULL", "tokenIsActivate INTEGER DEFAULT 0",
          "tokenPriceUSD TEXT NOT NULL", "tokenChainId TEXT NOT NULL"}},
        {"balance",
         {kPk, "assetId TEXT NOT NULL", "walletId TEXT NOT NULL", "walletBalance TEXT NOT NULL",
          "balanceLastUpdate TEXT NOT NULL", "chainId TEXT DEFAULT NULL", "assetType INTEGER DEFAULT 0"}},
        // The signed bytes of an own send and what its receipt told: columns
        // the fixed schema does not list, added on every opening.
        {"coinTrx", trxColumns() << "rawTx TEXT DEFAULT NULL"
                                 << "minedBlock TEXT DEFAULT NULL"
                                 << "leftChain INTEGER DEFAULT NULL"},
        {"tokenTrx", trxColumns() << "rawTx TEXT DEFAULT NULL"
                                  << "minedBlock TEXT DEFAULT NULL"
                                  << "leftChain INTEGER DEFAULT NULL"},
        {"transactions",
         {kPk, "assetId TEXT NOT NULL", "isToken INTEGER DEFAULT 0", "trxHash TEXT NOT NULL", "fromAddress TEXT NOT NULL",
          "toAddress TEXT NOT NULL", "amount TEXT NOT NULL", "fee TEXT NOT NULL", "nonce TEXT NOT NULL",
          "status INTEGER DEFAULT 0", "userAction INTEGER DEFAULT 0", "isNotified INTEGER DEFAULT 0",
          "createdAT TEXT DEFAULT NULL"}},
    };
    // The lists are compared in table order. The columns added on opening therefore have to come
    // last, after createdAT.
    for (const auto &c : cases)
        EXPECT_EQ(columnsOf(raw, c.table), c.columns) << c.table;

    // Quoted names, no table-level constraint.
    EXPECT_EQ(raw.scalar("SELECT sql FROM sqlite_master WHERE name = 'balance'").toString(),
              QStringLiteral("CREATE TABLE \"balance\" (\"id\" INTEGER NOT NULL PRIMARY KEY, \"assetId\" TEXT NOT NULL, "
                             "\"walletId\" TEXT NOT NULL, \"walletBalance\" TEXT NOT NULL, \"balanceLastUpdate\" TEXT NOT "
                             "NULL, \"chainId\" TEXT DEFAULT NULL, \"assetType\" INTEGER DEFAULT 0)"));
    // The index covers the contract alone, without the chain, so one address can be stored only
    // once in the whole table.
    EXPECT_EQ(raw.scalar("SELECT sql FROM sqlite_master WHERE name = 'tokenContract'").toString(),
              QStringLiteral("CREATE UNIQUE INDEX tokenContract ON token (tokenContract)"));
    EXPECT_EQ(raw.scalar("SELECT sql FROM sqlite_master WHERE name = 'trxHash_assetId'").toString(),
              QStringLiteral("CREATE UNIQUE INDEX trxHash_assetId ON transactions (trxHash, assetId)"));
    // These hash indexes are not unique, and must not be: failed sends may share one error text,
    // and one transaction may hold several token transfers.
    for (const char *table : {"coinTrx", "tokenTrx"})
        EXPECT_EQ(raw.column("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type = 'index' ORDER BY rowid", {table}),
                  QStringList({QStringLiteral("CREATE INDEX %1ByHash ON %1 (hash)").arg(table),
                               QStringLiteral("CREATE INDEX %1ByAssetTime ON %1 (assetId, createdAT)").arg(table)}));
    // SQLite starts a new file at version 0, so 2 shows that the creation ran to its end and
    // recorded its version.
    EXPECT_EQ(raw.scalar("PRAGMA user_version").toInt(), 2);
}

TEST_F(StoreTest, NewFileHoldsTheThreeChainRowsFromSettings)
{
    // The seed rows are written when the first statement opens the file, so the settings have to
    // be changed before that; later changes would not be in the rows read here.
    auto &settings = InstallSettings::instance();
    settings.setValue("mainnetRpcUrl", "http://127.0.0.1:1/main");
    // The quote would end the text early if the value were pasted into the statement instead of
    // bound.
    settings.setValue("polygonWsRpcUrl", "wss://127.0.0.1:2/poly'; DROP TABLE chain; --");
    run(db->getAllChain());

    RawDb raw(dbPath());
    const auto rows = raw.query(
        "SELECT id, chainName, chainTicker, chainId, chainCoinDecimal, isActivate, fiatValue, "
        "isDebug, primaryRPCUrl, primaryWSRPCUrl, blockExplorerUrl, chainIcon FROM chain ORDER BY id");
    ASSERT_EQ(rows.size(), 3);
    // Each row names the settings keys its addresses and icon come from. Testnet has no icon key
    // of its own and uses the Mainnet one.
    const struct
    {
        qint64 id;
        const char *name, *ticker, *chainId;
        int isDebug;
        const char *rpcKey, *wsKey, *explorerKey, *iconKey;
    } expected[] = {
        {1, "Mainnet", "BRV", "9898", 0, "mainnetRpcUrl", "mainnetWsRpcUrl", "mainnetExplorerUrl", "mainnetChainIcon"},
        {2, "Testnet", "BRV", "98098", 1, "testnetRpcUrl", "testnetWsRpcUrl", "testnetExplorerUrl", "mainnetChainIcon"},
        {3, "Polygon", "MATIC", "137", 0, "polygonRpcUrl", "polygonWsRpcUrl", "polygonExplorerUrl", "polygonChainIcon"},
    };
    for (int i = 0; i < 3; ++i) {
        const auto &r = rows[i];
        const auto &e = expected[i];
        EXPECT_EQ(r[0].toLongLong(), e.id);
        EXPECT_EQ(r[1].toString(), e.name);
        EXPECT_EQ(r[2].toString(), e.ticker);
        EXPECT_EQ(r[3].toString(), e.chainId);
        EXPECT_EQ(r[4].toString(), "18");
        EXPECT_EQ(r[5].toInt(), 1);
        EXPECT_EQ(r[6].toString(), "0");
        EXPECT_EQ(r[7].toInt(), e.isDebug);
        // Seed values are bound, so any text arrives as it is.
        EXPECT_EQ(r[8].toString(), settings.value(e.rpcKey)) << e.name;
        EXPECT_EQ(r[9].toString(), settings.value(e.wsKey)) << e.name;
        EXPECT_EQ(r[10].toString(), settings.value(e.explorerKey)) << e.name;
        EXPECT_EQ(r[11].toString(), settings.value(e.iconKey)) << e.name;
    }
    for (const char *table : {"wallet", "token", "balance", "coinTrx", "tokenTrx", "transactions"})
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt(), 0) << table;
}

TEST_F(StoreTest, ReopeningAddsNothingAndReaddsADeletedPolygonRow)
{
    run(db->getAllChain());
    reopen();
    // Two and not three, because this read hides the debug chain; the raw count below sees all
    // three rows and proves that reopening did not seed them again.
    EXPECT_EQ(run(db->getAllChain()).size(), 2);
    {
        RawDb raw(dbPath());
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM chain").toInt(), 3);
        // Polygon is removed and a row with the same ticker but chain id 80001 takes its place. A
        // check by ticker alone would take that row for Polygon and add nothing.
        raw.exec("DELETE FROM chain WHERE chainTicker = 'MATIC'");
        raw.exec("INSERT INTO chain (id, chainName, chainTicker, chainId, chainIcon, chainCoinDecimal, primaryRPCUrl, "
                 "primaryWSRPCUrl, fiatValue) VALUES (7, 'Other', 'MATIC', '80001', 'i', '18', 'r', 'w', '0')");
    }
    reopen();
    // Reopening alone does not touch the file; the read triggers the opening, and with it the
    // check for the missing row.
    run(db->getAllChain());
    RawDb raw(dbPath());
    // A MATIC row under another chain id does not count.
    EXPECT_EQ(raw.column("SELECT id || ':' || chainId FROM chain WHERE chainTicker = 'MATIC' ORDER BY id"),
              QStringList({"7:80001", "8:137"}));
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM chain").toInt(), 4);
}

TEST_F(StoreTest, CreationCutOffLeavesNoHalfSchema)
{
    // A stray index named like one of the schema's makes the creation fail
    // after several tables were made.
    {
        // Nothing has opened the database yet, so its folder may not exist, and SQLite does not
        // create folders.
        QDir().mkpath(app_paths::dataFolder());
        RawDb raw(dbPath());
        raw.exec("CREATE TABLE stray (x)");
        // Index names are unique across the database, not per table. The creation makes balance,
        // chain, token and transactions, then fails at this name.
        raw.exec("CREATE INDEX trxHash_assetId ON stray (x)");
    }
    EXPECT_FALSE(failure(db->getAllChain()).isEmpty());
    {
        RawDb raw(dbPath());
        // Only the stray objects remain, so the tables made before the failure were rolled back.
        // The version is still 0 as well, which lets the next opening start the creation from the
        // beginning.
        EXPECT_EQ(raw.column("SELECT name FROM sqlite_master ORDER BY rowid"), QStringList({"stray", "trxHash_assetId"}));
        EXPECT_EQ(raw.scalar("PRAGMA user_version").toInt(), 0);
        // Dropping the table also drops its index and frees the name, so the retry on the same
        // file can succeed.
        raw.exec("DROP TABLE stray");
    }
    reopen();
    EXPECT_EQ(run(db->getAllChain()).size(), 2);
    RawDb raw(dbPath());
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM chain").toInt(), 3);
    EXPECT_EQ(raw.scalar("PRAGMA user_version").toInt(), 2);
}

// The path stays empty and no file appears until the first operation. Even a plain read such as
// getFirstWallet is enough to create the file.
TEST_F(StoreTest, ConstructingTouchesNoFile)
{
    EXPECT_FALSE(QFile::exists(dbPath()));
    EXPECT_TRUE(db->filePath().isEmpty());
    run(db->getFirstWallet());
    EXPECT_TRUE(QFile::exists(dbPath()));
    EXPECT_EQ(db->filePath(), dbPath());
}
