// Database operations: upserts and their edge cases, single-column updates,
// filtered reads and their failures.
#include "StoreFixture.h"

#include "support/LogCapture.h"

using namespace store_test;

// The key is wallet id, asset id and asset type together. The writes for wallet 1, asset 1 go 1,
// 2, then 7 under type 1, then 3 with no type, and end as two rows: type 0 holding 3 and type 1
// holding 7.
TEST_F(StoreTest, BalanceUpsertKeepsOneRowPerWalletAssetAndType)
{
    run(db->addUpdateBalance(balanceRow("1", "1", 0, "1", "9898")));
    run(db->addUpdateBalance(balanceRow("1", "1", 0, "2", "9898")));
    run(db->addUpdateBalance(balanceRow("1", "1", 1, "7", "9898"))); // the token with id 1 is another asset
    BalanceCompanion noType = balanceRow("1", "1", 0, "3", "9898");
    // A default-made Slot is absent, which is not the same as holding NULL. The write must still
    // find the type 0 row stored above; otherwise wallet 1 and asset 1 would end up with a third
    // row.
    noType.assetType = Slot<std::optional<qint64>>(); // absent counts as the coin
    run(db->addUpdateBalance(noType));

    // Two upserts of one new key started before either is awaited.
    auto first = db->addUpdateBalance(balanceRow("2", "3", 0, "5", "137"));
    // If the lookup and the write of two upserts could interleave, both would find no row and both
    // would insert. One row holding 6 shows that the second saw the first one's result and that
    // the later start wins.
    auto second = db->addUpdateBalance(balanceRow("2", "3", 0, "6", "137"));
    run(std::move(first));
    run(std::move(second));

    // Plain SQL is used here so that the check does not depend on the reads of the class under
    // test. The type is part of the printed text because it is part of the key.
    RawDb raw(dbPath());
    EXPECT_EQ(raw.column("SELECT walletId || '/' || assetId || '/' || assetType || '=' || walletBalance FROM balance "
                         "ORDER BY id"),
              QStringList({"1/1/0=3", "1/1/1=7", "2/3/0=6"}));

    // The wallet id belongs to the key, so a row without it cannot be matched to anything. The
    // operation has to end in an error; failure() gives the error text, which is empty when the
    // operation succeeded.
    BalanceCompanion noWallet = balanceRow("1", "1", 0, "1", "9898");
    noWallet.walletId = Slot<QString>();
    EXPECT_FALSE(failure(db->addUpdateBalance(noWallet)).isEmpty());
}

// A second insert with a known hash overwrites the row instead of adding one. The amount text,
// status, notified flag and time all come from the later write, even where that loses something
// stored in between.
TEST_F(StoreTest, CoinTransactionUpsertByHash)
{
    run(db->insertCoinTrx(trxRow<CoinTrxCompanion>(hashOf('a'), "1.5")));
    CoinTrxCompanion imported = trxRow<CoinTrxCompanion>(hashOf('a'), "1.500000000000000000", "1700000000999");
    imported.status = std::optional<qint64>(1);
    imported.isNotified = std::optional<qint64>(1);
    // This nullopt is a present NULL, so it replaces the time already stored.
    imported.createdAT = std::nullopt;
    // The action set here is 2, yet the row reads 0 afterwards: the import carries its own
    // userAction and does not merge with the stored one.
    run(db->updateCoinTrxUserAction(hashOf('a'), 2));
    run(db->insertCoinTrx(imported));

    // In SQL, joining text with NULL gives NULL for the whole expression, so ifnull is needed to
    // keep the row readable when createdAT is NULL.
    RawDb raw(dbPath());
    EXPECT_EQ(raw.column("SELECT value || '/' || status || '/' || userAction || '/' || isNotified || '/' || "
                         "ifnull(createdAT, 'NULL') FROM coinTrx"),
              QStringList({"1.500000000000000000/1/0/1/NULL"}));

    // Failed own sends carry their error text as hash: each keeps its own row.
    const QString error = "transfer error: insufficient funds";
    // The upsert has to tell a transaction hash from an error text. Matching on the text alone
    // would let the second failure overwrite the first, and the count below would be 1 instead of
    // 2.
    CoinTrxCompanion failed = trxRow<CoinTrxCompanion>(error, "1");
    failed.status = std::optional<qint64>(3);
    run(db->insertCoinTrx(failed));
    run(db->insertCoinTrx(failed));
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM coinTrx WHERE hash = ?", {error}).toInt(), 2);

    CoinTrxCompanion noHash = trxRow<CoinTrxCompanion>(hashOf('b'), "1");
    noHash.hash = Slot<QString>();
    EXPECT_FALSE(failure(db->insertCoinTrx(noHash)).isEmpty());
}

