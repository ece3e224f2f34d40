// The node screen driven through its widgets on the local network profile:
// signed in, a node wallet created through its password dialog, then shown
// in the list with its balance from the chain and its address as a QR code.
#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "NodeFixture.h"
#include "app/modules/node/NodeEntry.h"
#include "app/modules/node/account/PasswordDialog.h"
#include "app/modules/node/rewards/ClaimRewardDialog.h"
#include "app/modules/node/rewards/ClaimRewardView.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "app/modules/node/rewards/WithdrawDialog.h"
#include "app/modules/node/wallets/NodeListItem.h"
#include "app/modules/node/wallets/NodeListView.h"
#include "app/modules/node/wallets/NodePaneParts.h"
#include "app/modules/node/wallets/NodeWalletView.h"
#include "core/decimal/Big.h"
#include "core/utils/Web3Utils.h"
#include "support/LocalNodeRewards.h"
#include "ui/dialogs/D.h"
#include "ui/theme/AppColors.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/QrCodeView.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/VisibleRowsView.h"

using app_test::spinUntil;
using testing_support::LocalNode;

namespace {
using NodeScreenTest = app_test::NodeTest;
const BigInt kWhole("1000000000000000000");
} // namespace

TEST_F(NodeScreenTest, CreatedNodeWalletShowsInTheListWithItsBalanceAndQrCode)
{
    // The two nodes with keys only: a node wallet still to be bought would answer "+" with a warning.
    const QJsonArray profile = net.node().wallets();
    net.node().setWallets(QJsonArray{profile.at(0), profile.at(1)});
    signInStored();
    NodeView *view = openNode();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] { return !view->listPane()->totalText().isEmpty(); }));
    EXPECT_EQ(view->listPane()->totalText(), QStringLiteral("15.7500"));
    EXPECT_EQ(view->listPane()->activeCount()->text(), QStringLiteral("1"));
    EXPECT_EQ(view->listPane()->inactiveCount()->text(), QStringLiteral("1"));
    EXPECT_FALSE(view->overlay()->isVisible());
    EXPECT_FALSE(view->panesWaiting());

    // "+", "Create", then the password dialog: tick, copy, close.
    click(view->addButton());
    ASSERT_EQ(topDialogTitle(), QStringLiteral("New Account"));
    click(topContent<ui::DView>()->rightButton());
    node_account::PasswordDialog *dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = topContent<node_account::PasswordDialog>()) != nullptr; }));
    EXPECT_EQ(dialog->password()->text(), net.node().lastPassword());
    click(dialog->agreeRow());
    click(dialog->copyButton());
    click(dialog->closeButton());
    EXPECT_EQ(window->overlay()->top(), nullptr);

    // The new wallet, without a key, is the third row; coins reach it on chain.
    ASSERT_EQ(view->listPane()->rows().rows().size(), 3);
    const QString id = view->listPane()->rows().rowAt(2).walletId;
    const QString address = LocalNode::walletAddress(id.toInt());
    EXPECT_EQ(view->listPane()->rows().rowAt(2).addressShort, web3_wallet_backend::Utils::shortForm(address, 8));
    const BigInt before = net.coinBalance(9898, address);
    net.transferCoin(9898, address, BigInt(kWhole * 2));
    const QString expectedBrv = Big(BigInt(before + kWhole * 2)).div(Big(kWhole)).toStringAsFixed(4);

    // The row's tap selects it; the 30 s refresh (shortened here) reads its balance.
    auto *row = qobject_cast<node_panes::NodeListItem *>(view->listPane()->items().value(2));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->buyChip()->isEnabled());
    EXPECT_EQ(row->buyChip()->toolTip(), QString());
    click(row);
    ASSERT_NE(view->walletPane()->pane(), std::nullopt);
    EXPECT_EQ(view->walletPane()->pane()->walletId, id);
    controller()->setRefreshInterval(std::chrono::milliseconds(50));
    controller()->onRefreshWallet();
    ASSERT_TRUE(spinUntil([&] { return view->walletPane()->brv()->value()->text() == expectedBrv; }));
    controller()->setRefreshInterval(std::chrono::milliseconds(30000));
    controller()->onRefreshWallet();

    node_panes::NodeWalletView *pane = view->walletPane();
    ASSERT_NE(pane->qrCode(), nullptr);
    EXPECT_EQ(pane->qrCode()->text(), address);
    EXPECT_GT(pane->qrCode()->moduleCount(), 0);
    EXPECT_FALSE(pane->statusRow()->isVisible());
    EXPECT_FALSE(pane->claimValue()->isVisible());
    EXPECT_TRUE(pane->buyButton()->isVisible());
    EXPECT_FALSE(pane->claimButton()->isVisible());
    // The buy and the withdrawal are offered.
    EXPECT_TRUE(pane->buyButton()->isEnabled());
    EXPECT_EQ(pane->buyButton()->toolTip(), QString());
    EXPECT_TRUE(pane->withdrawButton()->isEnabled());

    // Its address chip copies the whole address.
    click(pane->addressChip());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
    EXPECT_EQ(BrevaneToast::current()->message(), QStringLiteral("Wallet address copied to clipboard"));
}

