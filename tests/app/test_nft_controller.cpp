// The NFT screen's controller on the local network profile: the three lists
// as the chain's events and present state make them, price and stock read
// again (the last ones shown meanwhile), and the pending mints worked
// through one by one, a mint without receipt never holding back the others.
#include "NftFixture.h"
#include "core/contracts/NftDao.h"
#include "core/eth/RpcSocket.h"
#include "core/storage/Storage.h"
#include "support/CappedGateway.h"
#include "support/LogCapture.h"
#include "ui/toast/BrevaneToast.h"

using app_test::flush;
using app_test::spinUntil;

namespace {

const BigInt kCoin("1000000000000000000");
constexpr int kOther = testing_support::LocalNft::kOtherOwnerIndex;
constexpr int kSpare = 2;

class NftControllerTest : public app_test::NftTest
{
protected:
    // Each pending mint the controller takes up, in turn, once. The connection ends with
    // `context`, which a test keeps on its stack: the fixture's teardown still runs the event loop.
    void recordPendingMints(QObject &context, QStringList &handled)
    {
        QObject::connect(nft(), &Controller::updated, &context, [&handled, this] {
            const QString hash = nft()->pendingMintHash();
            if (!hash.isEmpty() && (handled.isEmpty() || handled.last() != hash))
                handled.append(hash);
        });
    }
};

} // namespace

TEST_F(NftControllerTest, ListsFollowTransfersListingsCancelsAndPurchases)
{
    ASSERT_NE(openNft(storeWallet()), nullptr);
    ASSERT_TRUE(listsAre({"1", "2", "4", "5", "6", "7"}, {"2"}, {"3"})) << "the profile's tokens";
    const testing_support::LocalNft &chainNft = net.nft();

    // Sent away and received again: listed once, at the end.
    chainNft.transfer(0, net.address(kSpare), 1);
    ASSERT_TRUE(listsAre({"2", "4", "5", "6", "7"}, {"2"}, {"3"}));
    chainNft.transfer(kSpare, wallet(), 1);
    ASSERT_TRUE(listsAre({"2", "4", "5", "6", "7", "1"}, {"2"}, {"3"}));

    // The wallet lists #1: For Sell only, never Store.
    const BigInt listing = chainNft.list(0, 1, kCoin);
    ASSERT_TRUE(listsAre({"2", "4", "5", "6", "7", "1"}, {"2", "1"}, {"3"}));

    // #2 cancelled and listed again at another price: after the next load,
    // once, with the new listing, where it stood (the replay reads only the
    // latest listing of a token).
    chainNft.cancel(0, 1);
    const BigInt relisted = chainNft.list(0, 2, kCoin * 4);
    nft()->setCurrentTab(1);
    ASSERT_TRUE(spinUntil([&] {
        const auto listed = nft()->list(NftController::ForSell).listing("2");
        return listed && listed->id == relisted;
    }));
    ASSERT_TRUE(listsAre({"2", "4", "5", "6", "7", "1"}, {"2", "1"}, {"3"}));
    EXPECT_EQ(nft()->list(NftController::ForSell).listing("2")->price, kCoin * 4);

    // Another account buys #1: it leaves Owned at once, and For Sell at the
    // next load, which finds the listing inactive.
    chainNft.buy(kOther, listing, kCoin);
    ASSERT_TRUE(listsAre({"2", "4", "5", "6", "7"}, {"2", "1"}, {"3"}));
    nft()->setCurrentTab(2);
    ASSERT_TRUE(listsAre({"2", "4", "5", "6", "7"}, {"2"}, {"3"}));
    EXPECT_EQ(nft()->currentTab(), 2);
}

// Behind a gateway that refuses a batch of more than 40 calls (with an HTML
// "413" page, or as a node does, with an array of one error), the Owned
// list's checks are sent again in smaller batches: the screen lists every
// token the wallet holds.
TEST_F(NftControllerTest, BehindAGatewayThatCapsBatchesEveryOwnedTokenIsListed)
{
    QStringList owned{"1", "2", "4", "5", "6", "7"};
    const QString uri = net.nft().metadataUri(QStringLiteral("pug.json"));
    while (owned.size() < 66)
        owned.append(QString::fromStdString(net.nft().mintTo(wallet(), uri).str()));
    const Wallet row = storeWallet();
    using testing_support::CappedGateway;
    for (const CappedGateway::Refusal refusal : {CappedGateway::Refusal::Html413, CappedGateway::Refusal::OneErrorArray}) {
        SCOPED_TRACE(testing_support::refusalName(refusal));
        const CappedGateway gateway(net.chain().rpcUrl(), 40, refusal);
        reachOwnChainThrough(gateway.url());
        NftView *view = openNft(row);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(spinUntil([&] { return ids(NftController::Owned) == owned && !nft()->isLoading(NftController::Owned); }))
            << ids(NftController::Owned).size() << " of 66 listed";
        EXPECT_TRUE(spinUntil([&] { return view->grid(1)->tiles().rowCount() == 66; }));
        EXPECT_GT(gateway.refusedCount(), 0) << "a check batch went above the cap";
        nav().back();
        flush();
    }
}

