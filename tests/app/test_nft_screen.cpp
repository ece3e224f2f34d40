// The NFT screen on the local network profile, driven through its widgets:
// opened from the home screen, its three tabs show the profile's tokens, a
// tile opens the detail panel's room. Also the offscreen pictures.
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>

#include "HomeAssets.h"
#include "NftFixture.h"
#include "app/flows/ReadWait.h"
#include "app/modules/home/AssetItem.h"
#include "app/modules/home/AssetView.h"
#include "app/modules/home/HomeView.h"
#include "app/modules/nft/NftRows.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/TxSender.h"
#include "core/utils/Web3Utils.h"
#include "support/CappedGateway.h"
#include "support/RateLimitedNode.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/widgets/CachedImage.h"
#include "ui/widgets/NoData.h"
#include "ui/widgets/ReadNote.h"
#include "ui/widgets/ShimmerText.h"

using app_test::flush;
using app_test::saveRender;
using app_test::spinUntil;

namespace {

class NftScreenTest : public app_test::NftTest
{
protected:
    QStringList tileIds(NftView *view, int tab)
    {
        QStringList out;
        for (NftTile *tile : view->grid(tab)->visibleTiles())
            out.append(tile->tile().id);
        return out;
    }
    bool showsTiles(NftView *view, int tab, const QStringList &ids)
    {
        return spinUntil([&] { return tileIds(view, tab) == ids; });
    }
    void clickTab(NftView *view, int index)
    {
        QTest::mouseClick(view->tabs(), Qt::LeftButton, Qt::NoModifier, view->tabs()->tabRect(index).center());
        flush();
    }
    // Waits until every NFT picture on screen has loaded or given up.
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
    QString labelText(const QString &name) const
    {
        auto *label = window->findChild<QLabel *>(name);
        return label ? label->text() : QString();
    }
    // What a tab without tiles says.
    static QString emptyText(NftView *view, int tab)
    {
        for (ui::NoData *empty : view->grid(tab)->findChildren<ui::NoData *>())
            if (empty->isVisibleTo(view->grid(tab)))
                return empty->label()->text();
        return QString();
    }
    static bool reading(NftView *view, int tab)
    {
        auto *words = view->grid(tab)->findChild<QLabel *>(QStringLiteral("nftReading"));
        return words && words->isVisibleTo(view->grid(tab)) && words->text() == NftGrid::kReading;
    }
    // The price strip's note, and the words where its values go.
    static QString priceNote(NftView *view)
    {
        auto *note = app_test::shownChild<ui::ReadNote>(view, QStringLiteral("nftPriceNote"));
        return note ? note->text()->text() : QString();
    }
    static QStringList stripWords(NftView *view)
    {
        QStringList words;
        for (ui::ShimmerText *s : view->findChildren<ui::ShimmerText *>())
            if (s->isVisible() && s->text() == ui::kReadingValue)
                words << s->text();
        for (QLabel *l : view->findChildren<QLabel *>(QStringLiteral("notRead")))
            if (l->isVisible())
                words << l->text();
        return words;
    }
};

} // namespace

