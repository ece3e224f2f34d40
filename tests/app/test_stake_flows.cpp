// The stake tab's writes on the local network profile, each through its
// dialogs and the PIN: a programme stake (approval only when short), claims
// after the chain's clock moved, a native stake and its cancel; the stake
// confirmations' balance check; receipts that say failed, a node that
// answers another hash and one that loses the answer to a broadcast, through
// a node in front of the chain.
#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>

#include <functional>

#include "StakeFixture.h"
#include "StakeNodeProxy.h"
#include "ToastLog.h"
#include "app/flows/ReadWait.h"
#include "app/modules/convert/stake/StakeItem.h"
#include "core/common/Async.h"
#include "core/eth/Hex.h"
#include "core/eth/Units.h"
#include "support/LogCapture.h"
#include "support/LossyNode.h"
#include "support/RateLimitedNode.h"
#include "ui/dialogs/BalanceCheckSheet.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/pin/PinSheets.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"

using app_test::flush;
using app_test::spinUntil;
using stake_test::StakeTest;

namespace {

constexpr qint64 kDay = 86400;

class StakeFlowTest : public StakeTest
{
protected:
    void answerPin()
    {
        ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        for (QChar digit : send_test::kPin)
            pinSheet()->typeDigit(QString(digit));
        flush();
    }
    // Waits for a dialog titled `title` on top.
    bool dialogOnTop(const QString &title, int timeoutMs = testing_support::kHangGuardMs)
    {
        return spinUntil([&] { return topDialogTitle() == title; }, timeoutMs);
    }
    void confirmProgrammeForm(const QString &amount, int plan)
    {
        StakeController *c = stake();
        c->onChangeStake(1);
        c->onPlanChange(plan);
        c->onAmountChange(amount);
        c->fireStakeCheckNow();
        ASSERT_TRUE(spinUntil([c] { return !c->isCheckingStake(); }));
        ASSERT_TRUE(c->canStake());
    }
    void stakeThroughTheDeposit()
    {
        ASSERT_TRUE(spinUntil([this] { return inTopLayer<QPushButton>("confirmButton") != nullptr; }));
        clickInTopLayer("confirmButton");
        answerPin();
    }
    ui::BalanceCheckSheet *sheet() const { return inTopLayer<ui::BalanceCheckSheet>("stakeConfirmation"); }
    // Waits for the stake confirmation.
    ui::BalanceCheckSheet *openedSheet()
    {
        EXPECT_TRUE(spinUntil([this] { return sheet() != nullptr; }));
        flush();
        return sheet();
    }
    QString toast() const { return BrevaneToast::current() ? BrevaneToast::current()->message() : QString(); }
    // Waits for a toast shown after `before` that reads `text`, with the
    // flow that showed it over (no overlay left).
    bool toastAfter(ui::ToastWidget *before, const QString &text)
    {
        QPointer<ui::ToastWidget> old(before);
        return spinUntil([&] {
            ui::ToastWidget *now = BrevaneToast::current();
            return now && (old.isNull() || now != old.data()) && now->message() == text && !window->overlay()->top();
        });
    }
    void setCoins(const QString &address, const BigInt &units)
    {
        net.chain().rpc("evm_setAccountBalance", {address, eth::toQuantity(units)});
    }
    // The stake tab in front, showing the native product's or the
    // programme's form and list (see pickProduct).
    void showStakeTab(bool native, std::function<void()> beforeClick = {})
    {
        nav().currentPage()->findChild<QTabBar *>("convertTabs")->setCurrentIndex(2);
        flush();
        pickProduct(native, std::move(beforeClick));
    }
    // Convert opened for `w` on the stake tab's native product once the tab
    // read `coins` BRV from the wallet's balance row; its controller (null
    // when the balance never showed).
    StakeController *nativeTabWith(const send_test::TestWallet &w, const QString &coins)
    {
        run(db->updateBalance(rows("SELECT id FROM chain WHERE chainId = '9898'").value(0).value(0),
                              QString::number(w.row.id), coins, "9898", false));
        openConvert(w.row);
        StakeController *c = stake();
        c->setStakeContext(window.get());
        if (!spinUntil([c, coins] { return c->coinBalance() == coins; }))
            return nullptr;
        showStakeTab(true);
        return c;
    }
    // Clicks `button` in the tab's widget named `owner` (a list row; the
    // whole screen when empty) once it is listed, shown and enabled.
    void clickOnTab(const QString &owner, const char *button)
    {
        QPushButton *b = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            QWidget *page = nav().currentPage();
            QWidget *row = owner.isEmpty() ? page : page->findChild<QWidget *>(owner);
            b = row ? row->findChild<QPushButton *>(button) : nullptr;
            return b && b->isEnabled() && b->isVisible();
        })) << owner.toStdString()
            << " / " << button;
        click(b);
    }
    // The stake chain's row points at `url` (before the tab opens).
    void useNode(const QString &url) { reachOwnChainThrough(url); }
};

} // namespace

