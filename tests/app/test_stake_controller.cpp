// The stake tab's state on the local network profile: set-up, figures, own
// stakes with their pool rewards, the form's stake check and a wallet change.
#include <QJsonArray>
#include <QJsonObject>

#include "StakeFixture.h"
#include "StakeNodeProxy.h"
#include "core/abi/ContractAbi.h"
#include "core/common/Async.h"
#include "core/settings/InstallSettings.h"
#include "support/Contracts.h"
#include "support/TaskRunner.h"
#include "ui/dialogs/D.h"

using app_test::flush;
using app_test::spinUntil;
using stake_test::StakeTest;

namespace {

QJsonObject reward(const char *status, const char *amount)
{
    return QJsonObject{
        {"rewardStatus", status}, {"rewardAmt", amount}, {"rewardDate", "2025-03-03"}, {"rewardTrxHash", "undefined"}};
}

} // namespace

TEST_F(StakeTest, LoadsFiguresPlansAndTheWalletsStakesOfBothProducts)
{
    const send_test::TestWallet w = fundedWallet("Staker", "1000");
    stakeOnChain(w, "100", 1);
    stakeOnChain(w, "40", 0);
    const qint64 first = nativeStakeOnChain(w);
    const qint64 second = nativeStakeOnChain(w);
    net.staking().setRewards(first, QJsonObject{{"status", "TRUE"}, {"data", QJsonArray{reward("1", "2.5")}}});
    net.staking().setRewards(second, QJsonObject{{"status", true}, {"data", reward("1", "1")}}); // not a list

    openConvert(w.row);
    StakeController *c = stake();
    EXPECT_TRUE(c->isNativeSelected());
    EXPECT_EQ(c->plans().at(1), (PlanModel{90 * 86400, 250, 100, 500.0}));
    EXPECT_EQ(c->nativeStakeAmount()->toString(), "15");
    EXPECT_EQ(c->nativeAmountText(), "15.00");
    const qint64 count = run(native().getStakeCount());
    EXPECT_EQ(c->nextWeekReward()->toString(), stake_rules::nextWeekReward(Big(700), count).toString());
    EXPECT_EQ(*c->nativeLockedAmount(), run(native().getStakedAmount()).toStringAsFixed(18));
    EXPECT_TRUE(c->nativeLockedPercent()->endsWith(" %"));
    EXPECT_EQ(*c->tokenLockedAmount(), run(programme().getLockedAmount()).toStringAsFixed(18));
    EXPECT_EQ(c->tokenBalance(), QString("1000"));
    EXPECT_EQ(c->coinBalance(), QString("100"));

    ASSERT_EQ(c->programStakes().size(), 2);
    EXPECT_EQ(c->programStakes()[0].index, 0);
    EXPECT_DOUBLE_EQ(c->programStakes()[0].amount, 100);
    EXPECT_EQ(c->programStakes()[1].index, 1);
    EXPECT_DOUBLE_EQ(c->programStakes()[1].interest, 1.5);
    ASSERT_EQ(c->nativeStakes().size(), 2);
    EXPECT_EQ(c->stakeRewards().value(first).size(), 1);
    EXPECT_TRUE(c->stakeRewards().contains(second));
    EXPECT_TRUE(c->stakeRewards().value(second).isEmpty());
    EXPECT_TRUE(c->isRefreshing());

    // A cancelled native stake leaves the list at the next load; its rewards stay in the map.
    EXPECT_TRUE(mined(run(native().withdraw(first, w.key))));
    stakeOnChain(w, "10", 2);
    run(c->getStakes(true));
    ASSERT_EQ(c->nativeStakes().size(), 1);
    EXPECT_EQ(c->nativeStakes()[0].id, second);
    EXPECT_TRUE(c->stakeRewards().contains(first));
    EXPECT_EQ(c->programStakes().size(), 3);
    EXPECT_EQ(c->programStakes()[2].index, 2);

    c->onChangeStake(1);
    EXPECT_FALSE(c->isNativeSelected());
    c->onChangeStake(0);
    EXPECT_TRUE(c->isNativeSelected());
}

