// The node screen's withdrawal, reward claim with its paged history, referral
// programme and wallet activation, driven through their real dialogs on the
// local network profile and its node stand-in.
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

#include "NodeFixture.h"
#include "ToastLog.h"
#include "app/flows/FollowedWrites.h"
#include "app/flows/WriteWait.h"
#include "app/modules/node/NodeServiceWrites.h"
#include "app/modules/node/rewards/ActivateReferDialog.h"
#include "app/modules/node/rewards/ActivateWalletDialog.h"
#include "app/modules/node/rewards/ClaimRewardDialog.h"
#include "app/modules/node/rewards/ClaimRewardView.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "app/modules/node/rewards/ReferralDialog.h"
#include "app/modules/node/rewards/WithdrawDialog.h"
#include "app/modules/node/signin/CaptchaBox.h"
#include "app/modules/node/signin/VerifyOtpDialog.h"
#include "app/modules/node/wallets/NodePaneParts.h"
#include "app/modules/node/wallets/NodeWalletView.h"
#include "core/eth/Units.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/Storage.h"
#include "core/utils/Web3Utils.h"
#include "support/LimitedService.h"
#include "support/LocalNodeRewards.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/dialogs/TrxCompleteView.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/widgets/NoData.h"
#include "ui/widgets/ReadNote.h"

using app_test::flush;
using app_test::spinUntil;
using testing_support::LocalNode;
using testing_support::LocalNodeRewards;

namespace {

const QString kReceiver = QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94");

class NodeRewardsTest : public app_test::NodeTest
{
protected:
    // The profile is shared: later tests find it as it was.
    ~NodeRewardsTest() override
    {
        net.node().rewards().reset();
        net.makerApi().clearRequests();
    }
    // Signs in through the stand-in, as a user would, and waits for the node wallets.
    void signIn()
    {
        openNode();
        // The tests drive the history's loads themselves: the 30 s wallet
        // refresh rechecks the claims, which on a loaded machine falls
        // within a test and restarts a list under its checks.
        controller()->setRefreshInterval(std::chrono::hours(1));
        controller()->onRefreshWallet();
        controller()->onRegistration(QString());
        ASSERT_TRUE(captchaShown());
        controller()->onMailChange(QStringLiteral("rewards@example.com"));
        controller()->onSendOtpCaptchaChange(captchaAnswer());
        controller()->submitSendOtp();
        ASSERT_TRUE(spinUntil([this] { return topContent<node_signin::VerifyOtpDialog>() != nullptr; }));
        ASSERT_TRUE(captchaShown());
        const QString otp = net.node().otpFor(QStringLiteral("rewards@example.com"));
        controller()->onOtpChange(otp);
        controller()->onOtpComplete(otp);
        controller()->onVerifyOtpCaptchaChange(captchaAnswer());
        controller()->submitVerifyOtp();
        ASSERT_TRUE(spinUntil([this] { return !controller()->nodeWallets().isEmpty(); }));
        ASSERT_TRUE(spinUntil([this] { return !rewards()->referCodeLoading(); }));
        // The balance run has reselected (and so restarted the history) for the last time.
        ASSERT_TRUE(
            spinUntil([this] { return controller()->totalUnclaimed().has_value() && !controller()->balancesLoading(); }));
        // The history tests drive a pane of their own: the screen's would ask for pages too.
        if (auto *own = qobject_cast<NodeView *>(nav().currentPage())->findChild<ClaimRewardView *>())
            own->hide();
    }
    NodeRewards *rewards() const { return controller()->rewards(); }
    // The first node wallet with the balances the panes read from the chain.
    void selectWallet(const QString &balBrv, const QString &balBrvn)
    {
        rewards()->setSelectedWalletSource([this, balBrv, balBrvn]() -> std::optional<QVariantMap> {
            QVariantMap wallet = controller()->nodeWallets().value(0);
            wallet.insert(QStringLiteral("balBRV"), balBrv);
            wallet.insert(QStringLiteral("balBRVN"), balBrvn);
            return wallet;
        });
    }
    void type(QWidget *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
        flush();
    }
    void retype(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        type(field, text);
    }
    QString toast() const { return BrevaneToast::current() ? BrevaneToast::current()->message() : QString(); }
    QJsonObject lastBody(const QString &path) const
    {
        const auto requests = net.node().requests(path);
        return requests.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(requests.last().body).object();
    }
};

} // namespace

