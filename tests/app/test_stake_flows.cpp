// The stake tab's writes on the local network profile, each through its
// dialogs and the PIN: a programme stake (approval only when short), claims
// after the chain's clock moved, a native stake and its cancel.
#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>

#include "StakeFixture.h"
#include "core/common/Async.h"
#include "core/eth/Hex.h"
#include "core/eth/Units.h"
#include "ui/pin/PinSheets.h"
#include "ui/toast/BrevaneToast.h"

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
    bool dialogOnTop(const QString &title, int timeoutMs = 20000)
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
        ASSERT_TRUE(spinUntil([this] { return inTopLayer<QPushButton>("confirmButton") != nullptr; }, 20000));
        clickInTopLayer("confirmButton");
        answerPin();
    }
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
    confirmProgrammeForm("50", 1);
    async::startDetached(c->checkApproval(), "stake");
    stakeThroughTheDeposit();
    ASSERT_TRUE(dialogOnTop(StakeController::kStakePlaced));
    EXPECT_EQ(tokenBalance(brvn, w.row.walletAddress), send_test::units("350"));
    ASSERT_TRUE(spinUntil([c] { return c->programStakes().size() == 2; }));
    EXPECT_EQ(c->programStakes()[1].index, 1);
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

    async::startDetached(c->monthlyClaimDialog(0), "claim");
    ASSERT_TRUE(dialogOnTop("Claim Stake Reward"));
    clickInTopLayer("rightButton");
    answerPin();
    ASSERT_TRUE(dialogOnTop(StakeController::kClaimed));
    pressEsc();
    EXPECT_EQ(tokenBalance(brvn, w.row.walletAddress), send_test::units("362.5")); // 500 - 140 + 2.5

    // The 30-day stake has ended: its full claim returns it with its month.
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
    run(db->updateBalance(rows("SELECT id FROM chain WHERE chainId = '9898'").value(0).value(0), QString::number(w.row.id),
                          "100", "9898", false));
    openConvert(w.row);
    StakeController *c = stake();
    c->setStakeContext(window.get());
    ASSERT_TRUE(spinUntil([c] { return c->coinBalance() == QString("100"); }));

    async::startDetached(c->onStakeConfirmationBS(), "native");
    stakeThroughTheDeposit();
    ASSERT_TRUE(dialogOnTop(StakeController::kStakePlaced));
    ASSERT_EQ(c->nativeStakes().size(), 1);
    const qint64 id = c->nativeStakes()[0].id;
    pressEsc(); // the back key does not close it
    EXPECT_EQ(topDialogTitle(), StakeController::kStakePlaced);
    click(inTopLayer<QAbstractButton>("closeButton"));
    ASSERT_TRUE(spinUntil([this] { return topDialogTitle().isEmpty(); }));

    const BigInt before = net.chain().balance(w.row.walletAddress);
    async::startDetached(c->withdrawStake(id), "cancel");
    ASSERT_TRUE(dialogOnTop("Cancel Stake"));
    clickInTopLayer("rightButton");
    answerPin();
    ASSERT_TRUE(dialogOnTop(StakeController::kCancelled));
    EXPECT_TRUE(c->nativeStakes().isEmpty());
    EXPECT_GT(net.chain().balance(w.row.walletAddress), before + send_test::units("14.9"));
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
    ASSERT_TRUE(spinUntil([] { return BrevaneToast::current() != nullptr; }, 20000));
    flush();
    EXPECT_EQ(inTopLayer<QPushButton>("confirmButton"), nullptr); // no deposit dialog
    EXPECT_EQ(tokenBalance(brvn, w.row.walletAddress), send_test::units("50"));
    EXPECT_EQ(c->amountText(), "50");
}
