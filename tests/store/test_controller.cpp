// DBController: the semantics that are easy to get backwards, the stored
// codes, the asset lists and the background timers.
#include "StoreFixture.h"

#include "support/LogCapture.h"

using namespace store_test;

namespace {
class ControllerTest : public StoreTest
{
protected:
    // A second Database on the file the fixture's db also uses. The base class's root is built
    // before this member, so the file lies in the test's own folder.
    DBController ctl{constructDb()};
    // Opens a new connection for each call, so a check reads what the file holds and not what ctl
    // remembers.
    RawDb raw() { return RawDb(dbPath()); }
};
} // namespace

// True means the address is free to add, the reverse of what the method's name suggests.
TEST_F(ControllerTest, CheckWalletIsExistAnswersWhetherTheAddressMayBeAdded)
{
    EXPECT_TRUE(run(ctl.checkWalletIsExist(kAddrA))); // no wallets at all
    run(ctl.addNewWallet("Main", "0xABCDEF0000000000000000000000000000000001", "enc-m", "enc-k", "xpub"));
    const QString stored = "0xabcdef0000000000000000000000000000000001";
    const struct
    {
        QString address;
        bool mayAdd;
    } cases[] = {
        {stored, false},
        {"0xABCDEF0000000000000000000000000000000001", true}, // exact comparison
        {kAddrB, true},
    };
    // The stored address in upper case still counts as free, so a caller has to lower-case an
    // address before asking.
    for (const auto &c : cases)
        EXPECT_EQ(run(ctl.checkWalletIsExist(c.address)), c.mayAdd) << c.address.toStdString();

    const Wallet w = *run(ctl.getFirstWallet());
    // Only the address changes case on the way in; the encrypted values come back exactly as
    // given.
    EXPECT_EQ(w.walletAddress, stored);
    EXPECT_EQ(w.walletMnemonic, "enc-m");
    EXPECT_EQ(w.walletPrivateKey, "enc-k");
}

TEST_F(ControllerTest, AddTokenLowerCasesAndKeepsFirstChainAndPrice)
{
    // The contract alone identifies a token: the second add differs in letter case and names chain
    // 137, yet it updates this row.
    run(ctl.addToken("Token", "TK", std::nullopt, 18, "0xC0FFEE0000000000000000000000000000000001", "9898"));
    // The price is set by ticker, so this comes before the second add turns TK into TK2.
    ctl.updateTokenFiatValue("TK", "2.5");
    run(ctl.addToken("Renamed", "TK2", QString("https://icon"), 6, "0xc0ffee0000000000000000000000000000000001", "137"));
    // Found under 9898 because the first add's chain stays, as does the price 2.5; name, ticker,
    // icon and decimals are the second add's.
    const QList<Token> rows = run(ctl.getTokensByChainID("9898"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].tokenContract, "0xc0ffee0000000000000000000000000000000001");
    EXPECT_EQ(rows[0].tokenName, "Renamed");
    EXPECT_EQ(rows[0].tokenTicker, "TK2");
    EXPECT_EQ(rows[0].tokenIcon, QString("https://icon"));
    EXPECT_EQ(rows[0].tokenDecimal, 6);
    EXPECT_EQ(rows[0].tokenPriceUSD, "2.5");
    EXPECT_EQ(rows[0].tokenIsActivate, 1);
    EXPECT_EQ(rows[0].tokenChainId, "9898");
}

TEST_F(ControllerTest, AssetListsNameOwnNetworksBrevane)
{
    run(ctl.addToken("Six", "SIX", std::nullopt, 6, "0xt1", "98098"));
    run(ctl.addToken("Pol", "POL", QString("i"), 18, "0xt2", "137"));
    ctl.updateFiatValue("MATIC", "0.5");

    // The argument is the row's id, not its chainId: "1" is the row of chain 9898 and "3" that of
    // chain 137.
    const Chain mainnet = run(ctl.getSingleChainByID("1"));
    const Chain polygon = run(ctl.getSingleChainByID("3"));
    Chain testnet = mainnet; // the debug row, as a screen might pass it
    testnet.id = 2;
    testnet.chainName = "Testnet";
    testnet.chainId = "98098";

    const struct
    {
        Chain chain;
        QStringList names;
    } cases[] = {
        {mainnet, {"Brevane"}},
        {testnet, {"Brevane", "Six"}},
        {polygon, {"Polygon", "Pol"}},
    };
    for (const auto &c : cases) {
        const QList<AssetsModel> assets = run(ctl.getAssetsByChain(c.chain));
        QStringList names;
        for (const auto &a : assets) {
            names << a.name;
            // Holds for Six too, which was added with 6 decimals.
            EXPECT_EQ(a.decimal, 18);
            EXPECT_EQ(a.balance, "0");
            EXPECT_EQ(a.chainId, c.chain.chainId);
        }
        // The chain's coin comes first, then that chain's tokens. The coin of 98098 is listed as
        // Brevane although the row passed in is called Testnet.
        EXPECT_EQ(names, c.names) << c.chain.chainName.toStdString();
    }
    const QList<AssetsModel> polygonAssets = run(ctl.getAssetsByChain(polygon));
    EXPECT_EQ(polygonAssets[0].assetType, AssetType::normal);
    // A chain's own coin has an empty contract and takes the chain row's id, here 3, as its asset
    // id. Its price is the one set above for MATIC.
    EXPECT_EQ(polygonAssets[0].contractAddress, "");
    EXPECT_EQ(polygonAssets[0].usdValue, QString("0.5"));
    EXPECT_EQ(polygonAssets[0].id, "3");
    EXPECT_EQ(polygonAssets[1].assetType, AssetType::token);
    EXPECT_EQ(polygonAssets[1].contractAddress, "0xt2");

    // Has to exist before getAssetsList() runs, since the line checked below is logged during that
    // call.
    testing_support::LogCapture log;
    QStringList all;
    for (const auto &a : run(ctl.getAssetsList()))
        all << a.name + "/" + a.chainId;
    // Chain by chain, coin before tokens. Nothing of 98098 appears, neither its coin nor Six.
    EXPECT_EQ(all, QStringList({"Brevane/9898", "Polygon/137", "Pol/137"}));
    ASSERT_TRUE(log.contains("All Assets List == [{\"id\":\"1\",\"icon\":"));
    QStringList first;
    for (const auto &a : run(ctl.getAllAssets()))
        first << a.name;
    EXPECT_EQ(first, QStringList({"Brevane"}));
}