// The withdraw dialog from opening to the service's hash: the address of the
// first local wallet, the amount checks, a refused captcha, then the right
// one, and the coins on their way from the node wallet.
TEST_F(NodeRewardsTest, WithdrawalThroughItsDialogReachesTheStandIn)
{
    run(db->addNewWallet(QStringLiteral("Local"), kReceiver, QStringLiteral("m"), QStringLiteral("k"), QStringLiteral("p")));
    signIn();
    selectWallet(QStringLiteral("5.000000000000000000"), QStringLiteral("1"));
    run(rewards()->withdrawDialog());
    auto *dialog = topContent<WithdrawDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->addressField()->text(), kReceiver);
    EXPECT_TRUE(rewards()->withdrawForm().addressValid);
    EXPECT_EQ(dialog->coin()->currentText(), QStringLiteral("BRV"));
    ASSERT_TRUE(captchaShown());
    EXPECT_EQ(dialog->captchaBox()->state(), QStringLiteral("image"));

    // Unlike the sign-in's box, each tap asks again, also while a captcha is on its way.
    const auto captchas = net.node().requests(QStringLiteral("verify/getCaptcha")).size();
    click(dialog->captchaBox()->refreshButton());
    click(dialog->captchaBox()->refreshButton());
    ASSERT_TRUE(spinUntil([&] { return net.node().requests(QStringLiteral("verify/getCaptcha")).size() == captchas + 2; }));
    ASSERT_TRUE(captchaShown());
    // Two answers for one key may be drawn in either order: one more, alone, is the one to read.
    click(dialog->captchaBox()->refreshButton());
    ASSERT_TRUE(spinUntil([&] { return net.node().requests(QStringLiteral("verify/getCaptcha")).size() == captchas + 3; }));
    ASSERT_TRUE(captchaShown());

    type(dialog->amountField(), QStringLiteral("0.09"));
    EXPECT_EQ(dialog->error()->text(), QStringLiteral("Minimum withdraw 0.1"));
    retype(dialog->amountField(), QStringLiteral("1a"));
    EXPECT_EQ(dialog->amountField()->text(), QStringLiteral("1")) << "the filter keeps the leading amount";
    type(dialog->amountField(), QStringLiteral(".5"));
    EXPECT_TRUE(rewards()->withdrawForm().amountValid);
    // Another coin checks the amount again, against that coin's balance.
    dialog->coin()->setCurrentIndex(1);
    emit dialog->coin()->activated(1);
    flush();
    EXPECT_EQ(dialog->error()->text(), QStringLiteral("Insufficient BRVN balance"));
    EXPECT_FALSE(rewards()->withdrawForm().amountValid);
    dialog->coin()->setCurrentIndex(0);
    emit dialog->coin()->activated(0);
    flush();
    EXPECT_TRUE(rewards()->withdrawForm().amountValid);

    type(dialog->passwordField(), LocalNodeRewards::passwordOf(QStringLiteral("1")).left(19));
    EXPECT_EQ(dialog->error()->text(), QStringLiteral("Enter valid password"));
    type(dialog->passwordField(), LocalNodeRewards::passwordOf(QStringLiteral("1")).right(1));
    // More than the node wallet holds: once the captcha took the error line,
    // the disabled "Withdraw" still says why.
    retype(dialog->amountField(), QStringLiteral("5.5"));
    EXPECT_EQ(dialog->error()->text(), QStringLiteral("Insufficient BRV balance"));
    type(dialog->captchaField(), QStringLiteral("WRONG"));
    EXPECT_EQ(dialog->error()->text(), QString());
    EXPECT_FALSE(dialog->withdraw()->isEnabled());
    EXPECT_TRUE(dialog->reason()->isVisible());
    EXPECT_EQ(dialog->reason()->text(), QStringLiteral("The amount is above the node wallet's BRV balance of 5 BRV"));
    app_test::saveRender(*window, QStringLiteral("node_withdraw_reason"));
    retype(dialog->amountField(), QStringLiteral("1.5"));
    EXPECT_FALSE(dialog->reason()->isVisible());
    ASSERT_TRUE(dialog->withdraw()->isEnabled());
    app_test::saveRender(*window, QStringLiteral("node_withdraw_dialog"));

    click(dialog->withdraw());
    ASSERT_TRUE(spinUntil([&] { return dialog->error()->text() == QStringLiteral("Invalid captcha"); }));
    ASSERT_EQ(topContent<WithdrawDialog>(), dialog) << "a refusal keeps the dialog";
    ASSERT_TRUE(captchaShown());
    EXPECT_EQ(dialog->captchaField()->text(), QStringLiteral("WRONG"));

    retype(dialog->captchaField(), captchaAnswer());
    retype(dialog->addressField(), QStringLiteral("  ") + kReceiver + QStringLiteral(" "));
    EXPECT_TRUE(dialog->withdraw()->isEnabled());
    const QString key = *controller()->captchaKey();
    const BigInt received = net.coinBalance(9898, kReceiver);
    click(dialog->withdraw());
    ASSERT_TRUE(spinUntil([&] { return topContent<ui::TrxCompleteView>() != nullptr; }));
    EXPECT_EQ(topDialogTitle(), QStringLiteral("Withdraw Successful"));
    EXPECT_FALSE(controller()->captchaKey().has_value()) << "the closing resets the captcha";

    const QJsonObject body = lastBody(QStringLiteral("wallet/withdrawBalance"));
    EXPECT_EQ(body.keys().size(), 7);
    EXPECT_EQ(body.value(QStringLiteral("coinType")).toString(), QStringLiteral("BRV"));
    EXPECT_EQ(body.value(QStringLiteral("address")).toString(), kReceiver);
    EXPECT_EQ(body.value(QStringLiteral("amount")).toString(), QStringLiteral("1.5"));
    // The stand-in sent it from the node wallet, as the service does.
    EXPECT_EQ(net.coinBalance(9898, kReceiver), received + eth::parseEther(QStringLiteral("1.5")));
    EXPECT_EQ(body.value(QStringLiteral("password")).toString(), LocalNodeRewards::passwordOf(QStringLiteral("1")));
    EXPECT_EQ(body.value(QStringLiteral("key")).toString(), key);
    EXPECT_EQ(body.value(QStringLiteral("walletID")).toString(), QStringLiteral("1"));
    EXPECT_EQ(net.node().requests(QStringLiteral("wallet/withdrawBalance")).last().header("Authorization"),
              ("Bearer " + net.node().token()).toUtf8());
}