// One transaction can hold several token transfers, so the hash alone does not identify a row
// here; the amount is compared as well. It is compared as a number: 1.5 and 1.500000000000000000
// are one transfer, 1.5 and 2 are two.
TEST_F(StoreTest, TokenTransactionUpsertByHashAndAmount)
{
    // The cases build on each other in one table, so their order matters. Each expected count
    // includes the rows left by earlier cases with the same hash: hash a goes 1, 1, 2, 2.
    const struct
    {
        const char *name;
        QString hash;
        QString value;
        qint64 rowsForHash; // after the write
    } cases[] = {
        {"own send", hashOf('a'), "1.5", 1},
        {"explorer record of it", hashOf('a'), "1.500000000000000000", 1},
        {"second transfer in the same transaction", hashOf('a'), "2", 2},
        {"that transfer again", hashOf('a'), "2.000000000000000000", 2},
        {"another hash", hashOf('b'), "1.5", 1},
        {"failed send", "transfer error: reverted", "1", 1},
        {"the same failure again", "transfer error: reverted", "1", 2},
    };
    for (const auto &c : cases) {
        TokenTrxCompanion row = trxRow<TokenTrxCompanion>(c.hash, c.value);
        // The nonce serves as a label for the write that last touched a row. The check after the
        // loop reads it back to tell an updated row from one left alone.
        row.nonce = QString(c.name);
        run(db->insertTokenTrx(row));
        RawDb raw(dbPath());
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM tokenTrx WHERE hash = ?", {c.hash}).toLongLong(), c.rowsForHash)
            << c.name;
    }
    RawDb raw(dbPath());
    // Matched rows took the later write's columns, the amount text included.
    EXPECT_EQ(raw.column("SELECT value || ' ' || nonce FROM tokenTrx WHERE hash = ? ORDER BY id", {hashOf('a')}),
              QStringList({"1.500000000000000000 explorer record of it", "2.000000000000000000 that transfer again"}));
    // The amount is half of the match, so a row without one is refused, as a coin row without a
    // hash is.
    TokenTrxCompanion noValue = trxRow<TokenTrxCompanion>(hashOf('c'), "1");
    noValue.value = Slot<QString>();
    EXPECT_FALSE(failure(db->insertTokenTrx(noValue)).isEmpty());
}

