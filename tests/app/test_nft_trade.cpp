// The NFT screen's writes on the local network profile: buying (also a
// listing bought by someone else before and while its dialog is open, and
// one whose price changed), cancelling a sale, selling with and without a
// prior approval, sending, and a write mined as failed; Sell only once the
// wallet's listings are known. Each drives the controller's action and
// answers its dialogs as a user does.
#include "NftTradeFixture.h"
#include "app/modules/nft/trade/NftTradeRules.h"
#include "core/abi/ContractAbi.h"
#include "core/common/Async.h"
#include "core/eth/Address.h"
#include "core/eth/Hex.h"
#include "support/Contracts.h"
#include "support/HeldNode.h"
#include "support/LogCapture.h"
#include "ui/widgets/NumericKeyboard.h"

namespace test_nft_trade {

using app_test::flush;
using app_test::spinUntil;
using nft_trade_test::kCoin;

namespace {

constexpr int kSeller = testing_support::LocalNft::kOtherOwnerIndex;
constexpr int kRival = 2;

QString quantity(const BigInt &value)
{
    return eth::toQuantity(value);
}

class NftTradeChain : public nft_trade_test::NftTradeTest
{
protected:
    // The screen with the lists loaded and the wallet's coin balance known.
    void openWithBalance()
    {
        ASSERT_NE(openLoaded(), nullptr);
        db->setIntervals({200, 200});
        db->onReady();
        ASSERT_TRUE(spinUntil([this] { return nft()->coinBalance().gt(Big::zero()); }));
    }
    // A token of the seller listed at `price`: (token id, listing id).
    std::pair<BigInt, BigInt> sellerListing(const BigInt &price)
    {
        const BigInt token = net.nft().mintTo(net.address(kSeller), net.nft().metadataUri(QStringLiteral("tiger.json")));
        return {token, net.nft().list(kSeller, token, price)};
    }
    static QString id(const BigInt &value) { return QString::fromStdString(value.str()); }
    // Selects a Store tile once the list shows it.
    void selectStore(const BigInt &token)
    {
        nft()->setCurrentTab(2);
        ASSERT_TRUE(spinUntil([&] { return nft()->list(NftController::Store).keys().contains(id(token)); }));
        nft()->selectNft(NftController::Store, id(token));
    }
    QString walletNonce() const
    {
        return net.chain().rpc(QStringLiteral("eth_getTransactionCount"), {wallet(), QStringLiteral("latest")}).toString();
    }
    QString rowText(const QString &row) const
    {
        // The amount and its unit, after the row's label.
        QStringList texts;
        if (QWidget *line = inTopLayer<QWidget>(QStringLiteral("nftRow_") + row))
            for (QLabel *label : line->findChildren<QLabel *>())
                texts.append(label->text());
        return texts.mid(1).join(QString());
    }
};

} // namespace

TEST_F(NftTradeChain, BuyingPaysTheShownPriceToTheSellerAndTheNftBecomesOwned)
{
    openWithBalance();
    const BigInt sellerBefore = net.chain().balance(net.address(kSeller));
    selectStore(3);
    EXPECT_EQ(nft()->listingId(), "2");
    nft()->checkListingNFTStatus();
    ASSERT_NE(waitForConfirmation(), nullptr);
    EXPECT_EQ(inTopLayer<QLabel>(QStringLiteral("nftConfirmHeadline"))->text(), "3.0000 BRV");
    EXPECT_EQ(rowText("Price"), "3.00 BRV");
    confirmWithPin();
    ASSERT_TRUE(toastIs("NFT successfully buy"));
    EXPECT_TRUE(overlaysGone());
    EXPECT_EQ(owner(3), wallet());
    EXPECT_EQ(net.chain().balance(net.address(kSeller)) - sellerBefore, kCoin * 3) << "the price went to the seller";
    EXPECT_FALSE(nft()->isDetailOpen()) << "the panel closed and the lists reload";
    EXPECT_TRUE(listsAre({"1", "2", "4", "5", "6", "7", "3"}, {"2"}, {}));
}

TEST_F(NftTradeChain, BuyingStopsWhenTheListingWasBoughtOrRepricedMeanwhile)
{
    openWithBalance();
    const QString nonce = walletNonce();

    // Bought by someone else after the store list loaded: no dialog.
    selectStore(3);
    net.nft().buy(kRival, 2, kCoin * 3);
    nft()->checkListingNFTStatus();
    ASSERT_TRUE(toastIs("NFT is already Buy or Cancel"));
    EXPECT_TRUE(overlaysGone());

    // Bought while its dialog is open: refused at the write, nothing sent.
    const auto [token, listingId] = sellerListing(kCoin);
    selectStore(token);
    nft()->checkListingNFTStatus();
    ASSERT_NE(waitForConfirmation(), nullptr);
    net.nft().buy(kRival, listingId, kCoin);
    confirmWithPin();
    ASSERT_TRUE(toastIs("Cancel/Buy with someone"));
    EXPECT_TRUE(overlaysGone());
    EXPECT_EQ(owner(token), net.address(kRival));

    // Repriced while its dialog is open: the price shown is never exceeded.
    const auto [other, otherListing] = sellerListing(kCoin);
    selectStore(other);
    nft()->checkListingNFTStatus();
    ASSERT_NE(waitForConfirmation(), nullptr);
    net.nft().setListingPrice(kSeller, otherListing, kCoin * 2);
    confirmWithPin();
    ASSERT_TRUE(toastIs(NftMarketPlaceService::priceChangedText(kCoin * 2)));
    EXPECT_EQ(owner(other), net.address(kSeller));
    EXPECT_EQ(walletNonce(), nonce) << "the wallet sent nothing";
    EXPECT_TRUE(nft()->isDetailOpen()) << "a refused write leaves the panel open";
}

TEST_F(NftTradeChain, CancellingASaleEndsTheListing)
{
    openWithBalance();
    nft()->setCurrentTab(1);
    nft()->selectNft(NftController::ForSell, "2");
    async::startDetached(nft()->onCancelDialog(), "test");
    ASSERT_NE(waitForConfirmation(), nullptr);
    EXPECT_EQ(rowText("NFT Price"), "2.5000 BRV") << "18 places through the amount rule";
    EXPECT_EQ(inTopLayer<QLabel>(QStringLiteral("nftDialogTitle"))->text(), "Cancel Sale");
    confirmWithPin();
    ASSERT_TRUE(toastIs("Sale successfully cancelled: You can now see your NFT in the \u201cOwned\u201d tab"));
    EXPECT_FALSE(listing(1).isActive);
    EXPECT_TRUE(listsAre({"1", "2", "4", "5", "6", "7"}, {}, {"3"}));
}

// A fee that could not be estimated (the listing was cancelled on chain
// after the list loaded: the estimate reverts) is told, naming the fee and
// why, and no confirmation is offered: never a fee of 0. Nothing is sent,
// and the detail stays.
TEST_F(NftTradeChain, AFailedEstimateIsToldAndOffersNoConfirmation)
{
    openWithBalance();
    nft()->setCurrentTab(1);
    nft()->selectNft(NftController::ForSell, "2");
    net.nft().cancel(0, 1);
    const QString nonce = walletNonce();
    async::startDetached(nft()->onCancelDialog(), "test");
    ASSERT_TRUE(spinUntil([this] {
        return toast().startsWith("The network fee could not be read.") && toast().contains("Market: not active");
    })) << toast().toStdString();
    flush();
    EXPECT_TRUE(overlaysGone()) << "no confirmation";
    EXPECT_EQ(pinSheet(), nullptr);
    EXPECT_EQ(walletNonce(), nonce) << "nothing was sent";
    EXPECT_TRUE(nft()->isDetailOpen());
}

TEST_F(NftTradeChain, OnlyTheLatestSelectionsMetadataIsShown)
{
    ASSERT_NE(openLoaded(), nullptr);
    net.webHost().route("/nft/meta/slow.json",
                        testing_support::HttpFake::Reply::json(QJsonObject{{"name", "slow"}}).after(600));
    const BigInt slow = net.nft().mintTo(wallet(), net.webHost().url("/nft/meta/slow.json"));
    ASSERT_TRUE(spinUntil([&] { return nft()->list(NftController::Owned).keys().contains(id(slow)); }));
    nft()->selectNft(NftController::Owned, id(slow));
    nft()->selectNft(NftController::Owned, "1");
    ASSERT_TRUE(spinUntil([this] { return nft()->nftMetadata().has_value(); }));
    EXPECT_EQ(nft()->nftMetadata()->name, "firefly");
    testing_support::spinFor(900); // the slow answer arrives meanwhile
    EXPECT_EQ(nft()->nftMetadata()->name, "firefly") << "the earlier selection's answer is dropped";
    // The transfers come from the explorer on their own: slow on a loaded machine.
    EXPECT_TRUE(spinUntil([this] { return nft()->nftTransfers().size() == 1; }));
}

TEST_F(NftTradeChain, SellingApprovesOnceThenListsAtTheTypedPrice)
{
    openWithBalance();
    // #1 has no approval: the question, the PIN, the approval mined, then the keypad.
    nft()->selectNft(NftController::Owned, "1");
    async::startDetached(nft()->checkSellApproval(), "test");
    QWidget *question = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (question = topWidget(QStringLiteral("nftApproveQuestion"))); }));
    click(question->findChildren<QPushButton *>().last()); // "Ok"
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(nft_trade_test::kPin);
    ui::NumericKeyboard *keys = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (keys = inTopLayer<ui::NumericKeyboard>(QStringLiteral("nftSellKeyboard"))); }));
    auto *confirm = inTopLayer<QPushButton>(QStringLiteral("nftSellConfirm"));
    EXPECT_FALSE(confirm->isEnabled());
    click(keys->digitKey(1));
    click(keys->dotKey());
    click(keys->digitKey(5));
    EXPECT_EQ(nft()->sellPrice(), "1.5");
    click(confirm);
    EXPECT_EQ(nft()->sellPrice(), "0") << "closing the price dialog resets it";
    ASSERT_NE(waitForConfirmation(), nullptr);
    EXPECT_EQ(rowText("NFT Price"), "1.5 BRV");
    EXPECT_EQ(rowText("Community Fee"), "5%");
    confirmWithPin();
    ASSERT_TRUE(toastIs("Successfully! Your NFT is listed for sale"));
    const Listings listed = listing(3);
    EXPECT_EQ(listed.tokenId, BigInt(1));
    EXPECT_EQ(listed.price, kCoin * 3 / 2);
    EXPECT_TRUE(listed.isActive);

    // A token the wallet lists offers no second Sell (the first listing
    // would stay active on chain but out of sight), nor Send (the listing
    // would outlive the token).
    ASSERT_TRUE(spinUntil([this] { return nft()->isListed("1"); }));
    nft()->selectNft(NftController::Owned, "1");
    flush();
    auto *panel = window->findChild<NftDetailPanel *>();
    EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("nftSellButton")), nullptr);
    EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("nftSendButton")), nullptr);
    async::startDetached(nft()->checkSellApproval(), "test");
    ASSERT_TRUE(toastIs("This NFT is already listed for sale"));
    EXPECT_TRUE(overlaysGone());
    nft()->onAskReceiverAddress();
    ASSERT_TRUE(toastIs(nft_detail::kListedNote));
    EXPECT_TRUE(overlaysGone()) << "no receiver dialog";

    // #2 is approved already and its listing cancelled: straight to the keypad.
    net.nft().cancel(0, 1);
    nft()->setCurrentTab(1);
    ASSERT_TRUE(spinUntil([this] { return !nft()->isListed("2"); }));
    nft()->selectNft(NftController::Owned, "2");
    async::startDetached(nft()->checkSellApproval(), "test");
    ASSERT_TRUE(spinUntil([&] { return (keys = inTopLayer<ui::NumericKeyboard>(QStringLiteral("nftSellKeyboard"))); }));
    click(keys->digitKey(4));
    click(keys->dotKey());
    click(inTopLayer<QPushButton>(QStringLiteral("nftSellConfirm")));
    confirmWithPin();
    ASSERT_TRUE(spinUntil([this] { return listing(4).isActive; }));
    EXPECT_EQ(listing(4).price, kCoin * 4) << "\"4.\" lists at 4 coins";
    EXPECT_EQ(listing(4).tokenId, BigInt(2));

    // A price whose wei do not fit uint256 is refused before any dialog.
    async::startDetached(nft()->onSellConfirmationDialog("1" + QString(60, '0')), "test");
    ASSERT_TRUE(toastIs("The price is too large."));
    EXPECT_TRUE(overlaysGone());
}

