// The stake programme and native staking bindings and services against the
// project's Solidity doubles on a chain of their own (its clock is moved).
#include <gtest/gtest.h>

#include <QDateTime>

#include "ChainFixtures.h"
#include "core/contracts/StakeProgram.h"
#include "core/contracts/Staking.h"
#include "core/eth/Units.h"
#include "core/stake/StakeService.h"
#include "core/stake/StakingService.h"
#include "support/LogCapture.h"
#include "support/TaskRunner.h"

using namespace contract_tests;
using testing_support::deployTestContract;
using testing_support::LogCapture;
using testing_support::runTask;

namespace {

// In seconds, the unit of block timestamps and of the plan durations passed to the contract.
constexpr qint64 kDay = 86400;
constexpr int kOwner = 0;

// Owns the private chain together with the addresses deployed on it. The addresses mean nothing on
// another chain, so they are kept in one place.
struct Staked
{
    std::unique_ptr<Ganache> chain;
    QString token, program, staking;
};

// Sends a transaction and requires it to succeed. Since ASSERT returns from this function alone, a
// failed setup step is reported but does not stop the steps after it.
void sendOk(const Ganache &chain, int from, const QString &to, const QByteArray &data, const BigInt &value = 0)
{
    const QString hash = chain.sendTransaction(from, to, value, data, 500000);
    ASSERT_EQ(chain.receipt(hash).value("status").toString(), "0x1") << hash.toStdString();
}

// Builds call data from the artifact's own ABI and not from the bindings under test, so the setup
// does not lean on the code being checked.
QByteArray call(const QString &artifact, const char *function, const ethabi::Value::List &args)
{
    return ethabi::ContractAbi::fromJson(testing_support::contractArtifact(artifact).abi)
        .function(QString::fromLatin1(function))
        .encodeCall(args);
}

// A chain with a token, the programme with three plans (30 days at 1.5 %;
// 90 days at 2.5 % with a 1 % bonus from 500; 20 days at 2 %) holding
// 10,000 tokens, and native staking at 15 coins a stake. Accounts 1 to 4
// hold 1,000 tokens each.
Staked &world()
{
    // Built on first use and shared by all tests in this group. Balances, stakes and the moved
    // clock stay as one test leaves them, which is why shared totals are mostly compared with a
    // reading taken beforehand.
    static Staked w = [] {
        Staked s;
        s.chain = std::make_unique<Ganache>();
        const Ganache &c = *s.chain;
        s.token = deployTestContract(c, "TestToken", {"Brevane Node", "BRVN", BigInt(kOneToken * 1000000)});
        s.program = deployTestContract(c, "StakeProgram", {s.token});
        s.staking = deployTestContract(c, "NativeStaking", {BigInt(kOneToken * 15)});
        // The arguments are duration, monthly interest, bonus and the smallest amount that earns
        // the bonus. Rates are in hundredths of a percent, so 150 is 1.5 %.
        sendOk(c, kOwner, s.program,
               call("StakeProgram", "addPlan", {BigInt(30 * kDay), BigInt(150), BigInt(0), BigInt(0)}));
        sendOk(c, kOwner, s.program,
               call("StakeProgram", "addPlan", {BigInt(90 * kDay), BigInt(250), BigInt(100), BigInt(kOneToken * 500)}));
        sendOk(c, kOwner, s.program,
               call("StakeProgram", "addPlan", {BigInt(20 * kDay), BigInt(200), BigInt(0), BigInt(0)}));
        // The programme pays interest out of its own balance, so it needs tokens beyond those that
        // users stake.
        sendOk(c, kOwner, s.token, call("TestToken", "transfer", {s.program, BigInt(kOneToken * 10000)}));
        for (int i = 1; i <= 4; ++i)
            sendOk(c, kOwner, s.token, call("TestToken", "transfer", {c.address(i), BigInt(kOneToken * 1000)}));
        return s;
    }();
    return w;
}

StakeService programme()
{
    const Staked &w = world();
    return StakeService(clientOf(*w.chain), w.chain->chainId(), w.program);
}

StakingService native()
{
    const Staked &w = world();
    return StakingService(clientOf(*w.chain), w.chain->chainId(), w.staking);
}

bool mined(const Ganache &chain, const QString &hash)
{
    return chain.receipt(hash).value("status").toString() == "0x1";
}

// Goes from the receipt to the block number and from there to the block's timestamp, in seconds.
// The false asks for transaction hashes without their bodies, which are not needed here.
qint64 blockTime(const Ganache &chain, const QString &hash)
{
    const QString block = chain.receipt(hash).value("blockNumber").toString();
    const QJsonObject b = chain.rpc("eth_getBlockByNumber", {block, false}).toObject();
    return qint64(eth::fromQuantity(b.value("timestamp").toString()));
}

} // namespace