TEST_F(StakeFlowTest, AProgrammeStakeApprovesOnlyWhenShortThenDeposits)
{
    const send_test::TestWallet w = fundedWallet("Planner", "500");
    openConvert(w.row);
    StakeController *c = stake();
    c->setStakeContext(window.get());
    const QString brvn = net.token("BRVN").address;

    confirmProgrammeForm("100", 0);
    async::startDetached(c->checkApproval(), "stake");
    ASSERT_TRUE(dialogOnTop("Approve for Stake"));
    clickInTopLayer("rightButton");
    answerPin();
    // After the approval's receipt the deposit dialog opens by itself.
    stakeThroughTheDeposit();
    ASSERT_TRUE(dialogOnTop(StakeController::kStakePlaced));
    EXPECT_EQ(c->amountText(), "");
    EXPECT_EQ(tokenBalance(brvn, w.row.walletAddress), send_test::units("400"));
    ASSERT_TRUE(spinUntil([c] { return c->programStakes().size() == 1; }));
    pressEsc();

    // Enough allowance now: straight to the deposit.
    const Big lockedBefore = run(programme().getLockedAmount());
    confirmProgrammeForm("50", 1);
    async::startDetached(c->checkApproval(), "stake");
    stakeThroughTheDeposit();
    ASSERT_TRUE(dialogOnTop(StakeController::kStakePlaced));
    EXPECT_EQ(tokenBalance(brvn, w.row.walletAddress), send_test::units("350"));
    ASSERT_TRUE(spinUntil([c] { return c->programStakes().size() == 2; }));
    EXPECT_EQ(c->programStakes()[1].index, 1);
    // The card's locked total follows the second stake at once.
    const QString locked = run(programme().getLockedAmount()).toStringAsFixed(18);
    EXPECT_EQ(Big(locked).sub(lockedBefore).toString(), "50");
    EXPECT_TRUE(spinUntil([c, locked] { return c->tokenLockedAmount() == locked; }))
        << c->tokenLockedAmount().value_or("none").toStdString() << " / " << locked.toStdString();
}