TEST_F(NftScreenTest, OpensFromHomeAndItsTabsShowTheProfilesTokens)
{
    // Other tests on the shared profile mint too: the stock is set here.
    net.nft().setStock(96);
    storeWallet();
    openWindow();
    nav().push(QStringLiteral("/home"));
    flush();
    auto *home = qobject_cast<HomeView *>(nav().currentPage());
    ASSERT_NE(home, nullptr);
    db->setIntervals({200, 200});
    db->onReady();
    ASSERT_TRUE(clickUntil([&] { return home_test::shownAsset(home, QStringLiteral("BRV")); },
                           [&] { return home_test::assetSelected(home, QStringLiteral("BRV")); }));
    ASSERT_TRUE(clickUntil([this] { return app_test::shownChild<QWidget>(window.get(), QStringLiteral("nftButton")); },
                           [this] { return qobject_cast<NftView *>(nav().currentPage()) != nullptr; }));

    auto *view = qobject_cast<NftView *>(nav().currentPage());
    ASSERT_NE(view, nullptr);
    const QString title = "NFT (" + web3_wallet_backend::Utils::shortForm(wallet()) + ")";
    bool titled = false;
    for (QLabel *label : view->findChildren<QLabel *>())
        titled = titled || label->text() == title;
    EXPECT_TRUE(titled) << title.toStdString();
    EXPECT_TRUE(showsTiles(view, 1, {"1", "2", "4", "5", "6", "7"})) << tileIds(view, 1).join(",").toStdString();
    ASSERT_TRUE(spinUntil([&] { return view->priceShown() == "2.00 BRV" && labelText("nftStock") == "96 Left"; }))
        << view->priceShown().toStdString();
    auto *mint = window->findChild<QPushButton *>(QStringLiteral("mintNowButton"));
    ASSERT_NE(mint, nullptr);
    EXPECT_TRUE(mint->isEnabled()) << "stock left to mint";

    clickTab(view, 1);
    EXPECT_EQ(nft()->currentTab(), 1);
    ASSERT_TRUE(showsTiles(view, 2, {"2"}));
    EXPECT_EQ(view->grid(2)->visibleTiles().first()->tile().price, "2.5") << "never cut to whole coins";
    clickTab(view, 2);
    ASSERT_TRUE(showsTiles(view, 3, {"3"}));
    EXPECT_EQ(view->grid(3)->visibleTiles().first()->tile().price, "3");

    // A tile opens the detail panel's room with its selection.
    click(view->grid(3)->visibleTiles().first());
    EXPECT_TRUE(nft()->isDetailOpen());
    EXPECT_EQ(nft()->nftId(), "3");
    EXPECT_EQ(nft()->nftTab(), NftController::Store);
    EXPECT_EQ(nft()->listingId(), "2");
    // The panel slides open: it has a width once its animation has run a frame.
    auto *panel = window->findChild<QWidget *>(QStringLiteral("nftDetailPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(spinUntil([panel] { return panel->width() > 0; }));
    // A change of tab closes it; the end of its closing clears the selection.
    clickTab(view, 0);
    EXPECT_FALSE(nft()->isDetailOpen());
    nft()->onCloseDetailNFT();
    EXPECT_EQ(nft()->nftId(), "");
}

TEST(NftImage, PictureRect)
{
    // Scaled to fit, centred, proportions kept: empty columns or rows beside it.
    const struct
    {
        QSizeF picture, box;
        QRectF drawn;
    } cases[] = {
        {{512, 512}, {300, 150}, {75, 0, 150, 150}}, // square picture, wide box
        {{512, 512}, {100, 260}, {0, 80, 100, 100}}, // square picture, tall box
        {{64, 64}, {200, 200}, {0, 0, 200, 200}},    // square in square: grown to fill
        {{400, 100}, {200, 200}, {0, 75, 200, 50}},  // wide picture, square box
        {{100, 300}, {300, 150}, {125, 0, 50, 150}}, // tall picture, wide box
    };
    for (const auto &c : cases)
        EXPECT_EQ(ui::NftImage::pictureRect(c.picture, c.box), c.drawn)
            << c.picture.width() << "x" << c.picture.height() << " in " << c.box.width() << "x" << c.box.height();
}

TEST_F(NftScreenTest, Renders)
{
    // A price of 2.5 coins shows as such, not cut to 2.
    net.nft().setMintPrice(BigInt("2500000000000000000"), BigInt("40000000000000000000"));
    NftView *view = openNft(storeWallet());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(showsTiles(view, 1, {"1", "2", "4", "5", "6", "7"}));
    ASSERT_TRUE(spinUntil([&] { return view->priceShown() == "2.5 BRV"; })) << view->priceShown().toStdString();
    waitForPictures();
    // Every picture is loaded in its wide box (NftImage.PictureRect: drawn
    // there square, centred): the member NFTs #5 to #7 have theirs too.
    for (NftTile *tile : view->grid(1)->visibleTiles()) {
        auto *image = tile->findChild<ui::NftImage *>();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->state(), ui::NftImage::State::Loaded) << tile->tile().id.toStdString();
        EXPECT_GT(image->width(), image->height()) << "a wide box";
    }
    app_test::saveRender(*window, QStringLiteral("nft_owned"));
    clickTab(view, 1);
    ASSERT_TRUE(showsTiles(view, 2, {"2"}));
    waitForPictures();
    app_test::saveRender(*window, QStringLiteral("nft_for_sell"));
    clickTab(view, 2);
    ASSERT_TRUE(showsTiles(view, 3, {"3"}));
    waitForPictures();
    app_test::saveRender(*window, QStringLiteral("nft_store"));

    // A wallet without NFTs: "No NFT" on each tab.
    window.reset();
    flush();
    Wallet empty = storeWallet();
    empty.walletAddress = net.address(4);
    view = openNft(empty);
    ASSERT_NE(view, nullptr);
    flush();
    app_test::saveRender(*window, QStringLiteral("nft_empty"));
    EXPECT_TRUE(view->grid(1)->isEmpty());
}

// The screen opened behind a node whose rate limit holds every call (HTTP
// 429, Retry-After: 60): it opens at once and nothing covers it; the price
// strip says what it reads and each tab that its NFTs are being read (never
// "0 BRV", "0 Left" nor "No NFT"); Esc and the back arrow leave it at once,
// and the late answers tell nothing.
TEST_F(NftScreenTest, OpenedBehindARateLimitItSaysWhatItReadsAndCanBeLeftAtOnce)
{
    using testing_support::RateLimitedNode;
    const auto forgetGates = qScopeGuard([] { eth::JsonRpcClient::forgetNodes(); }); // closed for a real minute
    const Wallet row = storeWallet();
    for (const bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "Esc" : "the back arrow");
        RateLimitedNode node(net.chain().rpcUrl(), RateLimitedNode::everyCall());
        node.setHeld(true);
        reachOwnChainThrough(node.url());
        // Over the home screen, as the home screen opens it: there is a screen to go back to.
        openWindow();
        nav().push(QStringLiteral("/home"));
        nav().push(QStringLiteral("/nft"), QVariantMap{{QStringLiteral("wallet"), QVariant::fromValue(row)},
                                                       {QStringLiteral("chain"), QVariant::fromValue(ownChain())}});
        flush();
        auto *view = qobject_cast<NftView *>(nav().currentPage());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(
            spinUntil([&] { return node.limitedCalls() > 0 && priceNote(view) == NftController::chainIdLabel().note; }));
        flush();
        EXPECT_EQ(window->overlay()->top(), nullptr) << "nothing covers the window";
        EXPECT_EQ(view->priceShown(), QString());
        EXPECT_EQ(stripWords(view), QStringList(2, ui::kReadingValue)) << "the price and the NFTs left";
        EXPECT_FALSE(view->findChild<QPushButton *>(QStringLiteral("mintNowButton"))->isEnabled());
        for (int tab = 1; tab <= 3; ++tab) {
            EXPECT_TRUE(reading(view, tab)) << "tab " << tab;
            EXPECT_EQ(emptyText(view, tab), QString()) << "tab " << tab << ": no \"No NFT\"";
        }
        clickTab(view, 2); // a tap beside the words does what it says
        EXPECT_EQ(view->tabs()->currentIndex(), 2);
        if (byEsc)
            saveRender(*window, QStringLiteral("nft_reading"));
        if (byEsc)
            pressEsc();
        else
            click(backArrow());
        EXPECT_TRUE(spinUntil([this] { return qobject_cast<NftView *>(nav().currentPage()) == nullptr; }));
        ui::ToastWidget *shown = BrevaneToast::current();
        node.setHeld(false); // answered 429 now
        ASSERT_TRUE(spinUntil([&] { return node.answeredLimits() == node.limitedCalls(); }));
        flush();
        EXPECT_EQ(window->overlay()->top(), nullptr) << "the late answers open nothing";
        EXPECT_EQ(BrevaneToast::current(), shown) << "nor tell anything";
    }
}