// The contract address decides which row is meant. The second insert changes name, ticker, icon
// and decimals, while id, chain, price and activation keep what the first insert and the price
// update gave them, so refreshing a token's details does not reset its price.
TEST_F(StoreTest, TokenUpsertKeepsChainPriceAndActivation)
{
    run(db->insertToken(tokenRow("0xt1", "AAA", "9898")));
    run(db->updateTokenPrice("AAA", "5"));
    TokenCompanion again = tokenRow("0xt1", "BBB", "137");
    again.tokenName = "Renamed";
    again.tokenIcon = std::nullopt;
    again.tokenDecimal = qint64(6);
    again.tokenIsActivate = std::optional<qint64>(0);
    run(db->insertToken(again));

    // The row is still found under 9898, the chain of the first insert. The 137 passed with the
    // second one was dropped, which the empty list for that chain confirms at the end.
    const QList<Token> rows = run(db->getTokensByChainID("9898"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[0].tokenName, "Renamed");
    EXPECT_EQ(rows[0].tokenTicker, "BBB");
    EXPECT_FALSE(rows[0].tokenIcon.has_value());
    EXPECT_EQ(rows[0].tokenDecimal, 6);
    EXPECT_EQ(rows[0].tokenIsActivate, 1);
    EXPECT_EQ(rows[0].tokenPriceUSD, "5");
    EXPECT_TRUE(run(db->getTokensByChainID("137")).isEmpty());
}

// A lookup needs ticker and chain to match exactly. No match gives an empty optional, but two
// matches, as with DUP on 9898, are an error and not an arbitrary pick.
TEST_F(StoreTest, TickerLookupsAndPriceUpdates)
{
    run(db->insertToken(tokenRow("0xt1", "WBRV", "9898")));
    run(db->insertToken(tokenRow("0xt2", "WBRV", "137")));
    run(db->insertToken(tokenRow("0xt3", "DUP", "9898")));
    run(db->insertToken(tokenRow("0xt4", "DUP", "9898")));

    EXPECT_EQ(run(db->getTokenByTicker("WBRV", "137"))->tokenContract, "0xt2");
    EXPECT_FALSE(run(db->getTokenByTicker("NONE", "137")).has_value());
    EXPECT_FALSE(run(db->getTokenByTicker("wbrv", "137")).has_value()); // exact text
    EXPECT_FALSE(failure(db->getTokenByTicker("DUP", "9898")).isEmpty());

    // Price updates go by ticker alone, across chains: both WBRV tokens become 1.1 while the DUP
    // rows stay at 0. Likewise the BRV price reaches Mainnet and the debug Testnet row, but not
    // Polygon, whose ticker is MATIC.
    run(db->updateTokenPrice("WBRV", "1.1"));
    run(db->updatePrice("BRV", "1.2"));
    RawDb raw(dbPath());
    EXPECT_EQ(raw.column("SELECT tokenPriceUSD FROM token ORDER BY id"), QStringList({"1.1", "1.1", "0", "0"}));
    EXPECT_EQ(raw.column("SELECT chainName || '=' || fiatValue FROM chain ORDER BY id"),
              QStringList({"Mainnet=1.2", "Testnet=1.2", "Polygon=0"}));
}

TEST_F(StoreTest, PriceUpdateFailuresOnlyReachTheLog)
{
    // The file and its tables are made by the first statement, so a read has to come first; the
    // trigger below needs the chain table to exist.
    run(db->getAllChain());
    {
        RawDb raw(dbPath());
        raw.exec("CREATE TRIGGER no_price BEFORE UPDATE ON chain BEGIN SELECT RAISE(ABORT, 'locked'); END");
    }
    testing_support::LogCapture log;
    // An empty failure text means the operation finished normally although the trigger aborted its
    // UPDATE. A caller therefore cannot learn from the result that the price was not stored; only
    // the log line tells.
    EXPECT_EQ(failure(db->updatePrice("BRV", "9")), QString());
    EXPECT_TRUE(log.contains("Error in update BRV price == "));
}

// The chain table holds three rows, but the Testnet row has isDebug set, so these reads return
// two.
TEST_F(StoreTest, ChainReadsLeaveOutTheDebugChain)
{
    const QList<Chain> chains = run(db->getAllChain());
    ASSERT_EQ(chains.size(), 2);
    EXPECT_EQ(chains[0].chainName, "Mainnet");
    EXPECT_EQ(chains[1].chainName, "Polygon");
    EXPECT_EQ(run(db->getSingleChainByID("3")).chainName, "Polygon");
    EXPECT_EQ(run(db->getNetworkByChainID()).id, 1);
    // The argument is a row id in text form. 2 is the hidden debug row and 4 does not exist; the
    // others are not plain whole numbers, so a conversion that turned "1.0" into 1 or ignored the
    // line break after 3 would wrongly find a chain.
    for (const char *bad : {"2", "4", "x", "", "1.0", "3\n"})
        EXPECT_FALSE(failure(db->getSingleChainByID(bad)).isEmpty()) << bad;

    // Unlike the single read above, this watch takes the network's chain id, not the row id. For
    // the debug chain it still delivers once, with an empty list, so a listener is not left
    // waiting.
    Recorder<QList<Chain>> testnet;
    auto handle = db->getChainByID("98098", testnet.listener());
    settle();
    ASSERT_EQ(testnet.events.size(), 1);
    EXPECT_TRUE(testnet.last().isEmpty());
}

TEST_F(StoreTest, WalletReadsAndWrites)
{
    EXPECT_FALSE(run(db->getFirstWallet()).has_value());
    // Addresses are compared by exact text, so the same address in upper case further down finds
    // no wallet.
    const QString mixed = "0xabcdef0000000000000000000000000000000001";
    const qint64 a = run(db->insertNewWallet(walletRow(mixed, "A")));
    const qint64 b = run(db->insertNewWallet(walletRow(kAddrB, "B")));
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(run(db->getFirstWallet())->walletName, "A");
    EXPECT_EQ(run(db->checkWalletIsExist(mixed)).size(), 1);
    EXPECT_TRUE(run(db->checkWalletIsExist("0xABCDEF0000000000000000000000000000000001")).isEmpty());

    // An explicit id that exists updates that row instead.
    WalletCompanion rename;
    // With an id present the insert turns into an update and returns that same id. The other
    // columns are filled in as well because the insert check refuses a wallet with a required
    // column missing.
    rename.id = a;
    rename.walletName = "A2";
    rename.walletAddress = mixed;
    rename.walletMnemonic = "m";
    rename.walletPrivateKey = "k";
    rename.walletPublicKey = "p";
    EXPECT_EQ(run(db->insertNewWallet(rename)), a);
    EXPECT_EQ(run(db->getAllWallets()).size(), 2);
    EXPECT_EQ(run(db->getFirstWallet())->walletName, "A2");

    run(db->removeAllWallet());
    EXPECT_TRUE(run(db->getAllWallets()).isEmpty());
}

// Times are stored as text and compared as text, newest first. The watch takes rows of one asset
// in which the address is sender or receiver.
TEST_F(StoreTest, TransactionStreamsFilterAndOrderByTimeText)
{
    const struct
    {
        char hash;
        const char *assetId;
        QString from, to;
        std::optional<QString> createdAT;
    } rows[] = {
        {'1', "1", kAddrA, kAddrB, QString("1700000000000")},
        {'2', "1", kAddrB, kAddrA, QString("999999999999")},  // 12 digits: "9..." sorts above every "1..."
        {'3', "1", kAddrA, kAddrA, QString("1700000000001")}, // to self: listed once
        {'4', "1", kAddrA, kAddrB, std::nullopt},             // last
        {'5', "2", kAddrA, kAddrB, QString("1800000000000")}, // another asset
        {'6', "1", kAddrB, kAddrB, QString("1800000000000")}, // another wallet
    };
    for (const auto &r : rows) {
        CoinTrxCompanion c = trxRow<CoinTrxCompanion>(hashOf(r.hash), "1");
        c.assetId = QString(r.assetId);
        c.fromAddress = r.from;
        c.toAddress = r.to;
        c.createdAT = r.createdAT;
        run(db->insertCoinTrx(c));
    }
    Recorder<QList<CoinTrx>> coins;
    auto handle = db->coinTrxStream("1", kAddrA, coins.listener());
    settle();
    // The last character of each hash names its row, which turns the delivered order into a short
    // string. Row 2 leads because 9 sorts above 1, then 3 before 1 by their last digit, then 4
    // without a time; 5 and 6 are filtered out.
    QString order;
    for (const CoinTrx &row : coins.last())
        order += row.hash.back();
    EXPECT_EQ(order, "2314");
}

TEST_F(StoreTest, StatusUpdatesTouchOnlyTheirTable)
{
    run(db->insertCoinTrx(trxRow<CoinTrxCompanion>(hashOf('a'), "1")));
    run(db->insertTokenTrx(trxRow<TokenTrxCompanion>(hashOf('b'), "1")));
    // Hash b exists only as a token row and hash a only as a coin row, so these two updates match
    // nothing. Hash c is in neither table; an update that matches no row is not an error.
    run(db->updateCoinTrxStatus(hashOf('b'), 1));
    run(db->updateTokenTrxStatus(hashOf('a'), 1));
    run(db->updateCoinTrxStatus(hashOf('c'), 2));
    RawDb raw(dbPath());
    EXPECT_EQ(raw.scalar("SELECT status FROM coinTrx").toInt(), 0);
    EXPECT_EQ(raw.scalar("SELECT status FROM tokenTrx").toInt(), 0);
    run(db->updateCoinTrxStatus(hashOf('a'), 3));
    run(db->updateTokenTrxStatus(hashOf('b'), 2));
    EXPECT_EQ(raw.scalar("SELECT status FROM coinTrx").toInt(), 3);
    EXPECT_EQ(raw.scalar("SELECT status FROM tokenTrx").toInt(), 2);
}

// The trigger makes one of the deletes fail, and every table must then still have its row. Without
// a single transaction around the deletes, the tables emptied before the failure would stay empty.
TEST_F(StoreTest, DeleteEverythingIsAllOrNothing)
{
    run(db->insertNewWallet(walletRow(kAddrA)));
    run(db->addUpdateBalance(balanceRow("1", "1", 0, "1", "9898")));
    run(db->insertCoinTrx(trxRow<CoinTrxCompanion>(hashOf('a'), "1")));
    run(db->insertTokenTrx(trxRow<TokenTrxCompanion>(hashOf('a'), "1")));
    {
        RawDb raw(dbPath());
        // SQLite fires such a trigger once per deleted row, so it only aborts because a wallet was
        // stored above.
        raw.exec("CREATE TRIGGER keep_wallets BEFORE DELETE ON wallet BEGIN SELECT RAISE(ABORT, 'kept'); END");
    }
    EXPECT_FALSE(failure(db->deleteEverything()).isEmpty());
    {
        RawDb raw(dbPath());
        for (const char *table : {"wallet", "balance", "coinTrx", "tokenTrx"})
            EXPECT_EQ(raw.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt(), 1) << table;
        raw.exec("DROP TRIGGER keep_wallets");
    }
    run(db->deleteEverything());
    RawDb raw(dbPath());
    for (const char *table : {"wallet", "balance", "coinTrx", "tokenTrx", "transactions"})
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt(), 0) << table;
    // The chain rows are seed data, not user data, and survive, the debug row included.
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM chain").toInt(), 3);
}