// A claim through its dialog, then its row on top of the restarted history;
// the history's pages asked as the list is scrolled.
TEST_F(NodeRewardsTest, ClaimHistoryPagesAndARewardClaimShowsItsRow)
{
    signIn();
    selectWallet(QStringLiteral("1"), QStringLiteral("20"));
    rewards()->refreshClaims();
    ClaimRewardView pane(controller());
    pane.resize(420, 480);
    pane.show();
    PaginationListView *history = pane.history();
    ASSERT_TRUE(spinUntil([&] { return history->items().size() == 10; }));
    EXPECT_EQ(history->state(), QStringLiteral("nextLoading"));
    const int existing = int(net.node().rewards().payments(QStringLiteral("1")).size());
    QScrollBar *bar = history->scrollArea()->verticalScrollBar();
    for (int page = 2; page <= (existing + 9) / 10; ++page) {
        bar->setValue(bar->maximum());
        ASSERT_TRUE(spinUntil([&] { return history->items().size() == qMin(existing, page * 10); })) << page;
    }
    ASSERT_TRUE(spinUntil([&] { return history->state() == QStringLiteral("end"); }));
    QStringList pages;
    for (const auto &request : net.node().requests(QStringLiteral("reports/payments")))
        pages << request.query;
    EXPECT_EQ(pages.first(), QStringLiteral("page=1&items_per_page=10&search=1"));
    EXPECT_EQ(pages.last(), QStringLiteral("page=%1&items_per_page=10&search=1").arg((existing + 9) / 10));
    app_test::saveRender(pane, QStringLiteral("node_claim_history"));

    rewards()->claimRewardDialog();
    auto *dialog = topContent<ClaimRewardDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->claim()->isEnabled());
    type(dialog->passwordField(), LocalNodeRewards::passwordOf(QStringLiteral("1")).left(19));
    EXPECT_EQ(dialog->error()->text(), QStringLiteral("Please enter valid password"));
    type(dialog->passwordField(), QStringLiteral("!"));
    net.node().rewards().failNext(QStringLiteral("key/claimNodeRewards"), QStringLiteral("Try later"));
    click(dialog->claim());
    ASSERT_TRUE(spinUntil([&] { return dialog->error()->text() == QStringLiteral("Try later"); }));
    retype(dialog->passwordField(), LocalNodeRewards::passwordOf(QStringLiteral("1")));
    click(dialog->claim());
    ASSERT_TRUE(spinUntil([&] { return topContent<ui::TrxCompleteView>() != nullptr; }));
    EXPECT_EQ(topDialogTitle(), QStringLiteral("Claim Successful"));
    EXPECT_EQ(lastBody(QStringLiteral("key/claimNodeRewards")).value(QStringLiteral("walletID")).toString(),
              QStringLiteral("1"));
    const QString claimed =
        net.node().rewards().payments(QStringLiteral("1")).first().toObject().value(QStringLiteral("trxHash")).toString();
    ASSERT_TRUE(spinUntil([&] { return history->items().size() == 10; }));
    EXPECT_EQ(history->items().first()->findChild<QLabel *>(QStringLiteral("claimHash"))->text(),
              claimed.left(8) + QStringLiteral("...") + claimed.right(8));
    EXPECT_EQ(net.node().requests(QStringLiteral("reports/payments")).last().query,
              QStringLiteral("page=1&items_per_page=10&search=1"));
}