TEST(StakeContracts, PlansCountsAndEmptyListsDecode)
{
    const Staked &w = world();
    const StakeService s = programme();
    EXPECT_EQ(runTask(s.getNoOfPlan()), 3);
    const PlanModel bonusPlan = runTask(s.getPlanDetail(1));
    // Duration and rates keep the contract's units, while the bonus threshold is turned into whole
    // tokens: 500 × 10^18 units become 500.0.
    EXPECT_EQ(bonusPlan, (PlanModel{90 * kDay, 250, 100, 500.0}));
    EXPECT_EQ(runTask(s.getPlanDetail(0)), (PlanModel{30 * kDay, 150, 0, 0.0}));
    EXPECT_THROW(runTask(s.getPlanDetail(3)), std::exception); // no such plan: the failure reaches the caller

    const QString nobody = freshAddress();
    EXPECT_EQ(runTask(s.getOwnStakeLength(nobody)), 0);
    EXPECT_TRUE(runTask(native().getOwnStakes(nobody)).isEmpty());
    // The binding is asked directly as well, so an empty dynamic array is also decoded without the
    // service in between.
    const Staking binding(eth::Address::parse(w.staking), clientOf(*w.chain), w.chain->chainId());
    EXPECT_TRUE(runTask(binding.getUserAllStakes(eth::Address::parse(nobody))).empty());
}

TEST(StakeContracts, CheckTakesTheAmountFirstAndFailsSoft)
{
    const Staked &w = world();
    const StakeService s = programme();
    LogCapture log;
    EXPECT_TRUE(runTask(s.canStake("10", 2)));
    // Swapped arguments would ask for plan 10 of 3.
    EXPECT_FALSE(runTask(s.canStake("2", 10)));
    const Stake_program binding(eth::Address::parse(w.program), clientOf(*w.chain), w.chain->chainId());
    const CheckStakeEnable record = runTask(binding.checkStakeEnable(BigInt(kOneToken * 100), 1));
    EXPECT_TRUE(record.enabled);
    // 250 is the monthly rate in hundredths of a percent, so 100 tokens earn 2.5 a month and 7.5
    // over the plan's 90 days, which gives 107.5. The bonus stays out because 100 is below its
    // threshold of 500.
    EXPECT_EQ(record.value, BigInt(kOneToken * 100 + kOneToken * 100 * 250 * 3 / 10000)); // principal + 3 months
    // One line and no more: the refused plan logs it, and the accepted check before it must not.
    EXPECT_EQ(log.lines().filter("STAKE_PROGRAM :: Check Stake Enable = false 0").size(), 1);

    const StakeService nowhere(clientOf(*w.chain), w.chain->chainId(), freshAddress());
    // Three ways to meet a failure: the check answers false and logs it, the unclaimed amount
    // falls back to 0.0, and the locked amount throws.
    EXPECT_FALSE(runTask(nowhere.canStake("10", 0)));
    EXPECT_EQ(log.lines().filter("STAKE_PROGRAM :: Check Stake Enable Error = ").size(), 1);
    EXPECT_EQ(runTask(nowhere.getUnclaimAmount(w.chain->address(1), 0)), 0.0);
    EXPECT_THROW(runTask(nowhere.getLockedAmount()), std::exception);
}