// A cancel or speed-up cut short by a stopped run is settled at the next
// start by its nonce group under the one key (its chain row's chain id, the
// sender in any case, the nonce), whichever table holds the original or the
// replacement: a confirmed replacement leaves the original Cancelled with no
// fee, a pending one keeps its mark, and a row of the same sender and nonce
// on another chain is no replacement of it (the mark goes, the row offers
// its buttons again).
TEST_F(StoreTest, InterruptedReplacementsAreSettledByTheOneNonceGroupKey)
{
    QString brv;
    QString polygon;
    for (const Chain &chain : run(db->getAllChain())) {
        if (chain.chainId == QLatin1String("9898"))
            brv = QString::number(chain.id);
        if (chain.chainId == QLatin1String("137"))
            polygon = QString::number(chain.id);
    }
    run(db->insertToken(tokenRow("0xt1", "BRVN", "9898")));
    // For an empty list value(0) gives a default Token with id 0, which the next check catches. A
    // token row's assetId is this token id, while a coin row's is a chain row id, so both must be
    // resolved to a chain before they can be compared.
    const QString brvn = QString::number(run(db->getTokensByChainID(QStringLiteral("9898"))).value(0).id);
    ASSERT_FALSE(brv.isEmpty() || polygon.isEmpty() || brvn == QLatin1String("0"));
    const QString sender = QStringLiteral("0xAbCdEf0123456789aBcDeF0123456789AbCdEf01");
    const QString upper = QStringLiteral("0x") + sender.mid(2).toUpper();

    // Status 2 with an empty fee is a cancelled original; userAction 2 is the mark. While the
    // replacement is pending all three values stay as they were, and with a replacement on another
    // chain only the mark is cleared.
    const struct
    {
        const char *name;
        bool originalIsToken;
        QString replacementAsset; // a coin row's
        QString replacementSender;
        qint64 replacementStatus;
        QStringList original; // status, userAction, fee afterwards
    } cases[] = {
        {"a token send cancelled, its cancel confirmed", true, brv, sender.toLower(), 1, {"2", "0", ""}},
        {"a coin send, its sender written in another case", false, brv, upper, 1, {"2", "0", ""}},
        {"a token send whose cancel is still pending", true, brv, sender.toLower(), 0, {"0", "2", "0.000021"}},
        {"the same sender and nonce on another chain", false, polygon, sender, 1, {"0", "0", "0.000021"}},
    };
    // The original, marked; stored as the flow stores it, sender as given.
    const auto original = [&sender](auto row, const QString &asset) {
        row.assetId = asset;
        row.fromAddress = sender;
        row.nonce = QStringLiteral("7");
        row.userAction = std::optional<qint64>(2);
        return row;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.originalIsToken)
            run(db->insertTokenTrx(original(trxRow<TokenTrxCompanion>(hashOf('a'), "1"), brvn)));
        else
            run(db->insertCoinTrx(original(trxRow<CoinTrxCompanion>(hashOf('a'), "1"), brv)));
        // The replacement is a coin row even when the original is a token send, so the settling
        // has to look across both tables. It has its own hash, otherwise the upsert would
        // overwrite a coin original.
        auto replacement = trxRow<CoinTrxCompanion>(hashOf('b'), "0");
        replacement.assetId = c.replacementAsset;
        replacement.fromAddress = c.replacementSender;
        replacement.nonce = QStringLiteral("7");
        replacement.status = std::optional<qint64>(c.replacementStatus);
        run(db->insertCoinTrx(replacement));

        (void)run(db->settleInterruptedReplacements());
        RawDb raw(dbPath());
        const QString table = c.originalIsToken ? QStringLiteral("tokenTrx") : QStringLiteral("coinTrx");
        EXPECT_EQ(
            raw.textRows(QStringLiteral("SELECT status, userAction, fee FROM %1 WHERE hash = ?").arg(table), {hashOf('a')})
                .value(0),
            c.original);
        // Each case reuses hashes a and b and nonce 7, so rows left behind would join the next
        // case's nonce group.
        raw.exec("DELETE FROM coinTrx");
        raw.exec("DELETE FROM tokenTrx");
    }
}
