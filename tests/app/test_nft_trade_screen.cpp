// The NFT screen's detail panel and trading driven through its widgets on
// the local network profile: a listed NFT bought from the store tab with the
// PIN typed on the pad, then shown under owned with its owner changed on
// chain; a purchase and a sale whose broadcast answers are lost are followed
// to their receipts; a token the wallet lists offers no Send until its sale
// is cancelled. Also the offscreen pictures of the panel on each tab and of
// the sell keypad.
#include <QLineEdit>
#include <QTabBar>

#include "NftTradeFixture.h"
#include "ToastLog.h"
#include "app/flows/FollowedWrites.h"
#include "app/flows/WriteWait.h"
#include "app/modules/nft/detail/NftTrxItemView.h"
#include "core/eth/Hex.h"
#include "support/LossyNode.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/widgets/CachedImage.h"
#include "ui/widgets/IconTextButton.h"
#include "ui/widgets/NumericKeyboard.h"

namespace test_nft_trade_screen {

using app_test::flush;
using app_test::saveRender;
using app_test::spinUntil;

namespace {

class NftTradeScreen : public nft_trade_test::NftTradeTest
{
protected:
    void clickTab(QTabBar *tabs, int index)
    {
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
        flush();
    }
    NftTile *tile(NftView *view, int tab, const QString &id)
    {
        NftTile *found = nullptr;
        spinUntil([&] {
            for (NftTile *t : view->grid(tab)->visibleTiles())
                if (t->tile().id == id)
                    found = t;
            return found != nullptr;
        });
        return found;
    }
    QWidget *panelWidget(const QString &name) const
    {
        return window->findChild<NftDetailPanel *>()->findChild<QWidget *>(name);
    }
    void waitForPictures()
    {
        EXPECT_TRUE(spinUntil([this] {
            for (ui::NftImage *image : window->findChildren<ui::NftImage *>())
                if (image->isVisible() && image->state() == ui::NftImage::State::Loading)
                    return false;
            return true;
        }));
        flush();
    }
    // A token of another owner listed for a coin, its panel shown on the
    // store tab; its id.
    QString listedByAnother(NftView *view)
    {
        const int seller = testing_support::LocalNft::kOtherOwnerIndex;
        const BigInt token = net.nft().mintTo(net.address(seller), net.nft().metadataUri("tiger.json"));
        net.nft().list(seller, token, nft_trade_test::kCoin);
        const QString id = QString::fromStdString(token.str());
        showDetail(view, 3, id, 1); // its mint
        return id;
    }
    // The purchase of the token shown, up to its wait in words: its hash.
    QString buyShown()
    {
        click(panelWidget("nftBuyButton"));
        confirmWithPin();
        EXPECT_TRUE(spinUntil([this] { return nft()->heldTrade().has_value(); }));
        const QString own = nft()->heldTrade() ? nft()->heldTrade()->hash : QString();
        EXPECT_TRUE(spinUntil([&] { return waitNotice().startsWith(flows::WriteWait::sentNote(kPurchase, own)); }))
            << waitNotice().toStdString();
        return own;
    }
    static inline const QString kPurchase = QStringLiteral("NFT purchase");