TEST_F(StakeFlowTest, ClaimsNameTheStakesOwnIndexAfterTheClockMoved)
{
    const send_test::TestWallet w = fundedWallet("Claimer", "500");
    stakeOnChain(w, "100", 1); // 90 days
    stakeOnChain(w, "40", 0);  // 30 days
    const QString snapshot = net.chain().snapshot();
    net.chain().increaseTime(31 * kDay);
    openConvert(w.row);
    StakeController *c = stake();
    c->setStakeContext(window.get());
    const QString brvn = net.token("BRVN").address;
    ASSERT_EQ(c->programStakes().size(), 2);
    showStakeTab(false);

    // The 90-day stake's button claims its month.
    clickOnTab("programStake0", "claimButton");
    ASSERT_TRUE(dialogOnTop("Claim Stake Reward"));
    clickInTopLayer("rightButton");
    answerPin();
    ASSERT_TRUE(dialogOnTop(StakeController::kClaimed));
    pressEsc();
    EXPECT_EQ(tokenBalance(brvn, w.row.walletAddress), send_test::units("362.5")); // 500 - 140 + 2.5

    // The 30-day stake has ended on the chain's clock: its full claim returns it
    // with its month. (The tab's button goes by this machine's clock, on
    // which it still runs, so the claim is asked for directly.)
    async::startDetached(c->totallyClaimDialog(1), "claim");
    ASSERT_TRUE(dialogOnTop("Claim Stake Reward"));
    clickInTopLayer("rightButton");
    answerPin();
    ASSERT_TRUE(dialogOnTop(StakeController::kClaimed));
    EXPECT_EQ(tokenBalance(brvn, w.row.walletAddress), send_test::units("403.1"));
    ASSERT_TRUE(spinUntil([c] { return c->programStakes().size() == 2 && c->programStakes()[1].isClose; }));
    pressEsc();

    // The 90-day stake is still running: its full claim is refused at the estimate.
    async::startDetached(c->totallyClaimDialog(0), "claim");
    flush();
    ASSERT_TRUE(spinUntil([this] { return topDialogTitle().isEmpty(); }));
    net.chain().revert(snapshot);
    // The clock goes back with the snapshot, so later tests see today's time.
    net.chain().mine();
    const QJsonObject block = net.chain().rpc("eth_getBlockByNumber", {"latest", false}).toObject();
    EXPECT_LT(qint64(eth::fromQuantity(block.value("timestamp").toString())), QDateTime::currentSecsSinceEpoch() + kDay);
}

TEST_F(StakeFlowTest, ANativeStakeAndItsCancel)
{
    const send_test::TestWallet w = fundedWallet("Native", "0");
    StakeController *c = nativeTabWith(w, "100");
    ASSERT_NE(c, nullptr);

    clickOnTab({}, "nativeStakeButton");
    stakeThroughTheDeposit();
    ASSERT_TRUE(dialogOnTop(StakeController::kStakePlaced));
    ASSERT_EQ(c->nativeStakes().size(), 1);
    const qint64 id = c->nativeStakes()[0].id;
    pressEsc(); // the back key does not close it
    EXPECT_EQ(topDialogTitle(), StakeController::kStakePlaced);
    click(inTopLayer<QAbstractButton>("closeButton"));
    ASSERT_TRUE(spinUntil([this] { return topDialogTitle().isEmpty(); }));

    const BigInt before = net.chain().balance(w.row.walletAddress);
    clickOnTab(QStringLiteral("nativeStake%1").arg(id), "cancelStakeButton");
    ASSERT_TRUE(dialogOnTop("Cancel Stake"));
    clickInTopLayer("rightButton");
    answerPin();
    ASSERT_TRUE(dialogOnTop(StakeController::kCancelled));
    EXPECT_TRUE(c->nativeStakes().isEmpty());
    EXPECT_GT(net.chain().balance(w.row.walletAddress), before + send_test::units("14.9"));
}

// A native stake waits in words and its wait can be left: meanwhile "Stake
// Now" is off with the stake's notice under the form, and the cancel of an
// earlier stake starts nothing and says why; once it is mined its outcome
// shows and the form is free again.
TEST_F(StakeFlowTest, AStakesWaitCanBeLeftAndHoldsTheFormUntilItIsMined)
{
    const send_test::TestWallet w = fundedWallet("Leaver", "0");
    const qint64 earlier = nativeStakeOnChain(w);
    StakeController *c = nativeTabWith(w, "80");
    ASSERT_NE(c, nullptr);

    net.chain().minerStop();
    clickOnTab({}, "nativeStakeButton");
    stakeThroughTheDeposit();
    ASSERT_TRUE(spinUntil([&] { return waitNotice().startsWith(QStringLiteral("The stake 0x")); }))
        << waitNotice().toStdString();
    EXPECT_TRUE(waitNotice().endsWith(QStringLiteral("was sent: waiting until it is mined.")));
    pressEsc();
    ASSERT_TRUE(spinUntil([this] { return topContent<ui::NoticeLoadingDialog>() == nullptr; }));
    flush();
    QWidget *page = nav().currentPage();
    EXPECT_FALSE(page->findChild<QPushButton *>("nativeStakeButton")->isEnabled());
    auto *held = page->findChild<QLabel *>("stakeHeldNotice");
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->isVisible());
    EXPECT_TRUE(held->text().startsWith(QStringLiteral("Stake 0x"))) << held->text().toStdString();
    EXPECT_FALSE(c->canWrite());

    clickOnTab(QStringLiteral("nativeStake%1").arg(earlier), "cancelStakeButton");
    flush();
    EXPECT_EQ(topDialogTitle(), "") << "no cancel starts";
    ASSERT_NE(BrevaneToast::current(), nullptr);
    EXPECT_EQ(BrevaneToast::current()->message(), c->heldNotice());

    net.chain().minerStart();
    ASSERT_TRUE(dialogOnTop(StakeController::kStakePlaced));
    EXPECT_TRUE(c->canWrite());
    EXPECT_FALSE(held->isVisible());
    EXPECT_TRUE(page->findChild<QPushButton *>("nativeStakeButton")->isEnabled());
}

