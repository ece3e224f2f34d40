// The NFT screen's detail panel and trading driven through its widgets on
// the local network profile: a listed NFT bought from the store tab with the
// PIN typed on the pad, then shown under owned with its owner changed on
// chain. Also the offscreen pictures of the panel on each tab and of the
// sell keypad.
#include <QLineEdit>
#include <QTabBar>

#include "NftTradeFixture.h"
#include "app/modules/nft/detail/NftTrxItemView.h"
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
    NftView *view = openLoaded();
    ASSERT_NE(view, nullptr);
    db->setIntervals({200, 200});
    db->onReady();
    ASSERT_TRUE(spinUntil([this] { return nft()->coinBalance().gt(Big::zero()); }));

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

TEST_F(NftTradeScreen, Renders)
{
    NftView *view = openLoaded();
    ASSERT_NE(view, nullptr);
    showDetail(view, 1, "1", 1);
    EXPECT_NE(panelWidget("nftSellButton"), nullptr);
    EXPECT_NE(panelWidget("nftSendButton"), nullptr);
    EXPECT_NE(panelWidget("nftRewardsButton"), nullptr);
    saveRender(*window, QStringLiteral("nft_detail_owned_info"));
    clickTab(qobject_cast<QTabBar *>(panelWidget("nftDetailTabs")), 1);
    saveRender(*window, QStringLiteral("nft_detail_owned_transactions"));

    showDetail(view, 2, "2", 1);
    EXPECT_NE(panelWidget("nftCancelSellButton"), nullptr);
    saveRender(*window, QStringLiteral("nft_detail_for_sell"));

    showDetail(view, 3, "3", 1);
    saveRender(*window, QStringLiteral("nft_detail_store"));

    // A picture URI names no metadata file.
    showDetail(view, 1, "4", 1);
    clickTab(qobject_cast<QTabBar *>(panelWidget("nftDetailTabs")), 0);
    saveRender(*window, QStringLiteral("nft_detail_no_metadata"));

    // The listed #2 offers no second Sell.
    showDetail(view, 1, "2", 1);
    EXPECT_EQ(panelWidget("nftSellButton"), nullptr);
    EXPECT_NE(panelWidget("nftSendButton"), nullptr);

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