TEST_F(NftTradeChain, SellAndSendAreOfferedOnlyOnceTheWalletsListingsAreKnown)
{
    // The marketplace's event history is held on its way until the test lets it go.
    const QString market = net.nft().market();
    testing_support::HeldNode node(net.chain().rpcUrl(), [market](const QString &method, const QJsonArray &params) {
        return method == QLatin1String("eth_getLogs")
               && params.at(0).toObject().value(QStringLiteral("address")).toString().toLower() == market;
    });
    const Wallet row = storeWallet();
    reachOwnChainThrough(node.url());
    ASSERT_NE(openNft(row), nullptr);
    // Owned is loaded while the listings' history is still on its way.
    ASSERT_TRUE(spinUntil(
        [&] { return node.heldCalls() > 0 && ids(NftController::Owned) == QStringList{"1", "2", "4", "5", "6", "7"}; }));
    EXPECT_FALSE(nft()->isForSellKnown());
    auto *panel = window->findChild<NftDetailPanel *>();
    for (const char *token : {"2", "1"}) { // #2 is listed; #1 may be, for all the wallet knows yet
        SCOPED_TRACE(token);
        nft()->selectNft(NftController::Owned, token);
        flush();
        EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("nftSellButton")), nullptr);
        EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("nftSendButton")), nullptr);
    }
    async::startDetached(nft()->checkSellApproval(), "test");
    ASSERT_TRUE(toastIs(NftController::kListingsLoading));
    EXPECT_TRUE(overlaysGone());
    nft()->onAskReceiverAddress();
    ASSERT_TRUE(toastIs(NftController::kListingsLoading));
    EXPECT_TRUE(overlaysGone());

    // Once the listings are read, Sell is offered for #1 alone.
    node.release();
    ASSERT_TRUE(spinUntil([this] { return nft()->isForSellKnown(); }));
    EXPECT_EQ(ids(NftController::ForSell), QStringList{"2"});
    flush();
    EXPECT_NE(panel->findChild<QWidget *>(QStringLiteral("nftSellButton")), nullptr);
    EXPECT_NE(panel->findChild<QWidget *>(QStringLiteral("nftSendButton")), nullptr);
    nft()->selectNft(NftController::Owned, "2");
    flush();
    EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("nftSellButton")), nullptr);
    EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("nftSendButton")), nullptr);
}