    // The screen with its lists loaded and the wallet's coin balance known
    // (the writes' confirmations check it); null when either did not come.
    NftView *openWithBalance()
    {
        NftView *view = openLoaded();
        db->setIntervals({200, 200});
        db->onReady();
        if (!spinUntil([this] { return nft()->coinBalance().gt(Big::zero()); }))
            return nullptr;
        return view;
    }
    // Selects the tile and waits for its metadata (when it has any) and transfers.
    void showDetail(NftView *view, int tab, const QString &id, int transfers)
    {
        clickTab(view->tabs(), tab - 1);
        NftTile *t = tile(view, tab, id);
        ASSERT_NE(t, nullptr) << id.toStdString();
        click(t);
        ASSERT_TRUE(spinUntil([&] {
            return nft()->nftId() == id && nft()->nftTransfers().size() == transfers
                   && (!nft()->hasMetadata() || nft()->nftMetadata());
        })) << id.toStdString()
            << " " << nft()->nftTransfers().size();
        flush();
        waitForPictures();
    }
};

} // namespace

TEST_F(NftTradeScreen, AStoreNftBoughtOnThePanelMovesToOwned)
{
    NftView *view = openWithBalance();
    ASSERT_NE(view, nullptr);

    showDetail(view, 3, "3", 1);
    EXPECT_EQ(panelWidget("nftSellButton"), nullptr) << "a store NFT offers only Buy";
    auto *buy = qobject_cast<ui::IconTextButton *>(panelWidget("nftBuyButton"));
    ASSERT_NE(buy, nullptr);
    click(buy);
    confirmWithPin();
    ASSERT_TRUE(toastIs("NFT successfully buy"));
    EXPECT_TRUE(overlaysGone());
    EXPECT_EQ(owner(3), wallet());
    EXPECT_EQ(view->detail()->width(), 0) << "the panel closed";

    clickTab(view->tabs(), 0);
    ASSERT_NE(tile(view, 1, "3"), nullptr) << "shown under owned";
    clickTab(view->tabs(), 2);
    EXPECT_TRUE(spinUntil([&] { return view->grid(3)->isEmpty(); })) << "gone from the store";
    // The panel of the bought NFT lists its purchase.
    showDetail(view, 1, "3", 2);
    const QList<NftTrxItemView *> rows = window->findChildren<NftTrxItemView *>();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.first()->row().method, "buyNFT") << "newest first";
    EXPECT_FALSE(rows.first()->row().link.isEmpty());
}

// A purchase and a sale whose broadcasts the node takes and whose answers
// are then lost (a gateway's error, no answer, another hash): each write is
// followed under its own hash (the sale's approval too), the screen says so,
// the write's success comes once its receipt is in, and a tap on its button
// meanwhile opens nothing.
TEST_F(NftTradeScreen, ALostBroadcastAnswerIsFollowedNeitherFailedNorSentTwice)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    const testing_support::ShortRpcTimeout timeout;
    NftView *view = openWithBalance();
    ASSERT_NE(view, nullptr);
    const auto nonce = [this] { return net.chain().rpc("eth_getTransactionCount", {wallet(), "latest"}).toString(); };
    const QString nonceBefore = nonce();
    const QStringList toSell{"1", "4", "5"};

    int row = 0;
    for (const LossyNode::Loss loss : testing_support::kLosses) {
        node.setLoss(loss);
        for (const bool buy : {true, false}) {
            SCOPED_TRACE(std::string(testing_support::lossName(loss)) + (buy ? " / buy" : " / sell"));
            app_test::ToastLog toasts;
            QString id;
            if (buy) {
                const int seller = testing_support::LocalNft::kOtherOwnerIndex;
                const BigInt token = net.nft().mintTo(net.address(seller), net.nft().metadataUri("tiger.json"));
                net.nft().list(seller, token, nft_trade_test::kCoin);
                id = QString::fromStdString(token.str());
                showDetail(view, 3, id, 1); // its mint
                click(panelWidget("nftBuyButton"));
            } else {
                id = toSell.at(row);
                showDetail(view, 1, id, 1);
                click(panelWidget("nftSellButton"));
                QWidget *question = nullptr;
                ASSERT_TRUE(spinUntil([&] { return (question = topWidget("nftApproveQuestion")); }));
                click(question->findChildren<QPushButton *>().last()); // "Ok"
                ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
                const qsizetype approvals = node.sent().size();
                typePin(nft_trade_test::kPin);
                ui::NumericKeyboard *keys = nullptr;
                ASSERT_TRUE(spinUntil([&] { return (keys = inTopLayer<ui::NumericKeyboard>("nftSellKeyboard")); }))
                    << toasts.joined().toStdString();
                ASSERT_EQ(node.sent().size(), approvals + 1);
                EXPECT_TRUE(toasts.saysFollowed(node.sent().last())) << "the approval";
                click(keys->digitKey(2));
                click(inTopLayer<QPushButton>("nftSellConfirm"));
            }
            QPushButton *action = waitForConfirmation();
            ASSERT_NE(action, nullptr);
            const qsizetype sentBefore = node.sent().size();
            net.chain().minerStop(); // the receipt waits until the test has tapped again
            click(action);
            ASSERT_FALSE(answerLost(nft_trade_test::kPin, node, toasts).isEmpty()) << toasts.joined().toStdString();
            // Followed, not failed: the loading dialog stands and a tap opens nothing.
            EXPECT_TRUE(loadingOnTop());
            clickCovered(panelWidget(buy ? "nftBuyButton" : "nftSellButton"));
            EXPECT_EQ(topWidget("nftApproveQuestion"), nullptr);
            EXPECT_EQ(inTopLayer<QPushButton>("nftConfirmAction"), nullptr);

            net.chain().minerStart();
            ASSERT_TRUE(toastIs(buy ? "NFT successfully buy" : "Successfully! Your NFT is listed for sale"))
                << toasts.joined().toStdString();
            EXPECT_TRUE(overlaysGone());
            EXPECT_EQ(node.sent().size(), sentBefore + 1);
            if (buy)
                EXPECT_EQ(owner(BigInt(id.toStdString())), wallet());
            else
                ASSERT_TRUE(spinUntil([&] { return nft()->isListed(id); }));
        }
        ++row;
    }
    // Three purchases, and three sales of an approval and a listing each.
    EXPECT_EQ(eth::fromQuantity(nonce()) - eth::fromQuantity(nonceBefore), 9);
}

