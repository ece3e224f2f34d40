// The home screen on the local network profile, driven through its widgets:
// the stored wallets as cards, the network picker, the assets with their
// balances and the selected asset's transactions, as the background refresh
// brings them in. Also the offscreen pictures of the screen.
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>

#include "LocalHomeFixture.h"
#include "app/flows/ReadWait.h"
#include "app/modules/home/AssetItem.h"
#include "app/modules/home/AssetView.h"
#include "app/modules/home/HomeController.h"
#include "app/modules/home/HomeView.h"
#include "app/modules/home/NotSelected.h"
#include "app/modules/home/TransactionItem.h"
#include "app/modules/home/TransactionView.h"
#include "app/modules/home/WalletHeader.h"
#include "app/modules/home/WalletView.h"
#include "app/routing/ControllerRegistry.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/TxSender.h"
#include "core/eth/Units.h"
#include "core/storage/Storage.h"
#include "core/utils/Web3Utils.h"
#include "store/wallet/WalletService.h"
#include "support/RateLimitedNode.h"
#include "ui/widgets/CachedImage.h"
#include "ui/widgets/DesktopWalletCard.h"
#include "ui/widgets/ReadNote.h"
#include "ui/widgets/ShimmerText.h"

using app_test::flush;
using app_test::spinUntil;

namespace {

// A second wallet (a BIP-39 test phrase), funded by a spare account of the
// profile so that its card has a total.
const QString kSecondPhrase = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");
constexpr int kSpareAccount = 4;

class HomeScreenTest : public app_test::LocalHomeTest
{
protected:
    QString createWallet(const QString &phrase, const QString &name)
    {
        const QString address = run(WalletService::createWallet(phrase, name));
        EXPECT_TRUE(addressIsValid(address)) << address.toStdString();
        return address;
    }

    // The background refresh at a quick pace (token list, balances, prices),
    // then, once the token list is in, the history import that the app's
    // periodic task runs.
    void startRefresh()
    {
        db->setIntervals({200, 200});
        db->onReady();
        ASSERT_TRUE(spinUntil(
            [this] { return !rows(QStringLiteral("SELECT id FROM token WHERE tokenTicker = 'WMATIC'")).isEmpty(); }));
        run(db->updateTrxData());
    }

    HomeView *openHome()
    {
        openWindow();
        nav().push(QStringLiteral("/home"));
        flush();
        return qobject_cast<HomeView *>(nav().currentPage());
    }

    HomeController *home() { return ControllerRegistry::instance().find<HomeController>(); }

    // Waits until every coin icon on screen has loaded or given up.
    void waitForIcons()
    {
        EXPECT_TRUE(spinUntil([this] {
            for (ui::CoinIcon *icon : window->findChildren<ui::CoinIcon *>())
                if (icon->isVisible() && icon->state() == ui::CoinIcon::State::Loading)
                    return false;
            return true;
        }));
        flush();
    }
};

} // namespace