TEST_F(NftControllerTest, PriceAndStockAreReadAtOnceAndAgainLaterKeepingTheLastOnesMeanwhile)
{
    // Other tests on the shared profile mint too: the stock is set here.
    net.nft().setStock(96);
    // The reload comes when the test says (nftGlobalData), not by the clock.
    NftController::setDefaultTimings({std::chrono::minutes(10), std::chrono::minutes(10), std::chrono::milliseconds(50)});
    ASSERT_NE(openNft(storeWallet()), nullptr);
    ASSERT_TRUE(spinUntil([&] { return nft()->mintPrice() == Big("2") && nft()->nftStock() == 96; }));
    EXPECT_TRUE(nft()->canMint());
    EXPECT_TRUE(nft()->isRefreshing()) << "the periodic list load runs";

    // Until the new ones are read the last ones stay: no 0 in between.
    net.nft().setStock(0);
    net.nft().setMintPrice(kCoin * 5 / 2, kCoin);
    nft()->updateNftData();
    flush();
    EXPECT_EQ(nft()->mintPrice(), Big("2"));
    EXPECT_EQ(nft()->nftStock(), 96);
    EXPECT_TRUE(nft()->canMint());
    run(nft()->nftGlobalData());
    EXPECT_EQ(nft()->nftStock(), 0);
    EXPECT_EQ(nft()->mintPrice(), Big("2.5")) << "exact, not cut to whole coins";
    EXPECT_FALSE(nft()->canMint()) << "nothing left to mint";

    // A price below one coin is a price too.
    net.nft().setMintPrice(kCoin / 2, kCoin);
    run(nft()->nftGlobalData());
    EXPECT_EQ(nft()->mintPrice(), Big("0.5"));
}

TEST_F(NftControllerTest, PendingMintsAreWorkedThroughOneAtATimeAndRemoved)
{
    const QByteArray mint = NftDao::abi()->function("mintNFT").encodeCall(ethabi::Value::List{});
    const QString leftover = net.chain().sendTransaction(kSpare, net.nft().nft(), kCoin * 2, mint, 300000);
    const QString minted = net.chain().sendTransaction(kSpare, net.nft().nft(), kCoin * 2, mint, 300000);
    const QString failed = net.chain().sendTransaction(kSpare, net.nft().nft(), 1, mint, 300000);
    ASSERT_EQ(net.chain().receipt(failed).value("status").toString(), "0x0");

    // An entry from an earlier run stays until the key is written again.
    storage().write(nft_pending::kKey, QJsonArray{QJsonObject{{"trx_hash", leftover}, {"status", 0}}});
    ASSERT_NE(openNft(storeWallet()), nullptr);
    testing_support::spinFor(300);
    EXPECT_FALSE(nft()->isTrackingMints());
    EXPECT_EQ(storage().read(nft_pending::kKey).toArray().size(), 1);

    QStringList handled;
    QObject watcher;
    recordPendingMints(watcher, handled);
    run(nft()->addPendingTrx(minted));
    run(nft()->addPendingTrx(failed)); // each on disk once added: the tracker may have settled some meanwhile

    ASSERT_TRUE(
        spinUntil([&] { return storage().read(nft_pending::kKey).toArray().isEmpty() && !nft()->isTrackingMints(); }));
    EXPECT_EQ(handled, (QStringList{leftover, minted, failed})) << "one at a time, oldest first, each once";
    EXPECT_TRUE(storage().read(nft_pending::kKey).isArray()) << "an empty list stays stored";
    ASSERT_NE(BrevaneToast::current(), nullptr);
    EXPECT_EQ(BrevaneToast::current()->message(), "Mint Failed") << "a mint that failed on chain is told";
}