// A purchase waits in words, not under a bare spinner: its hash and that it
// waits to be mined, a hint that the wait can be left and, for one the node
// answered and dropped, the node's refusal of its re-send. Esc, a tap beside
// it or the back arrow beside it leave the wait; the purchase stays followed
// and the token's actions hold with its note until the chain mines it, then
// its outcome shows.
TEST_F(NftTradeScreen, APurchasesWaitSaysWhatItWaitsForAndCanBeLeft)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    NftView *view = openWithBalance();
    ASSERT_NE(view, nullptr);
    for (const auto &c : kLeavingAWait) {
        SCOPED_TRACE(c.name);
        const bool dropped = c.dropped;
        node.setLoss(dropped ? LossyNode::Loss::DroppedThenRefused : LossyNode::Loss::None);
        const QString id = listedByAnother(view);
        if (!dropped)
            net.chain().minerStop();
        const QString own = buyShown();
        ASSERT_TRUE(isTransactionHash(own));
        auto *dialog = topContent<ui::NoticeLoadingDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->hint()->text(), flows::WriteWait::leaveHint(kPurchase));
        if (dropped) {
            ASSERT_TRUE(spinUntil([&] { return waitNotice().contains(LossyNode::kResendRefusal); }))
                << waitNotice().toStdString();
            ASSERT_TRUE(spinUntil([] { return BrevaneToast::current() == nullptr; }));
            flush();
            saveRender(*window, QStringLiteral("nft_purchase_waiting"));
        }
        leaveWait(c.way);
        ASSERT_TRUE(overlaysGone());
        flush();
        EXPECT_EQ(nav().currentRoute(), QStringLiteral("/nft"));
        // Followed: the token's actions hold with its note.
        auto *held = qobject_cast<QLabel *>(panelWidget("nftHeldNote"));
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held->isVisible());
        EXPECT_TRUE(held->text().startsWith(flows::heldNote(*nft()->heldTrade()))) << held->text().toStdString();
        EXPECT_FALSE(panelWidget("nftBuyButton")->isEnabled());

        if (dropped)
            node.takeResends();
        else
            net.chain().minerStart();
        ASSERT_TRUE(toastIs("NFT successfully buy"));
        EXPECT_EQ(owner(BigInt(id.toStdString())), wallet()) << "bought once";
        EXPECT_TRUE(spinUntil([this] { return !nft()->heldTrade(); }));
    }
}