TEST_F(HomeScreenTest, PicksWalletNetworkAndAssetAndListsItsTransactions)
{
    const QString funded = createWallet(net.phrase(), QStringLiteral("Main"));
    const QString second = createWallet(kSecondPhrase, QStringLiteral("Savings"));
    ASSERT_EQ(funded, net.fundedAddress());
    net.transferCoin(9898, second, eth::parseEther(QStringLiteral("3")), kSpareAccount);
    HomeView *view = openHome();
    ASSERT_NE(view, nullptr);
    startRefresh();

    // Both cards, the first selected with the network's coin.
    ASSERT_TRUE(spinUntil([&] { return view->walletView()->cards().size() == 2 && home()->selectedWallet(); }));
    EXPECT_EQ(home()->selectedWallet()->walletAddress, funded);
    ASSERT_TRUE(spinUntil([&] { return assetItem(view, QStringLiteral("BRVN")) != nullptr; }));

    // The second card: its wallet is selected and only its disc turns.
    WalletCardItem *savings = view->walletView()->cards().at(1);
    click(savings);
    ASSERT_TRUE(home()->selectedWallet());
    EXPECT_EQ(home()->selectedWallet()->walletAddress, second);
    EXPECT_TRUE(savings->card()->isTurning());
    EXPECT_FALSE(view->walletView()->cards().at(0)->card()->isTurning());
    click(view->walletView()->cards().at(0));

    // The network picker: Polygon from its menu.
    auto *picker = window->findChild<QWidget *>(QStringLiteral("networkPicker"));
    click(picker);
    QMenu *menu = view->walletView()->header()->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(spinUntil([&] { return menu->isVisible(); }));
    QAction *polygon = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QLatin1String("Polygon"))
            polygon = action;
    ASSERT_NE(polygon, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(polygon).center());
    flush();
    ASSERT_TRUE(home()->selectedChain());
    EXPECT_EQ(home()->selectedChain()->chainId, QStringLiteral("137"));
    EXPECT_EQ(storage().read(HomeController::kSelectedChainKey).toString(), QString::number(home()->selectedChain()->id));
    ASSERT_TRUE(spinUntil([&] { return assetItem(view, QStringLiteral("WMATIC")) != nullptr; }));
    EXPECT_EQ(view->assetView()->items().first()->row().ticker, QStringLiteral("MATIC"));
    const QWidget *importToken = window->findChild<QWidget *>(QStringLiteral("importToken"));
    EXPECT_TRUE(!importToken || !importToken->isVisible());

    // WMATIC: its one transfer to the funded wallet, received, confirmed.
    ASSERT_TRUE(clickUntil([&] { return assetItem(view, QStringLiteral("WMATIC")); },
                           [&] { return home_test::assetSelected(view, QStringLiteral("WMATIC")); }));
    ASSERT_TRUE(spinUntil([&] { return !view->transactionView()->items().isEmpty(); }));
    const home_rows::TransactionRow &row = view->transactionView()->items().first()->row();
    EXPECT_EQ(row.type, TrXType::Receive);
    EXPECT_EQ(row.ticker, QStringLiteral("WMATIC"));
    EXPECT_EQ(row.amount, QStringLiteral("100.000000000000000000"));
    EXPECT_EQ(row.status, Status::Confirm);
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("nftButton")), nullptr);
}