TEST_F(StakeFlowTest, AFailedApprovalStopsBeforeTheDeposit)
{
    // BRVN but no coin for gas: the approval cannot be sent.
    const send_test::TestWallet w = addWallet("Dry");
    const QString brvn = net.token("BRVN").address;
    fundToken(brvn, w.row.walletAddress, send_test::units("50"), testing_support::LocalNetwork::kDeployerIndex);
    run(db->updateBalance(brvnRowId, QString::number(w.row.id), "50", "9898", true));
    openConvert(w.row);
    StakeController *c = stake();
    c->setStakeContext(window.get());

    confirmProgrammeForm("50", 0);
    async::startDetached(c->checkApproval(), "stake");
    ASSERT_TRUE(dialogOnTop("Approve for Stake"));
    clickInTopLayer("rightButton");
    answerPin();
    ASSERT_TRUE(spinUntil([] { return BrevaneToast::current() != nullptr; }));
    flush();
    EXPECT_EQ(inTopLayer<QPushButton>("confirmButton"), nullptr); // no deposit dialog
    EXPECT_EQ(tokenBalance(brvn, w.row.walletAddress), send_test::units("50"));
    EXPECT_EQ(c->amountText(), "50");
}

TEST_F(StakeFlowTest, TheConfirmationsShowWhetherTheCoinBalanceCoversTheStake)
{
    const send_test::TestWallet w = fundedWallet("Coverer", "500");
    stakeOnChain(w, "10", 0); // the allowance is given: the programme goes straight to its sheet
    openConvert(w.row);
    StakeController *c = stake();
    c->setStakeContext(window.get());
    const QString address = w.row.walletAddress;
    const BigInt stakeUnits = send_test::units("15");

    // The fee of each product, as the sheet estimates it.
    setCoins(address, send_test::units("1000"));
    const BigInt nativeFee = eth::parseEther(run(native().stakeFee(address)).toStringAsFixed(18));
    const BigInt programmeFee = eth::parseEther(run(programme().stakeFee("100", 0, address)).toStringAsFixed(18));
    ASSERT_GT(nativeFee, 0);
    ASSERT_GT(programmeFee, 0);

    struct Case
    {
        const char *name;
        bool native;
        BigInt coins;
        bool covered;
    };
    const Case cases[] = {
        {"stake_confirm_native_covered", true, stakeUnits + nativeFee, true},
        {"native_short_by_one_unit", true, stakeUnits + nativeFee - 1, false},
        {"stake_confirm_native_short", true, stakeUnits, false}, // the amount, not the fee
        {"stake_confirm_programme_covered", false, programmeFee, true},
        {"programme_short_by_one_unit", false, programmeFee - 1, false},
        {"stake_confirm_programme_short", false, 0, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        setCoins(address, k.coins);
        if (k.native) {
            async::startDetached(c->onStakeConfirmationBS(), "native");
        } else {
            confirmProgrammeForm("100", 0);
            async::startDetached(c->checkApproval(), "stake");
        }
        ui::BalanceCheckSheet *s = openedSheet();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->headline()->text(), k.native ? "15.00" : "100");
        EXPECT_EQ(s->rowAmounts().size(), k.native ? 3 : 2) << "Amount, Fee and, for the coin, Total";
        const auto drawn = [s](int row) {
            const AmountDisplay shown = s->rowAmounts().at(row)->display();
            return eth::parseEther(shown.compressed
                                       ? shown.integerWithPoint + QString(shown.zeroCount, QLatin1Char('0')) + shown.digits
                                       : shown.text);
        };
        // The fee and the total as drawn never read below what is paid, and
        // are rounded the one way: the total reads as the amount and the fee.
        EXPECT_GE(drawn(1), k.native ? nativeFee : programmeFee);
        if (k.native) {
            EXPECT_GE(drawn(2), stakeUnits + nativeFee);
            EXPECT_EQ(drawn(2), stakeUnits + drawn(1));
        }
        EXPECT_EQ(s->confirmButton()->text(), "Stake Now");
        EXPECT_EQ(s->confirmButton()->isEnabled(), k.covered);
        EXPECT_EQ(s->warning() != nullptr, k.covered == false);
        if (s->warning())
            EXPECT_EQ(s->warning()->findChild<QLabel *>("warningText")->text(),
                      k.native ? "You don't have sufficient BRV for stake BRV"
                               : "You don't have sufficient BRV for network fee");
        if (QString(k.name).startsWith("stake_confirm"))
            app_test::saveRender(*window, k.name);
        // A disabled button sends nothing; the back key closes the sheet.
        click(s->confirmButton());
        flush();
        if (!k.covered)
            EXPECT_EQ(pinSheet(), nullptr);
        else
            ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        while (pinSheet() || sheet()) {
            pressEsc();
            flush();
        }
    }
    EXPECT_TRUE(c->nativeStakes().isEmpty());
    EXPECT_EQ(c->programStakes().size(), 1);
}