TEST_F(NftControllerTest, AnEntryWithoutReceiptGoesBehindTheNextWhichIsCheckedRemovedAndTold)
{
    eth::ReceiptPoller::shared().setTimings({std::chrono::milliseconds(20), std::chrono::milliseconds(300)});
    const testing_support::LogCapture log;
    const QByteArray mint = NftDao::abi()->function("mintNFT").encodeCall(ethabi::Value::List{});
    const QString minted = net.chain().sendTransaction(kSpare, net.nft().nft(), kCoin * 2, mint, 300000);
    const QString unknown = "0x" + QString(64, 'e');
    ASSERT_NE(openNft(storeWallet()), nullptr);
    QStringList handled;
    QObject watcher;
    recordPendingMints(watcher, handled);
    storage().write(nft_pending::kKey, nft_pending::toJson({{unknown, 0}, {minted, 0}}));

    // The first never gets a receipt: after its wait it goes behind the
    // second, which is checked, removed and told (slowly on a loaded machine).
    ASSERT_TRUE(spinUntil([&] { return nft_pending::entries(storage().read(nft_pending::kKey)).size() == 1; }));
    EXPECT_EQ(nft_pending::entries(storage().read(nft_pending::kKey)), (QList<MintPendingTrx>{{unknown, 0, 1}}))
        << "the wait that gave up is counted in the stored entry";
    ASSERT_NE(BrevaneToast::current(), nullptr);
    EXPECT_EQ(BrevaneToast::current()->message(), "Mint Success");

    // After a bounded number of waits it is dropped, with a log line.
    ASSERT_TRUE(
        spinUntil([&] { return storage().read(nft_pending::kKey).toArray().isEmpty() && !nft()->isTrackingMints(); }));
    EXPECT_EQ(handled, (QStringList{unknown, minted, unknown}));
    EXPECT_TRUE(log.contains("no receipt after 3 waits, dropped: " + unknown)) << log.joined().toStdString();
    EXPECT_EQ(nft()->pendingMintHash(), "");

    // The count outlives the screen: an entry an earlier screen waited for
    // twice is dropped after one more wait.
    nav().replace(QStringLiteral("/setting"));
    flush();
    ASSERT_EQ(nft(), nullptr);
    ASSERT_NE(openNft(storeWallet()), nullptr);
    QStringList again;
    QObject watcherAgain;
    recordPendingMints(watcherAgain, again);
    storage().write(nft_pending::kKey, nft_pending::toJson({{unknown, 0, 2}}));
    ASSERT_TRUE(
        spinUntil([&] { return storage().read(nft_pending::kKey).toArray().isEmpty() && !nft()->isTrackingMints(); }));
    EXPECT_EQ(again, QStringList{unknown});
    EXPECT_EQ(log.lines().filter("no receipt after 3 waits, dropped: " + unknown).size(), 2) << log.joined().toStdString();
}

TEST_F(NftControllerTest, BalancesFollowTheirRowsAndNoNodeTokenRowMeansZero)
{
    const Wallet row = storeWallet();
    const QString chainRowId = QString::number(ownChain().id);
    ASSERT_NE(openNft(row), nullptr);
    ASSERT_TRUE(spinUntil([&] { return nft()->nftDaoService().has_value(); }));
    flush();
    EXPECT_FALSE(nft()->watchesNodeTokenBalance()) << "no BRVN row on the chain";
    EXPECT_TRUE(nft()->nodeTokenBalance() == Big::zero());
    EXPECT_TRUE(nft()->coinBalance() == Big::zero()) << "no balance row yet";
    run(db->updateBalance(chainRowId, QString::number(row.id), "5.5", "9898", false));
    EXPECT_TRUE(spinUntil([&] { return nft()->coinBalance() == Big("5.5"); }));

    // With the BRVN row, its balance row is watched.
    window.reset();
    flush();
    run(db->addToken("Brevane Node", "BRVN", std::nullopt, 18, net.token("BRVN").address, "9898"));
    const std::optional<Token> brvn = run(db->getTokenByTicker("BRVN", "9898"));
    ASSERT_TRUE(brvn);
    run(db->updateBalance(QString::number(brvn->id), QString::number(row.id), "40", "9898", true));
    ASSERT_NE(openNft(row), nullptr);
    ASSERT_TRUE(spinUntil([&] { return nft()->watchesNodeTokenBalance() && nft()->nodeTokenBalance() == Big("40"); }));
    EXPECT_TRUE(nft()->coinBalance() == Big("5.5"));
}

TEST_F(NftControllerTest, LeavingTheScreenEndsItsSubscriptionsAndClosesTheSocket)
{
    ASSERT_NE(openNft(storeWallet()), nullptr);
    ASSERT_TRUE(listsAre({"1", "2", "4", "5", "6", "7"}, {"2"}, {"3"}));
    ASSERT_TRUE(nft()->client() && nft()->client()->socket());
    const QPointer<eth::RpcSocket> socket = nft()->client()->socket();
    ASSERT_TRUE(spinUntil([&] { return socket->subscriptionCount() == 3; })) << "one socket for the three lists";
    EXPECT_TRUE(socket->isOpen());

    nav().replace(QStringLiteral("/setting"));
    flush();
    EXPECT_EQ(nft(), nullptr);
    EXPECT_TRUE(!socket || (!socket->isOpen() && socket->subscriptionCount() == 0));
    net.nft().transfer(0, net.address(kSpare), 1); // an event no closed controller handles
    testing_support::spinFor(300);
}