// An imported wallet's card tapped while the node's rate limit holds every
// call (HTTP 429, Retry-After: 60): its card, the balance line and its coin
// say the balance is being read, never 0 or $0, and the screen stays usable
// (nothing covers it); the read ends within its bound saying why, whether
// the node never answers or answers at once, and "Read again" reads it once
// the limit is lifted.
TEST_F(HomeScreenTest, AnImportedWalletsBalanceNotReadYetIsNeverShownAsZero)
{
    using testing_support::RateLimitedNode;
    const std::chrono::milliseconds usualBound = eth::TxSender::waitBound();
    const auto restore = qScopeGuard([usualBound] {
        eth::TxSender::setWaitBound(usualBound);
        eth::JsonRpcClient::forgetNodes(); // the gate was closed for a real minute
    });
    eth::TxSender::setWaitBound(std::chrono::milliseconds(1500));
    createWallet(net.phrase(), QStringLiteral("Main"));
    const QString second = createWallet(kSecondPhrase, QStringLiteral("Imported"));
    net.transferCoin(9898, second, eth::parseEther(QStringLiteral("3")), kSpareAccount);
    RateLimitedNode node(net.chain().rpcUrl(), RateLimitedNode::everyCall());
    node.setHeld(true);
    reachOwnChainThrough(node.url());
    HomeView *view = openHome();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] { return view->walletView()->cards().size() == 2 && home()->selectedWallet(); }));
    const auto balanceLine = [view] {
        auto *line = app_test::shownChild<QWidget>(view, QStringLiteral("balanceLine"));
        return line ? line->accessibleName() : QString();
    };
    const auto note = [view] {
        auto *n = app_test::shownChild<ui::ReadNote>(view, QStringLiteral("balanceNote"));
        return n ? n->text()->text() : QString();
    };
    const auto coinWords = [view] {
        AssetItem *coin = view->assetView()->items().value(0);
        auto *words = coin ? coin->findChild<QWidget *>(QStringLiteral("assetBalanceUnread")) : nullptr;
        if (auto *shimmer = qobject_cast<ui::ShimmerText *>(words))
            return shimmer->text();
        auto *label = qobject_cast<QLabel *>(words);
        return label ? label->text() : QString();
    };

    click(view->walletView()->cards().at(1));
    ASSERT_EQ(home()->selectedWallet()->walletAddress, second);
    ASSERT_TRUE(spinUntil([&] {
        return balanceLine() == ui::kReadingValue && note() == HomeController::balancesLabel().note
               && coinWords() == ui::kReadingValue;
    })) << balanceLine().toStdString()
        << " / " << note().toStdString();
    EXPECT_EQ(view->walletView()->cards().at(1)->balance(), ui::kReadingValue) << "not $0";
    EXPECT_EQ(view->findChild<QWidget *>(QStringLiteral("valueLine")), nullptr) << "no $0 under it";
    EXPECT_EQ(window->overlay()->top(), nullptr) << "nothing covers the window";
    flush();
    app_test::saveRender(*window, QStringLiteral("home_balance_reading"));
    // A tap beside the words does what it says: the other card is selected
    // at once, and the imported one again.
    click(view->walletView()->cards().at(0));
    EXPECT_EQ(home()->selectedWallet()->walletAddress, net.fundedAddress());
    click(view->walletView()->cards().at(1));
    ASSERT_EQ(home()->selectedWallet()->walletAddress, second);
    ASSERT_TRUE(spinUntil([&] { return note() == HomeController::balancesLabel().note; }));

    // Ended by its bound: the time-out's words.
    const auto told = [&] {
        return note().startsWith(HomeController::balancesLabel().what + " could not be read. ")
               && note().contains("no answer from the node within");
    };
    ASSERT_TRUE(spinUntil([&] { return told() && coinWords() == ui::kNotReadValue; })) << note().toStdString();
    EXPECT_EQ(balanceLine(), ui::kNotReadValue);
    EXPECT_EQ(view->walletView()->cards().at(1)->balance(), ui::kNotReadValue);
    flush();
    app_test::saveRender(*window, QStringLiteral("home_balance_not_read"));

    // Asked again of a node that answers 429 with Retry-After: 60: ended by
    // the bound at once, not at the gate's pace.
    node.setHeld(false);
    click(app_test::shownChild<ui::ReadNote>(view, QStringLiteral("balanceNote"))->readAgain());
    const QString why = QStringLiteral("The node kept asking to wait (HTTP error 429 (Too Many Requests))");
    ASSERT_TRUE(spinUntil([&] { return note() == flows::ReadWait::failureText(HomeController::balancesLabel().what, why); }))
        << note().toStdString();
    EXPECT_EQ(balanceLine(), ui::kNotReadValue);

    // Lifted (and the minute the gate was closed for gone): read again, the
    // balance the chain holds.
    node.setLimited(false);
    eth::JsonRpcClient::forgetNodes();
    click(app_test::shownChild<ui::ReadNote>(view, QStringLiteral("balanceNote"))->readAgain());
    // What the chain holds for it (an earlier test may have funded it too).
    const double held = eth::formatUnits(net.coinBalance(9898, second), 18).toDouble();
    const QString line = QString::number(held, 'f', 4) + QStringLiteral(" BRV");
    ASSERT_TRUE(spinUntil([&] { return balanceLine() == line; })) << balanceLine().toStdString();
    bool isAmount = false;
    view->walletView()->cards().at(1)->balance().toDouble(&isAmount);
    EXPECT_TRUE(isAmount) << view->walletView()->cards().at(1)->balance().toStdString();
}

TEST_F(HomeScreenTest, Renders)
{
    HomeView *view = openHome();
    ASSERT_NE(view, nullptr);
    startRefresh();
    ASSERT_TRUE(spinUntil([&] { return home()->chains().size() == 2 && !home()->assets().isEmpty(); }));
    flush();
    app_test::saveRender(*window, QStringLiteral("home_no_wallets"));

    createWallet(net.phrase(), QStringLiteral("Main"));
    const QString second = createWallet(kSecondPhrase, QStringLiteral("Savings"));
    net.transferCoin(9898, second, eth::parseEther(QStringLiteral("3")), kSpareAccount);
    run(db->updateTrxData());
    ASSERT_TRUE(spinUntil([&] {
        const auto &totals = home()->walletFiatTotals();
        return home()->wallets().size() == 2 && totals.size() == 2 && assetItem(view, QStringLiteral("BRVN"))
               && assetItem(view, QStringLiteral("BRVN"))->row().hasBalance && view->transactionView()->items().size() >= 2;
    }));
    waitForIcons();
    for (WalletCardItem *card : view->walletView()->cards())
        card->card()->stopAnimation();
    app_test::saveRender(*window, QStringLiteral("home_two_wallets"));

    // The network picker's menu, open under the network's name.
    click(window->findChild<QWidget *>(QStringLiteral("networkPicker")));
    QMenu *menu = view->walletView()->header()->menu();
    ASSERT_TRUE(spinUntil([&] { return menu->isVisible(); }));
    app_test::saveRender(*menu, QStringLiteral("home_network_menu"));
    menu->close();
}