TEST_F(StakeFlowTest, ANativeStakeStopsWhenTheContractsAmountChangedAfterItsConfirmation)
{
    const send_test::TestWallet w = fundedWallet("Changed", "0");
    openConvert(w.row);
    StakeController *c = stake();
    c->setStakeContext(window.get());
    async::startDetached(c->onStakeConfirmationBS(), "native");
    ui::BalanceCheckSheet *s = openedSheet();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->confirmButton()->isEnabled());
    net.staking().setStakeAmount(send_test::units("20"));
    const BigInt before = net.chain().balance(w.row.walletAddress);
    ui::ToastWidget *shown = BrevaneToast::current();
    click(s->confirmButton());
    answerPin();
    const bool refused = toastAfter(shown, "The stake amount is now 20, not the 15 you confirmed; nothing was sent.");
    net.staking().setStakeAmount(send_test::units("15"));
    ASSERT_TRUE(refused) << toast().toStdString();
    EXPECT_EQ(net.chain().balance(w.row.walletAddress), before);
    EXPECT_TRUE(c->nativeStakes().isEmpty());
}

TEST_F(StakeFlowTest, AReceiptThatSaysFailedShowsEachWritesText)
{
    const send_test::TestWallet w = fundedWallet("Failing", "500");
    stake_test::StakeNodeProxy node(net.chain().rpcUrl());
    useNode(node.url());
    openConvert(w.row);
    StakeController *c = stake();
    c->setStakeContext(window.get());
    node.setMode(stake_test::StakeNodeProxy::Mode::FailReceipts);

    // The approval: no deposit sheet follows.
    confirmProgrammeForm("100", 0);
    ui::ToastWidget *before = BrevaneToast::current();
    async::startDetached(c->checkApproval(), "stake");
    ASSERT_TRUE(dialogOnTop("Approve for Stake"));
    clickInTopLayer("rightButton");
    answerPin();
    EXPECT_TRUE(toastAfter(before, "Failed to Approval")) << toast().toStdString();
    flush();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(c->amountText(), "100");

    // The programme stake (the approval did go through on chain).
    before = BrevaneToast::current();
    async::startDetached(c->checkApproval(), "stake");
    stakeThroughTheDeposit();
    EXPECT_TRUE(toastAfter(before, "Failed to stake")) << toast().toStdString();
    // Its lists and figures are read again all the same: the chain holds the stake.
    ASSERT_TRUE(spinUntil([c] { return c->programStakes().size() == 1; }));

    // The native stake.
    before = BrevaneToast::current();
    async::startDetached(c->onStakeConfirmationBS(), "native");
    stakeThroughTheDeposit();
    EXPECT_TRUE(toastAfter(before, "Failed to stake")) << toast().toStdString();
    ASSERT_TRUE(spinUntil([c] { return c->nativeStakes().size() == 1; }));

    // Its cancel.
    before = BrevaneToast::current();
    async::startDetached(c->withdrawStake(c->nativeStakes()[0].id), "cancel");
    ASSERT_TRUE(dialogOnTop("Cancel Stake"));
    clickInTopLayer("rightButton");
    answerPin();
    EXPECT_TRUE(toastAfter(before, "Cancel stake failed")) << toast().toStdString();

    // A full claim of the 30-day stake once it ended.
    const QString snapshot = net.chain().snapshot();
    net.chain().increaseTime(31 * kDay);
    net.chain().mine();
    before = BrevaneToast::current();
    async::startDetached(c->totallyClaimDialog(0), "claim");
    ASSERT_TRUE(dialogOnTop("Claim Stake Reward"));
    clickInTopLayer("rightButton");
    answerPin();
    const bool claimFailed = toastAfter(before, "Claim Failed");
    net.chain().revert(snapshot);
    net.chain().mine();
    EXPECT_TRUE(claimFailed) << toast().toStdString();
    EXPECT_EQ(node.sent(), 5);
    EXPECT_TRUE(topDialogTitle().isEmpty()) << "no completion dialog";
}