// A refused page is an empty last page; a page asked before a refresh is dropped.
TEST_F(NodeRewardsTest, RefusedPageIsEmptyAndALatePageIsNotAppended)
{
    signIn();
    selectWallet(QStringLiteral("1"), QStringLiteral("1"));
    rewards()->refreshClaims();
    net.node().rewards().failNext(QStringLiteral("reports/payments"), QStringLiteral("No payments"));
    ClaimRewardView pane(controller());
    pane.resize(420, 480);
    pane.show();
    ASSERT_TRUE(spinUntil([&] { return pane.history()->state() == QStringLiteral("empty"); }));
    EXPECT_NE(pane.history()->findChild<ui::NoData *>(), nullptr);
    pane.hide();

    rewards()->refreshClaims();
    rewards()->claimPageWanted(false); // in flight ...
    rewards()->refreshClaims();        // ... when the list restarts
    rewards()->claimPageWanted(false);
    ASSERT_TRUE(
        spinUntil([&] { return rewards()->claimPaging().rows().size() == 10 && !rewards()->claimPaging().isLoading(); }));
    flush();
    EXPECT_EQ(rewards()->claimPaging().rows().size(), 10);
    EXPECT_EQ(rewards()->claimPaging().nextKey(), 1);
}

// A page no answer came for (the service asks to wait, 429) is not "No Claim
// History": the list says it could not be read and why, keeps the rows it
// shows, and "Read again" asks for that page again, the first and a later one.
TEST_F(NodeRewardsTest, AClaimPageNotReadSaysWhyAndIsReadAgain)
{
    signIn();
    selectWallet(QStringLiteral("1"), QStringLiteral("20"));
    testing_support::LimitedService busy(net.makerApi().origin());
    InstallSettings::instance().setValue(QStringLiteral("makerApiOrigin"), busy.origin());
    const auto restore = qScopeGuard(
        [this] { InstallSettings::instance().setValue(QStringLiteral("makerApiOrigin"), net.makerApi().origin()); });
    busy.limit(QStringLiteral("reports/payments"));
    rewards()->refreshClaims();
    ClaimRewardView pane(controller());
    pane.resize(420, 480);
    pane.show();
    PaginationListView *history = pane.history();
    const auto unread = [history] { return history->findChild<ui::ReadNote *>(QStringLiteral("claimHistoryUnread")); };
    const QString why = QStringLiteral(" could not be read. The node service asks to wait (HTTP error 429).");

    ASSERT_TRUE(spinUntil([&] { return history->state() == QStringLiteral("firstFailed"); }));
    flush();
    ASSERT_NE(unread(), nullptr);
    EXPECT_TRUE(unread()->isVisible());
    EXPECT_EQ(unread()->text()->text(), QStringLiteral("The claim history") + why);
    EXPECT_EQ(history->findChild<ui::NoData *>(), nullptr) << "not read is not none";
    app_test::saveRender(pane, QStringLiteral("node_claim_history_not_read"));
    busy.limit(QString());
    QTest::mouseClick(unread()->readAgain(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return history->items().size() == 10; }));
    EXPECT_EQ(unread(), nullptr);

    busy.limit(QStringLiteral("reports/payments"));
    QScrollBar *bar = history->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(spinUntil([&] { return history->state() == QStringLiteral("nextFailed"); }));
    flush();
    ASSERT_NE(unread(), nullptr);
    EXPECT_TRUE(unread()->isVisible());
    EXPECT_EQ(unread()->text()->text(), QStringLiteral("More of the claim history") + why);
    EXPECT_EQ(history->items().size(), 10) << "the rows shown stay";
    busy.limit(QString());
    QTest::mouseClick(unread()->readAgain(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return history->items().size() == 20; }));
    const auto pages = net.node().requests(QStringLiteral("reports/payments"));
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages.last().query, QStringLiteral("page=2&items_per_page=10&search=1")) << "the same page again";
}

