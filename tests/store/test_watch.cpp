// Watched reads: first delivery, one delivery per committed change, none for
// a no-op, once per watcher for a multi-table transaction, the joined
// queries woken by price changes, errors as items, and handle ownership.
#include "StoreFixture.h"
#include "support/LogCapture.h"

using namespace store_test;

TEST_F(StoreTest, WatchDeliversAtOnceThenOncePerCommittedChange)
{
    Recorder<QList<Wallet>> wallets;
    auto handle = db->getWalletsStream(wallets.listener());
    EXPECT_TRUE(wallets.events.isEmpty()); // never from inside the call
    settle();
    ASSERT_EQ(wallets.events.size(), 1);
    EXPECT_TRUE(wallets.last().isEmpty());

    const qint64 id = run(db->insertNewWallet(walletRow(kAddrA)));
    settle();
    ASSERT_EQ(wallets.events.size(), 2);
    EXPECT_EQ(wallets.last().size(), 1);

    // Two commits before the loop runs: two deliveries, each with the current rows.
    run(db->insertNewWallet(walletRow(kAddrB)));
    run(db->removeWalletFromWalletID(id));
    settle();
    ASSERT_EQ(wallets.events.size(), 4);
    EXPECT_EQ(wallets.last().size(), 1);

    const struct
    {
        const char *name;
        std::function<QCoro::Task<void>()> write;
    } noOps[] = {
        {"delete of a missing id", [&] { return db->removeWalletFromWalletID(999); }},
        {"write to another table", [&] { return db->updateTokenPrice("NONE", "1"); }},
        {"update matching nothing", [&] { return db->updateCoinTrxStatus(hashOf('f'), 1); }},
        {"read", [&]() -> QCoro::Task<void> { co_await db->getAllWallets(); }},
    };
    for (const auto &c : noOps) {
        run(c.write());
        settle();
        EXPECT_EQ(wallets.events.size(), 4) << c.name;
    }

    // Dropping the handle ends the subscription, even with a delivery queued.
    run(db->insertNewWallet(walletRow(kAddrA)));
    handle.reset();
    settle();
    EXPECT_EQ(wallets.events.size(), 4);
}

TEST_F(StoreTest, SingleRowWatchFollowsItsRow)
{
    Recorder<std::optional<Balance>> one;
    auto handle = db->getBalanceAccordingWalletNAsset("1", "1", 0, one.listener());
    settle();
    ASSERT_EQ(one.events.size(), 1);
    EXPECT_FALSE(one.last().has_value());

    // Insert and update of the upsert are one commit: one delivery.
    run(db->addUpdateBalance(balanceRow("1", "1", 0, "1", "9898")));
    settle();
    ASSERT_EQ(one.events.size(), 2);
    ASSERT_TRUE(one.last().has_value());
    EXPECT_EQ(one.last()->walletBalance, "1");

    run(db->addUpdateBalance(balanceRow("1", "1", 0, "2", "137")));
    settle();
    ASSERT_EQ(one.events.size(), 3);
    EXPECT_EQ(one.last()->walletBalance, "2");
    EXPECT_EQ(one.last()->chainId, QString("137"));
}

TEST_F(StoreTest, DeleteEverythingWakesEachWatcherOnceAfterCommit)
{
    run(db->insertNewWallet(walletRow(kAddrA)));
    run(db->addUpdateBalance(balanceRow("1", "1", 0, "1", "9898")));
    run(db->insertCoinTrx(trxRow<CoinTrxCompanion>(hashOf('a'), "1")));
    run(db->insertToken(tokenRow("0xt1", "TK", "9898")));

    Recorder<QList<Wallet>> wallets;
    Recorder<QList<CoinTrx>> coins;
    Recorder<QList<GetWalletBalanceResult>> joined;
    Recorder<QList<TokenTrx>> tokenTrx; // its table held nothing
    Recorder<QList<Token>> tokens;      // its table is kept
    auto h1 = db->getWalletsStream(wallets.listener());
    auto h2 = db->coinTrxStream("1", kAddrA, coins.listener());
    auto h3 = db->getBalancesStream(joined.listener());
    auto h4 = db->tokenTrxStream("1", kAddrA, tokenTrx.listener());
    auto h5 = db->getAllToken("9898", tokens.listener());
    settle();

    run(db->deleteEverything());
    settle();
    EXPECT_EQ(wallets.events.size(), 2);
    EXPECT_TRUE(wallets.last().isEmpty());
    EXPECT_EQ(coins.events.size(), 2);
    EXPECT_TRUE(coins.last().isEmpty());
    EXPECT_EQ(joined.events.size(), 2);
    EXPECT_TRUE(joined.last().isEmpty());
    EXPECT_EQ(tokenTrx.events.size(), 1);
    EXPECT_EQ(tokens.events.size(), 1);
    EXPECT_EQ(run(db->getTokensByChainID("9898")).size(), 1);
    EXPECT_EQ(run(db->getAllChain()).size(), 2);
}