// The reads before a stake's confirmation behind a node whose gate holds
// them (429, Retry-After: 60): each waits in words and can be left at once
// (no sheet, nothing signed, a late answer opens nothing), or ends within
// its bound with a toast that names the value not read: never a fee or an
// allowance of 0.
TEST_F(StakeFlowTest, AReadBeforeAStakeBehindARateLimitCanBeLeftAndIsNeverZero)
{
    using testing_support::RateLimitedNode;
    const auto forgetGates = qScopeGuard([] { eth::JsonRpcClient::forgetNodes(); }); // closed for a real minute
    const RateLimitedNode::Pick fee = RateLimitedNode::method(QStringLiteral("eth_estimateGas"));
    const RateLimitedNode::Pick allowance = RateLimitedNode::contractCall(QStringLiteral("0xdd62ed3e"));
    const send_test::TestWallet w = fundedWallet("Limited", "500");
    struct Case
    {
        const char *name;
        bool native;
        flows::ReadLabel label;
    };
    const Case cases[] = {
        {"native stake fee", true, flows::feeLabel()},
        {"programme allowance", false, flows::allowanceLabel(QStringLiteral("BRVN"))},
    };
    for (const Case &k : cases) {
        for (const bool leave : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (leave ? ", left" : ", not left"));
            // A node of its own each time: the 429 closes its gate for a minute.
            RateLimitedNode node(net.chain().rpcUrl(),
                                 [fee, allowance](const QJsonObject &call) { return fee(call) || allowance(call); });
            node.setLimited(false);
            useNode(node.url());
            openConvert(w.row);
            StakeController *c = stake();
            c->setStakeContext(window.get());
            if (!k.native)
                confirmProgrammeForm("100", 0);
            const int before = node.limitedCalls();
            node.setHeld(leave);
            node.setLimited(true);
            ui::ToastWidget *shown = BrevaneToast::current();
            async::startDetached(k.native ? c->onStakeConfirmationBS() : c->checkApproval(), "stake");
            if (leave) {
                ui::NoticeLoadingDialog *wait = nullptr;
                ASSERT_TRUE(spinUntil(
                    [&] { return (wait = topContent<ui::NoticeLoadingDialog>()) && node.limitedCalls() == before + 1; }));
                EXPECT_EQ(wait->notice()->text(), k.label.note);
                EXPECT_EQ(wait->hint()->text(), flows::ReadWait::leaveHint());
                QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
                flush();
                EXPECT_EQ(window->overlay()->top(), nullptr) << "left at once";
                EXPECT_EQ(node.answeredLimits(), before) << "left before the node answered";
                node.setHeld(false);
                ASSERT_TRUE(spinUntil([&] { return node.answeredLimits() == before + 1; }));
                flush();
                EXPECT_EQ(window->overlay()->top(), nullptr) << "the late answer opens nothing";
                EXPECT_EQ(BrevaneToast::current(), shown) << "nor tells anything";
            } else {
                const QString told = flows::ReadWait::failureText(
                    k.label.what, QStringLiteral("The node kept asking to wait (HTTP error 429 (Too Many Requests))"));
                EXPECT_TRUE(toastAfter(shown, told)) << toast().toStdString();
                EXPECT_EQ(node.limitedCalls(), before + 1) << "ended by its bound, not by the gate's tries";
            }
            EXPECT_EQ(sheet(), nullptr) << "no confirmation";
            EXPECT_TRUE(topDialogTitle().isEmpty()) << "no approval is asked for";
            EXPECT_EQ(pinSheet(), nullptr);
            EXPECT_TRUE(nav().back());
            flush();
        }
    }
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString(), "0x0")
        << "nothing signed";
}