// The own code's activation with the auto-hyphen, the copy toasts and a
// referral claim from the refer report.
TEST_F(NodeRewardsTest, ReferralCodeActivationCopiesAndReferClaim)
{
    signIn();
    EXPECT_EQ(rewards()->ownReferCode(), QStringLiteral("LOCAL1-0001"));
    EXPECT_TRUE(rewards()->showActivateReferCode()) << "nobody owns the code on the node contract";
    EXPECT_EQ(storage().read(QStringLiteral("REFER_ACTIVATED")).toBool(true), true);

    rewards()->copyReferCode();
    EXPECT_EQ(toast(), QStringLiteral("Refer Code Copied"));
    rewards()->copyInviteLink();
    EXPECT_EQ(toast(), QStringLiteral("Invite Link Copied"));

    // The header's link, with the second node wallet selected, names the first.
    controller()->selectNodeWallet(QStringLiteral("2"));
    auto *view = qobject_cast<NodeView *>(nav().currentPage());
    ASSERT_TRUE(view->activateReferLink()->isVisible());
    click(view->activateReferLink());
    auto *dialog = topContent<ActivateReferDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->walletLine()->text(),
              "Fill Password of (" + web3_wallet_backend::Utils::shortForm(LocalNode::walletAddress(1)) + ")");
    EXPECT_EQ(dialog->codeField()->text(), QStringLiteral("LOCAL1-0001"));
    EXPECT_TRUE(rewards()->activateReferForm().codeValid);
    retype(dialog->codeField(), QStringLiteral("MINE12"));
    EXPECT_EQ(dialog->codeField()->text(), QStringLiteral("MINE12-"));
    QTest::keyClick(dialog->codeField(), Qt::Key_Backspace);
    flush();
    EXPECT_EQ(dialog->codeField()->text(), QStringLiteral("MINE12-")) << "the hyphen comes back";
    type(dialog->codeField(), QStringLiteral("2024"));
    EXPECT_TRUE(dialog->codeTick()->isVisibleTo(dialog));
    type(dialog->addressField(), kReceiver);
    type(dialog->passwordField(), LocalNodeRewards::passwordOf(QStringLiteral("1")));
    ASSERT_TRUE(dialog->submit()->isEnabled());
    click(dialog->submit());
    ASSERT_TRUE(spinUntil([&] { return toast() == QStringLiteral("Activate successful"); }));
    EXPECT_EQ(topContent<ActivateReferDialog>(), nullptr);
    EXPECT_EQ(rewards()->ownReferCode(), QStringLiteral("MINE12-2024"));
    EXPECT_FALSE(rewards()->showActivateReferCode());
    EXPECT_EQ(net.node().rewards().activatedReferCode(), QStringLiteral("MINE12-2024"));

    ClaimRewardView pane(controller());
    pane.resize(420, 480);
    pane.show();
    pane.tabs()->setCurrentIndex(1);
    ASSERT_TRUE(spinUntil([&] { return pane.referItems().size() == net.node().rewards().referNodes().size(); }));
    app_test::saveRender(pane, QStringLiteral("node_refer_report"));
    const QList<QWidget *> items = pane.referItems();
    // "Price" stands in one place on every row, whatever the node's name.
    QList<int> priceAt;
    for (QWidget *item : items)
        priceAt << item->findChild<QLabel *>(QStringLiteral("referPriceTitle"))->x();
    EXPECT_EQ(priceAt, QList<int>(priceAt.size(), priceAt.first()));
    QPushButton *open = nullptr;
    for (QWidget *item : items) {
        auto *claim = item->findChild<QPushButton *>(QStringLiteral("referClaim"));
        if (claim->isEnabled())
            open = claim;
    }
    ASSERT_NE(open, nullptr) << "the purchase 20 days ago may be claimed";
    open->click(); // the pane stands alone, outside the main window
    ASSERT_TRUE(spinUntil([&] { return toast() == QStringLiteral("Refer claim successful"); }));
    EXPECT_EQ(lastBody(QStringLiteral("refer/claimReferEarn")).value(QStringLiteral("nodeID")).toString(),
              QStringLiteral("32"));
    ASSERT_TRUE(spinUntil([&] {
        for (QWidget *item : pane.referItems())
            if (item->findChild<QPushButton *>(QStringLiteral("referClaim"))->isEnabled())
                return false;
        return true;
    }));
}