TEST_F(StakeTest, TheStakeCheckRunsOnceForTheLastChangeAndARefusalAlerts)
{
    const send_test::TestWallet w = fundedWallet("Checker", "300");
    openConvert(w.row);
    StakeController *c = stake();

    c->onAmountChange("50");
    EXPECT_TRUE(c->isAmountValid());
    EXPECT_TRUE(c->isCheckingStake());
    c->fireStakeCheckNow(); // no plan yet: nothing is asked
    ASSERT_TRUE(spinUntil([c] { return !c->isCheckingStake(); }));
    EXPECT_FALSE(c->canStake());

    c->onPlanChange(0);
    c->onAmountChange("60");
    c->onAmountChange("70");
    EXPECT_FALSE(c->canStake());
    c->fireStakeCheckNow();
    ASSERT_TRUE(spinUntil([c] { return !c->isCheckingStake(); }));
    EXPECT_TRUE(c->canStake());
    EXPECT_EQ(c->calculation().monthlyReward.toString(), "1.05");

    // A check whose answer comes after a later edit is dropped: the newer
    // state is still being checked and the button stays off.
    c->fireStakeCheckNow();
    c->onAmountChange("80");
    testing_support::spinFor(300);
    EXPECT_FALSE(c->canStake());
    EXPECT_TRUE(c->isCheckingStake());

    // More than the balance: invalid, and no check is asked.
    c->onAmountChange("301");
    EXPECT_FALSE(c->isAmountValid());
    c->fireStakeCheckNow();
    ASSERT_TRUE(spinUntil([c] { return !c->isCheckingStake(); }));
    EXPECT_FALSE(c->canStake());

    // MAX, and the programme refusing it: the alert opens.
    const QString program = net.staking().stakeProgram();
    const auto setCapacity = [&](const BigInt &amount) {
        const QByteArray data = ethabi::ContractAbi::fromJson(testing_support::contractArtifact("StakeProgram").abi)
                                    .function("setCapacity")
                                    .encodeCall({amount});
        ASSERT_TRUE(
            mined(net.chain().sendTransaction(testing_support::LocalNetwork::kDeployerIndex, program, 0, data, 100000)));
    };
    setCapacity(BigInt(0));
    c->onPlanChange(2);
    c->onMaxTap();
    EXPECT_EQ(c->amountText(), "300.0000");
    EXPECT_TRUE(c->isAmountValid());
    c->fireStakeCheckNow();
    ASSERT_TRUE(spinUntil([c] { return !c->isCheckingStake(); }));
    setCapacity((BigInt(1) << 256) - 1);
    EXPECT_FALSE(c->canStake());
    EXPECT_EQ(topDialogTitle(), stake_rules::kStakeNotAvailable);
    clickInTopLayer("rightButton");
    EXPECT_TRUE(topDialogTitle().isEmpty());
}

TEST_F(StakeTest, AWalletChangeEmptiesTheListsAndDropsTheOldWalletsAnswers)
{
    const send_test::TestWallet a = fundedWallet("First", "500");
    const send_test::TestWallet b = fundedWallet("Second", "20");
    stakeOnChain(a, "100", 0);
    nativeStakeOnChain(a);
    stakeOnChain(b, "5", 0);

    openConvert(a.row);
    StakeController *c = stake();
    ASSERT_EQ(c->programStakes().size(), 1);
    ASSERT_EQ(c->nativeStakes().size(), 1);
    c->onPlanChange(0);
    c->onAmountChange("100");

    // A load for the first wallet is still on its way when the wallet changes.
    async::startDetached(convert()->selectWallet(), "picker");
    ASSERT_TRUE(spinUntil([this] { return convert()->walletPicker() != nullptr; }));
    async::startDetached(c->getStakes(true), "stale load");
    convert()->onTapWallet(1);
    convert()->onSelectPicked();
    EXPECT_TRUE(c->programStakes().isEmpty());
    EXPECT_TRUE(c->nativeStakes().isEmpty());
    EXPECT_EQ(c->amountText(), "");
    EXPECT_FALSE(c->isAmountValid());
    EXPECT_TRUE(c->isStakesLoading());
    EXPECT_EQ(c->plans().size(), 3); // plans and the chosen plan stay
    EXPECT_EQ(c->selectedPlanIndex(), 0);

    ASSERT_TRUE(spinUntil([c] { return !c->isStakesLoading(); }));
    flush();
    ASSERT_EQ(c->programStakes().size(), 1);
    EXPECT_DOUBLE_EQ(c->programStakes()[0].amount, 5);
    EXPECT_TRUE(c->nativeStakes().isEmpty());
    ASSERT_TRUE(spinUntil([c] { return c->tokenBalance() == QString("20"); }));
}

TEST_F(StakeTest, AnOlderPassOfTheFiguresNeverReplacesANewerOne)
{
    const send_test::TestWallet w = fundedWallet("Figures", "0");
    stake_test::StakeNodeProxy node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    openConvert(w.row);
    StakeController *c = stake();
    const QString before = *c->nativeLockedAmount();

    // An older pass: its first read (the staked amount) is answered and held on its way back.
    node.setCallDelayMs(1500);
    const int reads = node.reads();
    bool olderDone = false;
    auto older = [](StakeController *c, bool &done) -> QCoro::Task<void> {
        co_await c->getDetails();
        done = true;
    }(c, olderDone);
    ASSERT_TRUE(spinUntil([&] { return node.reads() > reads; }));
    // Meanwhile a native stake raises the amount staked, and a newer pass reads it.
    nativeStakeOnChain(w);
    node.setCallDelayMs(0);
    run(c->getDetails());
    const QString newer = *c->nativeLockedAmount();
    ASSERT_NE(newer, before);
    ASSERT_TRUE(spinUntil([&] { return olderDone; }));
    EXPECT_EQ(*c->nativeLockedAmount(), newer);
}

TEST_F(StakeTest, AMalformedPoolAddressCountsAsNoRewardPoolAndTheFiguresStillArrive)
{
    InstallSettings::instance().setValue(StakeController::kRewardPoolSetting, "0xnot-an-address");
    const send_test::TestWallet w = fundedWallet("Pool", "0");
    openConvert(w.row);
    StakeController *c = stake();
    // Every figure is there; the pool counts as 0, so next week's reward is 0.
    EXPECT_EQ(c->nextWeekReward()->toString(), "0");
    EXPECT_EQ(c->nativeStakeAmount()->toString(), "15");
    EXPECT_EQ(*c->nativeLockedAmount(), run(native().getStakedAmount()).toStringAsFixed(18));
    EXPECT_TRUE(c->tokenLockedAmount().has_value());
    EXPECT_TRUE(stake_rules::canStakeNative(c->coinBalance(), *c->nativeStakeAmount())) << "native Stake Now enabled";
}