TEST_F(ControllerTest, TransactionCodes)
{
    const QString hash = hashOf('A'); // stored lower-cased
    const struct
    {
        Status status;
        int code;
    } statuses[] = {{Status::Pending, 0}, {Status::Confirm, 1}, {Status::Cancel, 2}, {Status::Failed, 3}};
    // Each pass sends the same hash, so the later ones update the first row's status instead of
    // adding rows; the count of 1 below depends on it.
    for (const auto &s : statuses) {
        run(ctl.addTransaction("1", false, hash, kAddrA.toUpper(), kAddrB, "1", "0.1", "0", s.status, false,
                               QString("1700000000000")));
        EXPECT_EQ(raw().scalar("SELECT status FROM coinTrx WHERE hash = ?", {hash.toLower()}).toInt(), s.code);
    }
    EXPECT_EQ(raw().scalar("SELECT count(*) FROM coinTrx").toInt(), 1);
    // kAddrA has only digits after its prefix, so toUpper() changed just the x: 0X111… went in and
    // 0x111… is stored.
    EXPECT_EQ(raw().scalar("SELECT fromAddress FROM coinTrx").toString(), kAddrA);

    const struct
    {
        // Nothing comes last so that its 0 replaces an earlier mark; tried first, it would match
        // the value a new row may already have.
        ActionType action;
        int code;
    } actions[] = {{ActionType::SpeedUp, 1}, {ActionType::Cancel, 2}, {ActionType::Nothing, 0}};
    // The same hash as a token payment puts a row in tokenTrx as well, so the changes below have
    // both tables to reach.
    run(ctl.addTransaction("1", true, hash, kAddrA, kAddrB, "1", "0.1", "0", Status::Pending, false, std::nullopt));
    for (const auto &a : actions) {
        run(ctl.changeTrxUserAction(hash.toLower(), a.action));
        EXPECT_EQ(raw().scalar("SELECT userAction FROM coinTrx").toInt(), a.code);
        EXPECT_EQ(raw().scalar("SELECT userAction FROM tokenTrx").toInt(), a.code); // a token payment's too
    }

    // An import matching the row resets a speed-up or cancel mark.
    run(ctl.changeTrxUserAction(hash.toLower(), ActionType::SpeedUp));
    // The row goes from action 1 to 0 while isNotified becomes 1 and nonce 7, which reads as
    // 0/1/7.
    run(ctl.addTransaction("1", false, hash, kAddrA, kAddrB, "1", "0.1", "7", Status::Confirm, true, QString("1")));
    EXPECT_EQ(raw().column("SELECT userAction || '/' || isNotified || '/' || nonce FROM coinTrx"), QStringList({"0/1/7"}));

    // The user's status reaches both tables; a hash only one holds is fine.
    run(ctl.changeTrxUserStatus(hash.toLower(), Status::Cancel));
    EXPECT_EQ(raw().scalar("SELECT status FROM coinTrx").toInt(), 2);
    EXPECT_EQ(raw().scalar("SELECT status FROM tokenTrx").toInt(), 2);
    // Neither table holds this hash. The call only has to finish, since run() would pass an
    // exception on and fail the test.
    run(ctl.changeTrxUserStatus(hashOf('e'), Status::Confirm));
}