TEST_F(NftTradeChain, SendingUsesTheReceiverInItsNormalisedForm)
{
    openWithBalance();
    nft()->selectNft(NftController::Owned, "4");
    nft()->onAskReceiverAddress();
    auto *field = inTopLayer<QLineEdit>(QStringLiteral("nftReceiverField"));
    ASSERT_NE(field, nullptr);
    auto *next = inTopLayer<QPushButton>(QStringLiteral("nftReceiverNext"));

    // The own address, padded and checksummed: a warning, no Next.
    field->setText("  " + eth::Address::parse(wallet()).toChecksumHex() + " ");
    EXPECT_EQ(nft()->receiverWarning(), nft_trade_rules::kOwnAddress);
    EXPECT_FALSE(next->isEnabled());
    // Another account, padded and checksummed: sent to its lower-case form.
    const QString receiver = net.address(kRival);
    field->setText(" " + eth::Address::parse(receiver).toChecksumHex() + "  ");
    ASSERT_TRUE(next->isEnabled());
    click(next);
    EXPECT_TRUE(nft()->receiverAddress().isEmpty()) << "closing the receiver dialog resets it";
    ASSERT_NE(waitForConfirmation(), nullptr);
    confirmWithPin();
    ASSERT_TRUE(toastIs("NFT successfully Send"));
    EXPECT_EQ(owner(4), receiver);
    EXPECT_TRUE(listsAre({"1", "2", "5", "6", "7"}, {"2"}, {"3"}));
}

