// Importing the local network profile's funded wallet through the real
// dialogs: once the balance refresh has run, the home screen shows what the
// wallet holds on the profile's chain.
#include "LocalHomeFixture.h"
#include "OnboardingFixture.h"
#include "app/modules/home/WalletView.h"
#include "core/eth/Units.h"

using app_test::flush;
using app_test::spinUntil;

namespace {

const QString kLocalnetPin = QStringLiteral("314159");

using ImportOnLocalNetworkTest = app_test::WithOnboarding<app_test::LocalHomeTest>;

} // namespace

TEST_F(ImportOnLocalNetworkTest, FundedPhrasePastedAndNamedShowsItsBalances)
{
    openWindow();
    nav().push(QStringLiteral("/home"));
    flush();
    auto *view = qobject_cast<HomeView *>(nav().currentPage());
    ASSERT_NE(view, nullptr);
    db->setIntervals({200, 200});
    db->onReady();

    startOnboarding(1);
    ASSERT_NE(waitForDialog<ImportWalletDialog>(), nullptr);
    paste(net.phrase());
    tap(QStringLiteral("nextButton"));
    nameWallet(QStringLiteral("Funded"));
    typeOnSheet(QStringLiteral("Set PIN Code"), kLocalnetPin);
    typeOnSheet(QStringLiteral("Repeat PIN"), kLocalnetPin);

    ASSERT_TRUE(spinUntil([&] { return window->overlay()->top() == nullptr && controller()->selectedWallet(); }));
    EXPECT_EQ(controller()->selectedWallet()->walletAddress, net.fundedAddress());
    EXPECT_EQ(controller()->selectedWallet()->walletName, QStringLiteral("Funded"));

    // The 500 BRVN it received, and a dollar total on its card. (The chain is
    // asked first: asking spins the event loop, in which the rows may be rebuilt.)
    const QString brvnOnChain = eth::formatUnits(net.tokenBalance(QStringLiteral("BRVN"), net.fundedAddress()), 18);
    ASSERT_TRUE(spinUntil([&] {
        AssetItem *brvn = assetItem(view, QStringLiteral("BRVN"));
        return brvn && brvn->row().hasBalance;
    }));
    EXPECT_EQ(assetItem(view, QStringLiteral("BRVN"))->row().balance, brvnOnChain);
    AssetItem *coin = view->assetView()->items().first();
    ASSERT_TRUE(spinUntil([&] { return coin->row().hasBalance; }));
    EXPECT_NE(coin->row().balance.toDouble(), 0.0);
    ASSERT_EQ(view->walletView()->cards().size(), 1);
    ASSERT_TRUE(spinUntil([&] { return view->walletView()->cards().at(0)->balance().toDouble() > 0; }));
}