// A purchase followed when the NFT screen is left goes on: its end is told by
// a toast that names it once the chain mines it, and the screen opened again
// meanwhile holds the token's actions with its note, for the same wallet and
// chain.
TEST_F(NftTradeScreen, LeavingTheScreenWhileAPurchaseIsFollowedTellsItsEndAndHoldsItOnReturn)
{
    NftView *view = openWithBalance();
    ASSERT_NE(view, nullptr);
    const Wallet row = run(db->getAllWallets()).first();
    app_test::ToastLog toasts;
    const QString id = listedByAnother(view);
    net.chain().minerStop();
    const QString own = buyShown();
    ASSERT_TRUE(isTransactionHash(own));
    QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
    ASSERT_TRUE(overlaysGone());
    nav().clearAndPush(QStringLiteral("/setting"));
    ASSERT_TRUE(spinUntil([this] { return nft() == nullptr; })) << "the screen's controller is gone";

    nav().push(QStringLiteral("/nft"), QVariantMap{{QStringLiteral("wallet"), QVariant::fromValue(row)},
                                                   {QStringLiteral("chain"), QVariant::fromValue(ownChain())}});
    flush();
    view = qobject_cast<NftView *>(nav().currentPage());
    ASSERT_NE(view, nullptr);
    showDetail(view, 3, id, 1);
    ASSERT_TRUE(nft()->heldTrade().has_value());
    EXPECT_EQ(nft()->heldTrade()->hash, own);
    auto *held = qobject_cast<QLabel *>(panelWidget("nftHeldNote"));
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->isVisible());
    EXPECT_EQ(held->text(), flows::heldNote(*nft()->heldTrade()));
    EXPECT_FALSE(panelWidget("nftBuyButton")->isEnabled());
    saveRender(*window, QStringLiteral("nft_purchase_held_on_return"));

    net.chain().minerStart();
    const QString told = flows::writeEndText({NftController::tokenKind(id), kPurchase}, own, eth::SentEnd::Success);
    ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(told); })) << toasts.joined().toStdString();
    EXPECT_TRUE(told.startsWith(kPurchase + u' ' + own.left(8)));
    EXPECT_FALSE(toasts.messages.contains("NFT successfully buy")) << "no screen waited for it";
    EXPECT_EQ(owner(BigInt(id.toStdString())), wallet());
    ASSERT_TRUE(spinUntil([this] { return !nft()->heldTrade(); }));
}