TEST_F(NftTradeChain, AWriteMinedAsFailedShowsTheFailureTextAndKeepsThePanel)
{
    openWithBalance();
    const auto [token, listingId] = sellerListing(kCoin);
    selectStore(token);
    nft()->checkListingNFTStatus();
    ASSERT_NE(waitForConfirmation(), nullptr);

    // The wallet's purchase waits in the pool; a rival paying more for gas
    // buys first in the same block, so the wallet's transaction reverts.
    testing_support::LogCapture log;
    net.chain().minerStop();
    confirmWithPin();
    ASSERT_TRUE(spinUntil([&] { return log.contains(QStringLiteral("NFT :: Buy Result == 0x")); }));
    const auto market = ethabi::ContractAbi::fromJson(testing_support::contractArtifact("NftMarketplace").abi);
    net.chain().rpc(QStringLiteral("eth_sendTransaction"),
                    {QJsonObject{{"from", net.address(kRival)},
                                 {"to", net.nft().market()},
                                 {"value", quantity(kCoin)},
                                 {"gas", quantity(300000)},
                                 {"gasPrice", quantity(net.chain().gasPrice() * 100)},
                                 {"data", eth::toHex(market.function("buyNFT").encodeCall({listingId}))}}});
    net.chain().minerStart();
    ASSERT_TRUE(toastIs("Buy Failed"));
    EXPECT_TRUE(overlaysGone());
    EXPECT_EQ(owner(token), net.address(kRival));
    EXPECT_TRUE(nft()->isDetailOpen());
    EXPECT_EQ(nft()->nftId(), id(token)) << "the panel keeps the same NFT";
}

} // namespace test_nft_trade