TEST_F(StakeFlowTest, ARefusedEstimateAndANodeThatAnswersAnotherHash)
{
    const send_test::TestWallet w = fundedWallet("Foreign", "0");
    stake_test::StakeNodeProxy node(net.chain().rpcUrl());
    useNode(node.url());
    openConvert(w.row);
    StakeController *c = stake();
    c->setStakeContext(window.get());
    // A refused estimate: its text in the error toast and the log line, no sheet.
    node.setMode(stake_test::StakeNodeProxy::Mode::RefuseEstimates);
    testing_support::LogCapture log;
    ui::ToastWidget *before = BrevaneToast::current();
    async::startDetached(c->onStakeConfirmationBS(), "native");
    ASSERT_TRUE(toastAfter(before, flows::ReadWait::failureText(
                                       flows::feeLabel().what, "RPC error -32000: " + stake_test::StakeNodeProxy::kRefusal)))
        << toast().toStdString();
    EXPECT_TRUE(log.contains("Stake BRV GAS FEE ::: ")) << log.joined().toStdString();
    EXPECT_EQ(sheet(), nullptr);

    node.setMode(stake_test::StakeNodeProxy::Mode::ForeignHash);
    async::startDetached(c->onStakeConfirmationBS(), "native");
    stakeThroughTheDeposit();
    ASSERT_TRUE(spinUntil([this] {
        return toast().startsWith("The node answered the hash " + stake_test::StakeNodeProxy::kForeignHash);
    })) << toast().toStdString();
    // The transaction's own hash is polled: its receipt says it succeeded.
    ASSERT_TRUE(dialogOnTop(StakeController::kStakePlaced));
    EXPECT_EQ(c->nativeStakes().size(), 1);
}

// A token stake and a native stake whose broadcast the node takes and whose
// answer is then lost (a gateway's error, no answer, another hash): each is
// followed under its own hash, the screen says so, "Stake placed
// successfully" comes once its receipt is in, and a tap on its button
// meanwhile sends nothing. The first token stake approves first, lost and
// followed the same way.
// The figures reload that follows a write rebuilds the product cards; when
// it lands between finding a card and pressing it, the card found is gone
// and the press must go to its successor, not to whatever lies beneath.
TEST_F(StakeFlowTest, ACardRebuiltRightBeforeItsClickIsFoundAgain)
{
    const send_test::TestWallet w = fundedWallet("Picker", "500");
    openConvert(w.row);
    StakeController *c = stake();
    c->setStakeContext(window.get());
    for (const bool native : {false, true}) {
        SCOPED_TRACE(native ? "native" : "token");
        stakeOnChain(w, "10", 0); // the locked figure moves, so the reload rebuilds the cards
        bool rebuilt = false;
        showStakeTab(native, [&] {
            const QString card = native ? QStringLiteral("BRVStakeItem") : QStringLiteral("BRVNStakeItem");
            QPointer<StakeItem> found = app_test::shownChild<StakeItem>(nav().currentPage(), card);
            run(c->getDetails());
            rebuilt = found.isNull() || !found->isVisible();
        });
        EXPECT_TRUE(rebuilt);
        EXPECT_TRUE(productInFront(native));
    }
}