TEST_F(NftTradeScreen, AListedNftOffersNoSendUntilItsSaleIsCancelled)
{
    NftView *view = openWithBalance();
    ASSERT_NE(view, nullptr);

    // #2 is listed: Owned offers Rewards only, and a line says why.
    showDetail(view, 1, "2", 1);
    EXPECT_EQ(panelWidget("nftSendButton"), nullptr);
    EXPECT_EQ(panelWidget("nftSellButton"), nullptr);
    EXPECT_NE(panelWidget("nftRewardsButton"), nullptr);
    auto *note = qobject_cast<QLabel *>(panelWidget("nftListedNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), nft_detail::kListedNote);

    // Its sale cancelled on the For Sell tab, Owned offers Send (and Sell) again.
    showDetail(view, 2, "2", 1);
    click(panelWidget("nftCancelSellButton"));
    confirmWithPin();
    ASSERT_TRUE(toastIs("Sale successfully cancelled: You can now see your NFT in the \u201cOwned\u201d tab"));
    EXPECT_TRUE(overlaysGone());
    ASSERT_TRUE(spinUntil([this] { return !nft()->isListed("2"); }));
    showDetail(view, 1, "2", 1);
    EXPECT_NE(panelWidget("nftSendButton"), nullptr);
    EXPECT_NE(panelWidget("nftSellButton"), nullptr);
    EXPECT_NE(panelWidget("nftRewardsButton"), nullptr);
    EXPECT_EQ(panelWidget("nftListedNote"), nullptr);
}

TEST_F(NftTradeScreen, Renders)
{
    NftView *view = openLoaded();
    ASSERT_NE(view, nullptr);
    showDetail(view, 1, "1", 1);
    EXPECT_NE(panelWidget("nftSellButton"), nullptr);
    EXPECT_NE(panelWidget("nftSendButton"), nullptr);
    EXPECT_NE(panelWidget("nftRewardsButton"), nullptr);
    // The actions are badges of the other screens' size.
    const int circle = ui::IconTextButton::actionCirclePx();
    EXPECT_EQ(qobject_cast<ui::IconTextButton *>(panelWidget("nftSellButton"))->circleRect().size(), QSize(circle, circle));
    saveRender(*window, QStringLiteral("nft_detail_owned_info"));
    clickTab(qobject_cast<QTabBar *>(panelWidget("nftDetailTabs")), 1);
    saveRender(*window, QStringLiteral("nft_detail_owned_transactions"));

    showDetail(view, 2, "2", 1);
    EXPECT_EQ(qobject_cast<ui::IconTextButton *>(panelWidget("nftCancelSellButton"))->text(), "Cancel Sale");
    saveRender(*window, QStringLiteral("nft_detail_for_sell"));

    showDetail(view, 3, "3", 1);
    saveRender(*window, QStringLiteral("nft_detail_store"));

    // A picture URI names no metadata file.
    showDetail(view, 1, "4", 1);
    clickTab(qobject_cast<QTabBar *>(panelWidget("nftDetailTabs")), 0);
    saveRender(*window, QStringLiteral("nft_detail_no_metadata"));

    // The listed #2 offers no second Sell and no Send, and says why.
    showDetail(view, 1, "2", 1);
    EXPECT_EQ(panelWidget("nftSellButton"), nullptr);
    EXPECT_EQ(panelWidget("nftSendButton"), nullptr);
    EXPECT_NE(panelWidget("nftListedNote"), nullptr);
    saveRender(*window, QStringLiteral("nft_detail_owned_listed"));

    // The sell keypad after an approval (#1 has none): the question, the PIN
    // on the pad, the approval mined, then the keypad with a price typed;
    // the PIN sheet is gone from behind it.
    showDetail(view, 1, "1", 1);
    click(panelWidget("nftSellButton"));
    QWidget *question = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (question = topWidget(QStringLiteral("nftApproveQuestion"))); }));
    click(question->findChildren<QPushButton *>().last()); // "Ok"
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    // The sheet slides out as in the real window: still on its way when the
    // approval is mined and the keypad opens.
    ui::OverlayHost::setTimings({});
    typePin(nft_trade_test::kPin);
    ui::NumericKeyboard *keys = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (keys = inTopLayer<ui::NumericKeyboard>(QStringLiteral("nftSellKeyboard"))); }));
    EXPECT_EQ(pinSheet(), nullptr);
    for (int digit : {1, 2})
        click(keys->digitKey(digit));
    click(keys->dotKey());
    click(keys->digitKey(5));
    flush();
    saveRender(*window, QStringLiteral("nft_sell_keypad"));
    ui::OverlayHost::setTimings({0, 0});
    click(inTopLayer<QPushButton>(QStringLiteral("nftSellConfirm")));
    ASSERT_NE(waitForConfirmation(), nullptr);
    waitForPictures();
    saveRender(*window, QStringLiteral("nft_sell_confirmation"));

    pressEsc();
    ASSERT_TRUE(overlaysGone());

    // The receiver dialog warning about the own address.
    click(panelWidget("nftSendButton"));
    auto *field = inTopLayer<QLineEdit>(QStringLiteral("nftReceiverField"));
    ASSERT_NE(field, nullptr);
    field->setText(wallet());
    flush();
    saveRender(*window, QStringLiteral("nft_send_receiver"));
    pressEsc();
    ASSERT_TRUE(overlaysGone());

    // The buy confirmation of the store NFT.
    showDetail(view, 3, "3", 1);
    click(panelWidget("nftBuyButton"));
    ASSERT_NE(waitForConfirmation(), nullptr);
    waitForPictures();
    saveRender(*window, QStringLiteral("nft_buy_confirmation"));
    pressEsc();
    ASSERT_TRUE(overlaysGone());

    // Rewards opens the claim report of the selected NFT.
    showDetail(view, 1, "2", 1);
    click(panelWidget("nftRewardsButton"));
    EXPECT_TRUE(spinUntil([this] { return nav().currentRoute() == "/nft-claim-report"; }));
}

} // namespace test_nft_trade_screen