TEST_F(ControllerTest, OwnSendsMeetTheirExplorerRecords)
{
    // A token send stored as typed, then the explorer's 18-digit record.
    run(ctl.addTransaction("5", true, hashOf('b'), kAddrA, kAddrB, "1.5", "0.0001", "0", Status::Pending, false,
                           QString("1700000000000")));
    // 1.5 and 1.500000000000000000 are the same amount, so the record joins the pending row
    // although text, fee, nonce and time differ. The row then carries the explorer's text and
    // status.
    run(ctl.addTransaction("5", true, hashOf('b'), kAddrA, kAddrB, "1.500000000000000000", "0.0002", "12", Status::Confirm,
                           true, QString("1700000000500")));
    EXPECT_EQ(raw().column("SELECT value || '/' || status || '/' || isNotified FROM tokenTrx"),
              QStringList({"1.500000000000000000/1/1"}));

    // Two failed sends with the same error text stay two rows.
    for (int i = 0; i < 2; ++i)
        run(ctl.addTransaction("1", false, "Transfer Error: insufficient funds", kAddrA, kAddrB, "1", "0", "0",
                               Status::Failed, false, QString::number(1700000000000 + i)));
    // A failed send keeps its error text, lower-cased, in the hash column, so equal hashes do not
    // prove that two rows are one transaction.
    EXPECT_EQ(raw().column("SELECT hash || '/' || status FROM coinTrx ORDER BY id"),
              QStringList({"transfer error: insufficient funds/3", "transfer error: insufficient funds/3"}));
}

TEST_F(ControllerTest, BalancesAndWalletRemoval)
{
    const qint64 w1 = run(ctl.addNewWallet("One", kAddrA, "m", "k", "p"));
    const qint64 w3 = run(ctl.addNewWallet("Three", kAddrB, "m", "k", "p"));
    // The last argument tells a token from a coin. The third wallet gets both under asset id 1 on
    // one chain, and its amounts 2 and 3 must not overwrite each other.
    run(ctl.updateBalance("1", QString::number(w1), "1.5", "9898", false));
    run(ctl.updateBalance("1", QString::number(w3), "2", "9898", false));
    run(ctl.updateBalance("1", QString::number(w3), "3", "9898", true));
    run(ctl.addTransaction("1", false, hashOf('c'), kAddrB, kAddrA, "1", "0", "0", Status::Confirm, true, std::nullopt));
    EXPECT_EQ(raw().column("SELECT assetType || balanceLastUpdate || chainId FROM balance ORDER BY id"),
              QStringList({"0true9898", "0true9898", "1true9898"}));

    Recorder<std::optional<Balance>> token;
    // The listener points back at its recorder, which has to outlive the watch. The handle is
    // declared after it and therefore destroyed first.
    auto h = ctl.getFilterSingleBal(QString::number(w3), "1", "9898", true, token.listener());
    Recorder<QList<GetWalletBalanceByChinIdResult>> byChain;
    auto h2 = ctl.getBalanceByChain(run(ctl.getNetworkByChainID()), byChain.listener());
    settle();
    EXPECT_EQ(token.last()->walletBalance, "3");
    // One coin balance of the first wallet plus the coin and the token balance of the other, all
    // on 9898.
    EXPECT_EQ(byChain.last().size(), 3);

    // Both watches stay open across the removal, so the values checked after settle() come from
    // new deliveries, not from a new request.
    run(ctl.removeWallet(w3));
    settle();
    EXPECT_EQ(raw().column("SELECT walletId FROM balance"), QStringList({QString::number(w1)}));
    EXPECT_EQ(raw().scalar("SELECT count(*) FROM coinTrx").toInt(), 1); // transactions stay
    // A removed row is delivered as an event with an empty value; the watch does not just fall
    // silent.
    EXPECT_FALSE(token.last().has_value());
    EXPECT_EQ(byChain.last().size(), 1);

    run(ctl.removeAllWallet());
    EXPECT_EQ(raw().scalar("SELECT count(*) FROM balance").toInt(), 0);
    EXPECT_EQ(raw().scalar("SELECT count(*) FROM wallet").toInt(), 0);
}

// Runs, ticks and closing against fake peers: sync/test_lifecycle.cpp.
TEST_F(ControllerTest, TimersRunAtTheirDefaultPeriodsAndRestartReplacesThem)
{
    // No timer exists until its update method is first called.
    EXPECT_EQ(ctl.balanceTimer(), nullptr);
    EXPECT_EQ(ctl.fiatTimer(), nullptr);
    ctl.updateBalanceValue();
    ctl.updateFiatTimer();
    ASSERT_NE(ctl.balanceTimer(), nullptr);
    ASSERT_NE(ctl.fiatTimer(), nullptr);
    // In milliseconds: balances every 15 seconds, prices every 60.
    EXPECT_EQ(ctl.balanceTimer()->interval(), 15000);
    EXPECT_EQ(ctl.fiatTimer()->interval(), 60000);
    EXPECT_TRUE(ctl.balanceTimer()->isActive());
    EXPECT_FALSE(ctl.balanceTimer()->isSingleShot());

    ctl.setIntervals({5, 7});
    // New periods are taken up by calling both methods again. The timers are then fetched afresh,
    // because a restart may leave an earlier pointer stale.
    ctl.updateBalanceValue();
    ctl.updateFiatTimer();
    EXPECT_EQ(ctl.balanceTimer()->interval(), 5);
    EXPECT_EQ(ctl.fiatTimer()->interval(), 7);
    // The test runs no event loop after the restart, so the 5 and 7 ms timers get no chance to
    // tick before this call.
    ctl.onClose();
}