TEST_F(StakeFlowTest, ALostBroadcastAnswerIsFollowedNeitherFailedNorSentTwice)
{
    using testing_support::LossyNode;
    const send_test::TestWallet w = fundedWallet("Lossy", "500", "150"); // 15 BRV for each native stake
    LossyNode node(net.chain().rpcUrl());
    useNode(node.url());
    const testing_support::ShortRpcTimeout timeout;
    openConvert(w.row);
    StakeController *c = stake();
    c->setStakeContext(window.get());
    const QString brvn = net.token("BRVN").address;

    int stakes = 0;
    for (const LossyNode::Loss loss : testing_support::kEveryLoss) {
        for (const bool native : {false, true}) {
            SCOPED_TRACE(std::string(testing_support::lossName(loss)) + (native ? " / native" : " / token"));
            node.setLoss(loss);
            const bool minedFirst = testing_support::minedBeforeAnswer(loss);
            app_test::ToastLog toasts;
            showStakeTab(native);
            const char *button = native ? "nativeStakeButton" : "stakeButton";
            if (!native)
                confirmProgrammeForm("10", 0);
            clickOnTab({}, button);
            if (node.sent().isEmpty()) {
                ASSERT_TRUE(dialogOnTop("Approve for Stake"));
                clickInTopLayer("rightButton");
                answerPin();
                ASSERT_TRUE(spinUntil([this] { return sheet() != nullptr; })) << toasts.joined().toStdString();
                ASSERT_EQ(node.sent().size(), 1);
                EXPECT_TRUE(toasts.saysFollowed(node.sent().first())) << "the approval";
            }
            ASSERT_NE(openedSheet(), nullptr);
            const qsizetype sentBefore = node.sent().size();
            if (!minedFirst)
                net.chain().minerStop(); // the receipt waits until the test has tapped again
            clickInTopLayer("confirmButton");
            ASSERT_FALSE(answerLost(send_test::kPin, node, toasts).isEmpty()) << toasts.joined().toStdString();
            // Followed, not failed: the loading dialog stands and a tap starts nothing.
            EXPECT_FALSE(toasts.messages.contains("Failed to stake"));
            if (!minedFirst) {
                EXPECT_TRUE(loadingOnTop());
                clickCovered(app_test::shownChild<QPushButton>(nav().currentPage(), button));
                EXPECT_EQ(sheet(), nullptr);
                EXPECT_EQ(pinSheet(), nullptr);
            }

            net.chain().minerStart();
            ASSERT_TRUE(dialogOnTop(StakeController::kStakePlaced)) << toasts.joined().toStdString();
            EXPECT_EQ(node.sent().size(), sentBefore + 1);
            ++stakes;
            if (native) {
                click(inTopLayer<QAbstractButton>("closeButton"));
                EXPECT_TRUE(spinUntil([c, stakes] { return c->nativeStakes().size() == stakes / 2; }));
            } else {
                pressEsc();
                EXPECT_EQ(c->amountText(), "");
                EXPECT_TRUE(spinUntil([c, stakes] { return c->programStakes().size() == (stakes + 1) / 2; }));
            }
            ASSERT_TRUE(spinUntil([this] { return topDialogTitle().isEmpty(); }));
        }
    }
    // The approval and the stakes, one transaction each.
    const int losses = int(std::size(testing_support::kEveryLoss));
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString(),
              QStringLiteral("0x%1").arg(1 + 2 * losses, 0, 16));
    EXPECT_EQ(tokenBalance(brvn, w.row.walletAddress), send_test::units(QString::number(500 - 10 * losses)));
}