TEST_F(StoreTest, JoinedQueriesCarryPricesAndWakeOnPriceChanges)
{
    run(db->insertToken(tokenRow("0xt1", "TK", "137"))); // token id 1
    run(db->updateTokenPrice("TK", "3"));
    run(db->updatePrice("MATIC", "0.7"));
    run(db->addUpdateBalance(balanceRow("1", "3", 0, "10", "137"))); // Polygon coin
    run(db->addUpdateBalance(balanceRow("1", "1", 1, "4", "137")));  // the token
    run(db->addUpdateBalance(balanceRow("1", "1", 0, "2", "9898"))); // Mainnet coin, chain row 1
    run(db->addUpdateBalance(balanceRow("1", "12", 0, "1", "137"))); // no chain row 12
    {
        RawDb raw(dbPath());
        raw.exec("INSERT INTO balance (assetId, walletId, walletBalance, balanceLastUpdate, assetType) "
                 "VALUES ('3', '2', '5', 'true', 0)"); // chainId NULL
    }

    Recorder<QList<GetWalletBalanceByChinIdResult>> polygon;
    Recorder<QList<GetWalletBalanceResult>> all;
    auto h1 = db->getBalanceByChainId("137", polygon.listener());
    auto h2 = db->getBalancesStream(all.listener());
    settle();
    ASSERT_EQ(polygon.events.size(), 1);
    QMap<QString, QString> priceByAsset;
    for (const auto &r : polygon.last())
        priceByAsset[r.assetId + (r.assetType == 1 ? "t" : "c")] = r.price.value_or("absent");
    EXPECT_EQ(priceByAsset, (QMap<QString, QString>{{"3c", "0.7"}, {"1t", "3"}, {"12c", "absent"}}));
    EXPECT_EQ(all.last().size(), 5);

    // A price change of another network's coin still brings both lists anew.
    run(db->updatePrice("BRV", "2"));
    settle();
    EXPECT_EQ(polygon.events.size(), 2);
    EXPECT_EQ(all.events.size(), 2);
    run(db->updateTokenPrice("TK", "4"));
    settle();
    EXPECT_EQ(polygon.events.size(), 3);
    for (const auto &r : polygon.last())
        if (r.assetType == 1)
            EXPECT_EQ(r.price, QString("4"));
    EXPECT_EQ(run(db->getWalletBalance().get()).size(), 5);
    EXPECT_EQ(db->getWalletBalanceByChinId("137").statement().right(20), "WHERE b.chainId = ?1");
}

TEST_F(StoreTest, SingleRowWatchReportsTooManyRowsAsAnErrorItem)
{
    {
        run(db->getAllChain());
        RawDb raw(dbPath());
        for (int i = 0; i < 2; ++i)
            raw.exec("INSERT INTO balance (assetId, walletId, walletBalance, balanceLastUpdate, chainId, assetType) "
                     "VALUES ('1', '1', '1', 'true', '9898', 0)");
    }
    Recorder<std::optional<Balance>> one;
    Recorder<std::optional<Balance>> none;
    auto h1 = db->getBalanceByWalletNAssetNChain("1", "1", "9898", 0, one.listener());
    auto h2 = db->getBalanceByWalletNAssetNChain("1", "1", "137", 0, none.listener());
    settle();
    ASSERT_EQ(one.events.size(), 1);
    EXPECT_TRUE(one.events[0].isError());
    EXPECT_FALSE(one.events[0].error.isEmpty());
    ASSERT_EQ(none.events.size(), 1);
    EXPECT_FALSE(none.events[0].isError());
    EXPECT_FALSE(none.last().has_value());
    // The upsert's lookup fails the same way, writing nothing.
    EXPECT_FALSE(failure(db->addUpdateBalance(balanceRow("1", "1", 0, "9", "9898"))).isEmpty());
}

TEST_F(StoreTest, WatchOutlivingItsDatabaseStaysQuiet)
{
    Recorder<QList<Chain>> chains;
    auto handle = db->getChainByID("9898", chains.listener());
    db.reset();
    settle();
    EXPECT_TRUE(chains.events.isEmpty());
    handle.reset();
}

TEST_F(StoreTest, ThrowingListenerIsLoggedAndKeepsItsWatch)
{
    testing_support::LogCapture log;
    int calls = 0;
    auto handle = db->getWalletsStream([&calls](const WatchEvent<QList<Wallet>> &) {
        ++calls;
        throw std::runtime_error("listener failed");
    });
    settle();
    run(db->insertNewWallet(walletRow(kAddrA)));
    settle();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(log.contains(QStringLiteral("Watch Listener Error == listener failed")));
}

TEST_F(StoreTest, WritesUnderOneCommitWakeWatchersOnceAndSurviveAFailingNeighbour)
{
    Recorder<QList<CoinTrx>> trx;
    auto handle = db->coinTrxStream("1", kAddrA, trx.listener());
    settle();
    ASSERT_EQ(trx.events.size(), 1);

    // As the history import stores a list: writes started without waiting,
    // one of them refused (no hash), then the list ends with an error.
    CoinTrxCompanion refused = trxRow<CoinTrxCompanion>(hashOf('b'), "2");
    refused.hash = Slot<QString>();
    std::vector<QCoro::Task<void>> started;
    EXPECT_THROW(db->inOneCommit([&] {
        started.push_back(db->insertCoinTrx(trxRow<CoinTrxCompanion>(hashOf('a'), "1")));
        started.push_back(db->insertCoinTrx(refused));
        started.push_back(db->insertCoinTrx(trxRow<CoinTrxCompanion>(hashOf('c'), "3")));
        throw std::runtime_error("the list ends here");
    }),
                 std::runtime_error);
    EXPECT_NE(failure(std::move(started[1])), QString());

    settle();
    ASSERT_EQ(trx.events.size(), 2); // one wake-up for the whole list
    EXPECT_EQ(trx.last().size(), 2); // the good writes before the error stay
    EXPECT_EQ(run(db->getAllWallets()).size(), 0);

    // The database is usable afterwards, transactions included.
    run(db->deleteEverything());
    settle();
    EXPECT_TRUE(trx.last().isEmpty());
}