// A refer report of thousands of nodes: widgets for the rows in sight only,
// oldest purchase first; the screen's other redraws leave the list alone, a
// report in which one node was claimed changes that row only, and a Claim
// opens once its 10 days have passed.
TEST_F(NodeRewardsTest, ALongReferReportDrawsTheRowsInSightAndOnlyWhatChanged)
{
    constexpr int kNodes = 3000;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Bought from 30 to 9.2 days ago, scattered over the list; node 3000 first.
    const auto boughtAt = [now](int i) { return now - 30 * 86400LL + (i * 7919LL % kNodes) * 600; };
    const auto nodes = [&](int claimed) {
        QJsonArray out;
        for (int i = 1; i <= kNodes; ++i)
            out.append(QJsonObject{{QStringLiteral("nodeID"), i},
                                   {QStringLiteral("nodeName"), QStringLiteral("Referred node %1").arg(i)},
                                   {QStringLiteral("nodePrice"), 10},
                                   {QStringLiteral("nodeBuyTime"), boughtAt(i)},
                                   {QStringLiteral("nodeClaim"), i == claimed}});
        return out;
    };
    const QJsonObject code{{QStringLiteral("referKey"), QStringLiteral("LOCAL1-0001")}};
    net.node().rewards().setReferral(code, nodes(0));
    signIn();
    ClaimRewardView pane(controller());
    pane.resize(420, 480);
    pane.show();
    pane.tabs()->setCurrentIndex(1);
    ASSERT_TRUE(spinUntil([&] { return pane.referRows().rowCount() == kNodes && !pane.referItems().isEmpty(); }));
    EXPECT_LT(pane.referItems().size(), 20);
    EXPECT_EQ(pane.referRows().rowAt(0).nodeId, QStringLiteral("3000"));
    EXPECT_EQ(pane.referRows().rowAt(0).position, QStringLiteral("Sr. No. 1"));
    EXPECT_TRUE(pane.referRows().rowAt(0).claimEnabled);
    EXPECT_FALSE(pane.referRows().rowAt(kNodes - 1).claimEnabled) << "bought 9.2 days ago";
    app_test::saveRender(pane, QStringLiteral("node_refer_report_long"));

    QStringList changes;
    QObject watcher;
    const ClaimRewardView::ReferModel *rows = &pane.referRows();
    QObject::connect(rows, &QAbstractItemModel::modelReset, &watcher, [&] { changes << QStringLiteral("reset"); });
    QObject::connect(rows, &QAbstractItemModel::layoutChanged, &watcher, [&] { changes << QStringLiteral("layout"); });
    QObject::connect(rows, &QAbstractItemModel::rowsInserted, &watcher, [&] { changes << QStringLiteral("insert"); });
    QObject::connect(rows, &QAbstractItemModel::rowsRemoved, &watcher, [&] { changes << QStringLiteral("remove"); });
    QObject::connect(rows, &QAbstractItemModel::dataChanged, &watcher,
                     [&](const QModelIndex &a) { changes << QStringLiteral("change %1").arg(a.row()); });
    QWidget *top = pane.referItems().first();
    // What each node wallet's values in a balance run do: redraw the screen.
    for (int i = 0; i < 5; ++i)
        emit controller()->updated();
    flush();
    EXPECT_EQ(changes, QStringList());

    // The second oldest purchase claimed meanwhile: its row only.
    int second = 1;
    while (second * 7919LL % kNodes != 1)
        ++second;
    net.node().rewards().setReferral(code, nodes(second));
    run(rewards()->getAllReferList(true));
    ASSERT_TRUE(spinUntil([&] { return !changes.isEmpty(); }));
    flush();
    EXPECT_EQ(changes, QStringList{QStringLiteral("change 1")});
    EXPECT_TRUE(pane.referRows().rowAt(1).claimed);
    EXPECT_EQ(pane.referItems().first(), top);
    EXPECT_EQ(pane.referItems().at(1)->findChild<QPushButton *>(QStringLiteral("referClaim"))->text(),
              QStringLiteral("Claimed"));

    // A day later the newest purchases may be claimed too.
    changes.clear();
    rewards()->setClock([] { return QDateTime::currentDateTime().addDays(1); });
    rewards()->recheckReferClaims();
    ASSERT_TRUE(spinUntil([&] { return pane.referRows().rowAt(kNodes - 1).claimEnabled; }));
    EXPECT_FALSE(changes.contains(QStringLiteral("reset")));
    EXPECT_EQ(pane.referItems().first(), top);
}

// With the flag stored false nothing is asked; an unreadable node contract
// still ends the loading.
TEST_F(NodeRewardsTest, OwnCodeLoadAsksOnlyWhileNotActivatedAndEndsOnAFailedRead)
{
    signIn();
    const auto asked = net.node().requests(QStringLiteral("refer/getRefer")).size();
    storage().write(QStringLiteral("REFER_ACTIVATED"), false);
    storage().write(QStringLiteral("OWN_REFER_CODE"), QStringLiteral("STORED-0001"));
    run(rewards()->getReferCode());
    EXPECT_EQ(net.node().requests(QStringLiteral("refer/getRefer")).size(), asked);
    EXPECT_EQ(rewards()->ownReferCode(), QStringLiteral("STORED-0001"));
    EXPECT_FALSE(rewards()->showActivateReferCode());

    storage().write(QStringLiteral("REFER_ACTIVATED"), true);
    const QString contract = InstallSettings::instance().nodeContractAddress();
    InstallSettings::instance().setValue(QStringLiteral("nodeContractAddress"), QStringLiteral("not an address"));
    run(rewards()->getReferCode());
    InstallSettings::instance().setValue(QStringLiteral("nodeContractAddress"), contract);
    EXPECT_EQ(net.node().requests(QStringLiteral("refer/getRefer")).size(), asked + 1);
    EXPECT_FALSE(rewards()->referCodeLoading());
    EXPECT_TRUE(rewards()->showActivateReferCode());
}