// A key that expired while its node runs: red and "Expired" in the list,
// green with "Renew Key" in the middle pane; still counted as active.
TEST_F(NodeScreenTest, ExpiredRunningNodeAndTheClaimThreshold)
{
    QJsonObject expired = net.node().wallets().at(0).toObject();
    expired.insert("walletNodeExpire", 1600000000);
    net.node().setWallets(QJsonArray{expired});
    net.node().setUnclaimed("1", 10.0);
    signInStored();
    NodeView *view = openNode();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] { return !view->listPane()->totalText().isEmpty(); }));
    net.node().setUnclaimed("1", 12.5);

    EXPECT_EQ(controller()->activeCount(), 1);
    auto *row = qobject_cast<node_panes::NodeListItem *>(view->listPane()->items().value(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->dot()->color(), AppColors::red2);
    EXPECT_NE(row->findChild<QLabel *>(QStringLiteral("expiredLabel")), nullptr);
    node_panes::NodeWalletView *pane = view->walletPane();
    EXPECT_EQ(pane->statusDot()->color(), AppColors::green1);
    EXPECT_TRUE(pane->renewButton()->isVisible());
    EXPECT_TRUE(pane->claimButton()->isVisible());
    EXPECT_EQ(pane->claimValue()->value()->text(), QStringLiteral("10.0"));
    // Enough to claim: the claim is offered and opens its dialog.
    EXPECT_TRUE(pane->pane()->claimEnabled);
    EXPECT_TRUE(pane->claimButton()->isEnabled());
    click(pane->claimButton());
    EXPECT_NE(topContent<ClaimRewardDialog>(), nullptr);
}

// The selected node wallet drives the rewards: the right pane shows its claim
// history and starts over on another selection, and its Withdraw opens the
// withdrawal for it.
TEST_F(NodeScreenTest, RightPaneAndWithdrawFollowTheSelectedNodeWallet)
{
    signInStored();
    NodeView *view = openNode();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] { return !view->listPane()->totalText().isEmpty(); }));
    auto *history = view->findChild<ClaimRewardView *>();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(spinUntil([&] { return history->history()->items().size() == 10; }));
    EXPECT_EQ(net.node().requests(QStringLiteral("reports/payments")).last().query,
              QStringLiteral("page=1&items_per_page=10&search=1"));

    // The second wallet has no payments: its history is empty.
    click(view->listPane()->items().value(1));
    ASSERT_TRUE(spinUntil([&] { return history->history()->state() == QStringLiteral("empty"); }));
    EXPECT_EQ(net.node().requests(QStringLiteral("reports/payments")).last().query,
              QStringLiteral("page=1&items_per_page=10&search=2"));

    node_panes::NodeWalletView *pane = view->walletPane();
    ASSERT_TRUE(pane->withdrawButton()->isEnabled());
    EXPECT_TRUE(pane->withdrawButton()->toolTip().isEmpty());
    click(pane->withdrawButton());
    ASSERT_TRUE(spinUntil([&] { return topContent<WithdrawDialog>() != nullptr; }));
    EXPECT_EQ(controller()->rewards()->selectedNodeWallet()->value(QStringLiteral("walletID")).toString(),
              QStringLiteral("2"));
}

// The claim history keeps its place: scrolled to its eleventh row, the
// list's reload (every 30 s) leaves it there; a claim made meanwhile goes on
// top and the rows in sight stay where they were.
TEST_F(NodeScreenTest, TheClaimHistoryKeepsItsPlaceAcrossReloads)
{
    signInStored();
    NodeView *view = openNode();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] { return controller()->totalUnclaimed().has_value(); }));
    PaginationListView *history = view->findChild<ClaimRewardView *>()->history();
    QScrollBar *bar = history->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(spinUntil([&] {
        bar->setValue(bar->maximum());
        return history->state() == QStringLiteral("end");
    }));
    const QJsonArray payments = net.node().rewards().payments(QStringLiteral("1"));
    ASSERT_EQ(history->items().size(), payments.size());
    bar->setValue(history->items().at(10)->y());
    const int place = bar->value();
    const int offset = history->items().at(10)->y() - place;
    const QString eleventh = history->items().at(10)->findChild<QLabel *>(QStringLiteral("claimHash"))->text();
    const auto reload = [&] {
        const qsizetype asked = net.node().requests(QStringLiteral("reports/payments")).size();
        run(controller()->getNodeWallets());
        // The balance run selects the wallet again, which asks for page 1 once more.
        ASSERT_TRUE(spinUntil([&] { return net.node().requests(QStringLiteral("reports/payments")).size() > asked; }));
        app_test::flush();
    };

    reload();
    EXPECT_EQ(history->items().size(), payments.size());
    EXPECT_EQ(bar->value(), place);

    QJsonArray newer = payments;
    newer.prepend(QJsonObject{{"createdAt", "2026-02-01T00:00:00.000Z"},
                              {"trxHash", testing_support::LocalNodeRewards::hash(4242)},
                              {"claimReward", "12.5"}});
    net.node().rewards().setPayments(QStringLiteral("1"), newer);
    reload();
    ASSERT_TRUE(spinUntil([&] { return history->items().size() == newer.size(); }));
    QWidget *same = history->items().at(11);
    EXPECT_EQ(same->findChild<QLabel *>(QStringLiteral("claimHash"))->text(), eleventh);
    EXPECT_EQ(same->y() - bar->value(), offset) << "the row in sight stays where it was";
    net.node().rewards().setPayments(QStringLiteral("1"), payments);
}