TEST(StakeContracts, AProgrammeStakeDecodesItsInlineTupleAndEarnsMonthly)
{
    Staked &w = world();
    const Ganache &c = *w.chain;
    const StakeService s = programme();
    const QString user = c.address(2);
    const QString key = c.privateKey(2);

    EXPECT_EQ(runTask(s.getApproveValue(user, w.token)).toString(), "0");
    ASSERT_TRUE(mined(c, runTask(s.getApproval(key, w.token))));
    // The approval is unlimited. Writing it with 18 places and parsing it back to units makes the
    // comparison exact down to the last digit of the uint256 maximum.
    EXPECT_EQ(eth::parseEther(runTask(s.getApproveValue(user, w.token)).toStringAsFixed(18)), kMaxUint256);

    // The fee of the chosen plan: plan 7 does not exist, so its estimate fails.
    EXPECT_GT(runTask(s.stakeFee("100", 1, user)).toNumber(), 0.0);
    EXPECT_THROW(runTask(s.stakeFee("100", 7, user)), std::exception);

    // Read before staking, because the total covers all wallets on the shared chain. The two
    // stakes then have to raise it by exactly 100 + 40.
    const Big lockedBefore = runTask(s.getLockedAmount());
    const QString first = runTask(s.stakeNow("100", 1, key));
    ASSERT_TRUE(mined(c, first));
    ASSERT_TRUE(mined(c, runTask(s.stakeNow("40", 0, key))));
    EXPECT_EQ(runTask(s.getLockedAmount()).toString(), (lockedBefore + Big("140")).toString());
    EXPECT_EQ(runTask(s.getOwnStakeLength(user)), 2);

    const StakeDetailModel m = runTask(s.getOwnStake(user, 0));
    // The expected times come from the block that mined the stake, not from the computer's clock,
    // since this chain's time is moved by the tests.
    const qint64 start = blockTime(c, first);
    EXPECT_EQ(m.index, 0);
    EXPECT_EQ(m.duration, 90 * kDay);
    EXPECT_DOUBLE_EQ(m.interest, 2.5);
    EXPECT_DOUBLE_EQ(m.bonus, 1.0);
    EXPECT_DOUBLE_EQ(m.bonusMinInv, 500.0);
    EXPECT_DOUBLE_EQ(m.amount, 100.0);
    // The contract counts seconds and the model milliseconds, hence the factor of 1000.
    EXPECT_EQ(m.createdAt, start * 1000);
    EXPECT_EQ(m.endAt, (start + 90 * kDay) * 1000);
    EXPECT_EQ(m.claimAt, start * 1000);
    EXPECT_FALSE(m.isClose);
    EXPECT_EQ(m.unClaimAmount, 0.0);
    // The index second: the wallet's second stake is the 40 under plan 0.
    const StakeDetailModel second = runTask(s.getOwnStake(user, 1));
    EXPECT_EQ(second.index, 1);
    EXPECT_DOUBLE_EQ(second.amount, 40.0);
    EXPECT_DOUBLE_EQ(second.interest, 1.5);
    // The index counts within one wallet, while the id is the contract's own running number. Two
    // stakes made one after the other have neighbouring ids.
    EXPECT_EQ(second.id, m.id + 1);

    // 31 days contain one full 30-day month, so 100 tokens at 2.5 % have earned 2.5. The extra day
    // adds nothing yet.
    c.increaseTime(31 * kDay);
    EXPECT_DOUBLE_EQ(runTask(s.getOwnStake(user, 0)).unClaimAmount, 2.5);
    EXPECT_GT(runTask(s.monthlyClaimFee(0, user)).toNumber(), 0.0);
    EXPECT_THROW(runTask(s.claimFee(0, user)), std::exception); // still running: withdraw refuses
    ASSERT_TRUE(mined(c, runTask(s.monthlyClaim(0, key))));
    const StakeDetailModel claimed = runTask(s.getOwnStake(user, 0));
    EXPECT_DOUBLE_EQ(claimed.claimedAmount, 2.5);
    EXPECT_EQ(claimed.unClaimAmount, 0.0);
    // The claim time advances by the month that was paid and not to the moment of the claim, so
    // the 31st day still counts towards the next month.
    EXPECT_EQ(claimed.claimAt, (start + 30 * kDay) * 1000);

    // 91 days have now passed, far beyond the 30 days of plan 0, so the second stake can be
    // closed. It still earns a single month: 40 × 1.5 % = 0.6.
    c.increaseTime(60 * kDay);
    ASSERT_TRUE(mined(c, runTask(s.claim(1, key))));
    const StakeDetailModel closed = runTask(s.getOwnStake(user, 1));
    EXPECT_TRUE(closed.isClose);
    // 1000 - 100 - 40 staked, 2.5 claimed, then 40 back with its one month (0.6).
    EXPECT_EQ(tokenUnits(c, w.token, user), BigInt(kOneToken * 9031 / 10));
}

TEST(StakeContracts, ANativeStakePaysTheConfirmedAmountAndIsCancelled)
{
    const Staked &w = world();
    const Ganache &c = *w.chain;
    const StakingService s = native();
    const QString user = c.address(3);
    const QString key = c.privateKey(3);

    EXPECT_EQ(runTask(s.getStakingAmount()).toString(), "15");
    const qint64 countBefore = runTask(s.getStakeCount());
    EXPECT_GT(runTask(s.stakeFee(user)).toNumber(), 0.0);
    // Not the contract's amount: nothing is sent.
    const BigInt balanceBefore = c.balance(user);
    EXPECT_THROW(runTask(s.stake(key, Big("10"))), std::exception);
    // The coin balance pays for gas too, so an unchanged value shows that not even a failing
    // transaction was mined.
    EXPECT_EQ(c.balance(user), balanceBefore);

    const QString hash = runTask(s.stake(key, Big("15")));
    ASSERT_TRUE(mined(c, hash));
    const QList<StakingModel> list = runTask(s.getOwnStakes(user));
    ASSERT_EQ(list.size(), 1);
    // The status is 1 while the stake is running and becomes 2 after the withdrawal below.
    EXPECT_EQ(list[0].status, 1);
    EXPECT_EQ(list[0].amount.toString(), "15");
    // Unlike the programme's model, this one holds the start as a QDateTime. It is compared with
    // the time of the block that mined the stake.
    EXPECT_EQ(list[0].startTime, QDateTime::fromSecsSinceEpoch(blockTime(c, hash)));
    EXPECT_EQ(list[0].toJson().value("amount").toString(), "15.000000000000000000");
    EXPECT_EQ(runTask(s.getStakeCount()), countBefore + 1);
    // This total is compared outright and not as a difference, so it relies on no other test
    // leaving a native stake open on the shared chain.
    EXPECT_EQ(runTask(s.getStakedAmount()).toString(), "15");

    // The fee is estimated as if sent by the staker, whose address is passed along with the stake
    // id. It has to be asked while the stake is still open.
    EXPECT_GT(runTask(s.withdrawFee(list[0].id, user)).toNumber(), 0.0);
    ASSERT_TRUE(mined(c, runTask(s.withdraw(list[0].id, key))));
    EXPECT_EQ(runTask(s.getStakeDetail(list[0].id)).status, 2);
    EXPECT_EQ(runTask(s.getStakedAmount()).toString(), "0");
}