// The referral question of the buy flow, then the activation check: an
// inactive wallet gets "Activate Account", whose success goes on by itself.
TEST_F(NodeRewardsTest, ReferralQuestionThenActivationGoesOn)
{
    signIn();
    selectWallet(QStringLiteral("1"), QStringLiteral("1"));
    int wentOn = 0;
    rewards()->referralDialog([&] { ++wentOn; });
    auto *question = topContent<ReferralDialog>();
    ASSERT_NE(question, nullptr);
    type(question->codeField(), QStringLiteral(" LOCAL1-0001 "));
    ASSERT_TRUE(question->submit()->isEnabled());
    click(question->submit());
    ASSERT_TRUE(spinUntil([&] { return !question->error()->text().isEmpty(); }));
    EXPECT_EQ(question->error()->text(), QStringLiteral("You cannot use your own refer code"));
    EXPECT_EQ(lastBody(QStringLiteral("refer/setRefer")).value(QStringLiteral("referCode")).toString(),
              QStringLiteral(" LOCAL1-0001 "))
        << "sent as typed";
    retype(question->codeField(), QStringLiteral("FRIEND-0042"));
    net.node().rewards().setActivated(QStringLiteral("1"), false);
    net.node().rewards().setNotActivatedAsText(true);
    click(question->submit());
    ASSERT_TRUE(spinUntil([&] { return topContent<ActivateWalletDialog>() != nullptr; }));
    EXPECT_EQ(net.node().rewards().referralCode(), QStringLiteral("FRIEND-0042"));
    EXPECT_EQ(wentOn, 0);

    auto *activate = topContent<ActivateWalletDialog>();
    type(activate->passwordField(), QStringLiteral("short"));
    EXPECT_EQ(activate->error()->text(), QStringLiteral("Please enter valid password"));
    retype(activate->passwordField(), QStringLiteral(" ") + LocalNodeRewards::passwordOf(QStringLiteral("2")) + " ");
    ASSERT_TRUE(activate->activate()->isEnabled());
    click(activate->activate());
    ASSERT_TRUE(spinUntil([&] { return !activate->error()->text().isEmpty(); }));
    EXPECT_EQ(activate->error()->text(), QStringLiteral("Invalid wallet password"));
    retype(activate->passwordField(), LocalNodeRewards::passwordOf(QStringLiteral("1")));
    // The field starts under the title, as wide as the button below it.
    const auto leftOf = [activate](const QWidget *w) { return w->mapTo(activate, QPoint(0, 0)).x(); };
    const auto *title = activate->findChild<QLabel *>(QStringLiteral("dialogTitle"));
    EXPECT_EQ(leftOf(activate->passwordField()), leftOf(title));
    EXPECT_EQ(leftOf(activate->activate()), leftOf(title));
    app_test::saveRender(*window, QStringLiteral("node_activate_wallet"));
    click(activate->activate());
    ASSERT_TRUE(spinUntil([&] { return wentOn == 1; }));
    EXPECT_EQ(topContent<ActivateWalletDialog>(), nullptr);
    net.node().rewards().setNotActivatedAsText(false);

    // "Without Referral" goes to the check at once; an active wallet goes on.
    rewards()->referralDialog([&] { ++wentOn; });
    ASSERT_NE(topContent<ReferralDialog>(), nullptr);
    app_test::saveRender(*window, QStringLiteral("node_referral_question"));
    click(topContent<ReferralDialog>()->without());
    ASSERT_TRUE(spinUntil([&] { return wentOn == 2; }));
}