// Its opening reads end within their bound (scaled here) whatever the node
// does: one that answers 429 with Retry-After: 60 is asked once, not at the
// gate's pace; one that never answers ends at the bound, the lists' history
// as well as the chain id. What was not read says so, and "Read again"
// reads it once the limit is lifted.
TEST_F(NftScreenTest, ItsOpeningReadsEndWithinTheirBoundAndAreReadAgainOnRequest)
{
    using testing_support::RateLimitedNode;
    const std::chrono::milliseconds usualBound = eth::TxSender::waitBound();
    const auto restore = qScopeGuard([usualBound] {
        eth::TxSender::setWaitBound(usualBound);
        eth::JsonRpcClient::forgetNodes(); // closed for a real minute
    });
    eth::TxSender::setWaitBound(std::chrono::milliseconds(1500));
    const Wallet row = storeWallet();
    const QString kKeptAsking = QStringLiteral("The node kept asking to wait (HTTP error 429 (Too Many Requests))");
    struct Case
    {
        const char *name;
        RateLimitedNode::Pick limits;
        bool held;        // no answer, else 429 at once
        bool chainIdRead; // only the lists' history is limited
    };
    const Case cases[] = {
        {"429 to every call", RateLimitedNode::everyCall(), false, false},
        {"no answer to any call", RateLimitedNode::everyCall(), true, false},
        {"no answer to the lists' history", RateLimitedNode::method(QStringLiteral("eth_getLogs")), true, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        eth::JsonRpcClient::forgetNodes();
        RateLimitedNode node(net.chain().rpcUrl(), k.limits);
        node.setHeld(k.held);
        reachOwnChainThrough(node.url());
        NftView *view = openNft(row);
        ASSERT_NE(view, nullptr);
        if (!k.chainIdRead) {
            const auto told = [&] {
                const QString note = priceNote(view);
                const flows::ReadLabel label = NftController::chainIdLabel();
                if (!k.held)
                    return note == flows::ReadWait::failureText(label.what, kKeptAsking);
                return note.startsWith(label.what + " could not be read. ")
                       && note.contains("no answer from the node within");
            };
            ASSERT_TRUE(spinUntil(told)) << priceNote(view).toStdString();
            if (!k.held)
                EXPECT_EQ(node.limitedCalls(), 1) << "ended by its bound, not by the gate's tries";
            EXPECT_EQ(stripWords(view), QStringList(2, ui::kNotReadValue));
        } else {
            ASSERT_TRUE(spinUntil([&] { return !view->priceShown().isEmpty() && stripWords(view).isEmpty(); }));
        }
        for (int tab = 1; tab <= 3; ++tab) {
            EXPECT_TRUE(spinUntil([&] { return emptyText(view, tab) == nft_rows::kNoneRead; })) << "tab " << tab;
            auto *again = view->grid(tab)->findChild<QPushButton *>(view->grid(tab)->objectName() + "ReadAgain");
            EXPECT_TRUE(again && again->isVisibleTo(view->grid(tab))) << "tab " << tab;
            clickTab(view, tab % 3);
        }
        flush();
        if (!k.held)
            saveRender(*window, QStringLiteral("nft_not_read"));

        // Lifted (and the minute its gate was closed for gone): read again.
        node.setLimited(false);
        node.setHeld(false);
        eth::JsonRpcClient::forgetNodes();
        if (!k.chainIdRead)
            click(app_test::shownChild<ui::ReadNote>(view, QStringLiteral("nftPriceNote"))->readAgain());
        else
            click(view->grid(1)->findChild<QPushButton *>(view->grid(1)->objectName() + "ReadAgain"));
        ASSERT_TRUE(spinUntil([&] { return !view->priceShown().isEmpty() && stripWords(view).isEmpty(); }));
        EXPECT_EQ(priceNote(view), QString());
        clickTab(view, 0);
        EXPECT_TRUE(showsTiles(view, 1, {"1", "2", "4", "5", "6", "7"}));
        window.reset();
        flush();
    }
}

// A list whose reads fail for good is shown as failed, never as an empty
// list that is complete: behind a gateway whose key allows no batch, every
// token's check fails and the Owned tab says its NFTs could not be read in
// place of "No NFT"; when the reads of a later load fail, the tiles shown
// stay with a line above them; a load whose reads pass clears it. A screen
// that cannot even read the chain's id says so on every tab.
TEST_F(NftScreenTest, AListWhoseReadsFailIsShownAsFailed)
{
    using testing_support::CappedGateway;
    const Wallet row = storeWallet();
    const auto useNode = [this](const QString &url) { reachOwnChainThrough(url); };
    // What a tab without tiles says.
    const auto emptyText = [](NftView *view, int tab) {
        for (ui::NoData *empty : view->grid(tab)->findChildren<ui::NoData *>())
            if (!empty->isHidden())
                return empty->label()->text();
        return QString();
    };
    const auto unreadShown = [](NftView *view, int tab) {
        auto *line = view->grid(tab)->findChild<QLabel *>(view->grid(tab)->objectName() + QStringLiteral("Unread"));
        return line && line->isVisible();
    };
    {
        const CappedGateway noBatches(net.chain().rpcUrl(), 1, CappedGateway::Refusal::Unauthorized);
        useNode(noBatches.url());
        NftView *view = openNft(row);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(spinUntil([&] { return emptyText(view, 1) == nft_rows::kNoneRead; }))
            << emptyText(view, 1).toStdString();
        EXPECT_TRUE(view->grid(1)->isEmpty());
        flush();
        app_test::saveRender(*window, QStringLiteral("nft_unread"));
        nav().back();
        flush();
    }

    CappedGateway gateway(net.chain().rpcUrl());
    useNode(gateway.url());
    NftView *view = openNft(row);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(showsTiles(view, 1, {"1", "2", "4", "5", "6", "7"}));
    EXPECT_FALSE(unreadShown(view, 1));
    gateway.answerFirst(CappedGateway::kAlways, testing_support::HttpFake::Reply::text("unauthorized", "text/plain", 401));
    nft()->handleGetOwnedNFT();
    EXPECT_TRUE(spinUntil([&] { return unreadShown(view, 1); }));
    EXPECT_EQ(tileIds(view, 1), (QStringList{"1", "2", "4", "5", "6", "7"})) << "the tiles shown stay";
    waitForPictures();
    app_test::saveRender(*window, QStringLiteral("nft_some_unread"));
    gateway.answerFirst(0, {});
    nft()->handleGetOwnedNFT();
    EXPECT_TRUE(spinUntil([&] { return !unreadShown(view, 1) && !nft()->isLoading(NftController::Owned); }));
    nav().back();
    flush();

    gateway.answerFirst(CappedGateway::kAlways, testing_support::HttpFake::Reply::text("unauthorized", "text/plain", 401));
    view = openNft(row);
    ASSERT_NE(view, nullptr);
    for (int tab = 1; tab <= 3; ++tab)
        EXPECT_TRUE(spinUntil([&] { return emptyText(view, tab) == nft_rows::kNoneRead; })) << "tab " << tab;
}