// A claim from the node wallet's pane is followed by the stand-in as the
// service follows it: the rewards paid to the node wallet in node tokens and
// none left, so after the reload the pane offers no claim.
TEST_F(NodeRewardsTest, AClaimPaysTheNodeWalletAndLeavesNothingToClaim)
{
    signIn();
    node_panes::NodeWalletView *pane = qobject_cast<NodeView *>(nav().currentPage())->walletPane();
    ASSERT_TRUE(spinUntil([&] { return pane->claimButton()->isVisible() && pane->claimButton()->isEnabled(); }));
    EXPECT_EQ(pane->claimValue()->value()->text(), QStringLiteral("12.5"));
    const QString nodeWallet = LocalNode::walletAddress(1);
    const BigInt held = net.tokenBalance(QStringLiteral("BRVN"), nodeWallet);
    click(pane->claimButton());
    auto *dialog = topContent<ClaimRewardDialog>();
    ASSERT_NE(dialog, nullptr);
    type(dialog->passwordField(), LocalNodeRewards::passwordOf(QStringLiteral("1")));
    click(dialog->claim());
    ASSERT_TRUE(spinUntil([&] { return topContent<ui::TrxCompleteView>() != nullptr; }));
    ASSERT_TRUE(spinUntil([&] { return !pane->claimButton()->isEnabled(); }));
    EXPECT_EQ(pane->claimValue()->value()->text(), QStringLiteral("0.0"));
    EXPECT_EQ(net.tokenBalance(QStringLiteral("BRVN"), nodeWallet), held + eth::parseEther(QStringLiteral("12.5")));
    const QJsonObject paid = net.node().rewards().payments(QStringLiteral("1")).first().toObject();
    EXPECT_EQ(paid.value(QStringLiteral("claimReward")).toString(), QStringLiteral("12.5"));
    EXPECT_EQ(net.chain().receipt(paid.value(QStringLiteral("trxHash")).toString()).value("status").toString(),
              QStringLiteral("0x1"));
}

// A claim the service answered waits in words for its receipt, a wait that
// can be left; the claim stays followed. Left with the node screen, it goes
// on: the claim dialog of the screen opened again offers no Claim and says
// why, and once mined, with no screen waiting for it, a toast names it.
TEST_F(NodeRewardsTest, AClaimsWaitCanBeLeftAndItsEndIsToldWhenNoScreenWaits)
{
    signIn();
    node_panes::NodeWalletView *pane = qobject_cast<NodeView *>(nav().currentPage())->walletPane();
    ASSERT_TRUE(spinUntil([&] { return pane->claimButton()->isVisible() && pane->claimButton()->isEnabled(); }));
    net.chain().minerStop(); // the service's payment waits to be mined
    click(pane->claimButton());
    auto *dialog = topContent<ClaimRewardDialog>();
    ASSERT_NE(dialog, nullptr);
    type(dialog->passwordField(), LocalNodeRewards::passwordOf(QStringLiteral("1")));
    click(dialog->claim());
    const QString what = QStringLiteral("reward claim");
    QString hash;
    ASSERT_TRUE(spinUntil([&] {
        const QJsonArray paid = net.node().rewards().payments(QStringLiteral("1"));
        hash = paid.isEmpty() ? QString() : paid.first().toObject().value(QStringLiteral("trxHash")).toString();
        auto *wait = topContent<ui::NoticeLoadingDialog>();
        return isTransactionHash(hash) && wait && wait->notice()->text() == flows::WriteWait::sentNote(what, hash);
    }));
    EXPECT_EQ(topContent<ui::NoticeLoadingDialog>()->hint()->text(), flows::WriteWait::leaveHint(what));
    QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([this] { return window->overlay()->top() == nullptr; })) << "the claim's dialog closed too";
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/node"));

    nav().clearAndPush(QStringLiteral("/setting"));
    ASSERT_TRUE(spinUntil([this] { return controller() == nullptr; })) << "the screen's controller is gone";
    nav().push(QStringLiteral("/node"));
    ASSERT_TRUE(spinUntil([this] { return controller() && !controller()->nodeWallets().isEmpty(); }));
    rewards()->claimRewardDialog();
    dialog = topContent<ClaimRewardDialog>();
    ASSERT_NE(dialog, nullptr);
    type(dialog->passwordField(), LocalNodeRewards::passwordOf(QStringLiteral("1")));
    const std::optional<flows::HeldWrite> held = controller()->heldWrites()->heldBy(node_writes::kClaimKind,
                                                                                    LocalNode::walletAddress(1).toLower());
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->hash, hash.toLower());
    EXPECT_TRUE(dialog->heldNotice()->isVisible());
    EXPECT_TRUE(dialog->heldNotice()->text().startsWith(flows::heldNote(*held)))
        << dialog->heldNotice()->text().toStdString();
    EXPECT_FALSE(dialog->claim()->isEnabled());
    app_test::saveRender(*window, QStringLiteral("node_claim_held_on_return"));
    click(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")));
    ASSERT_TRUE(spinUntil([this] { return topContent<ClaimRewardDialog>() == nullptr; }));

    app_test::ToastLog toasts;
    net.chain().minerStart();
    const QString told = flows::writeEndText(held->label, hash, eth::SentEnd::Success);
    ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(told); })) << toasts.joined().toStdString();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Reward claim ") + hash.left(8)));
    EXPECT_EQ(net.chain().receipt(hash).value("status").toString(), QStringLiteral("0x1"));
}
