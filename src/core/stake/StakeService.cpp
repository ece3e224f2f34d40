/*
 * Talks to the token stake programme and turns its raw integers into whole tokens, percents and
 * milliseconds. The public methods are thin: reads pass a copy of the contract wrapper or the
 * client to a coroutine in the anonymous namespace, the fee methods share one estimate helper, and
 * stakes and claims go straight to the wrapper's write. The members are set by the constructor and
 * not changed by the methods here, so calls can overlap. A failed unclaimed-interest read or stake
 * check is logged and answered with a default; other exceptions reach the caller.
 */
#include "core/stake/StakeService.h"

#include <algorithm>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/contracts/Erc20.h"
#include "core/eth/Units.h"
#include "core/settings/InstallSettings.h"
#include "core/utils/CUtil.h"

namespace {

const QString kLog = QString::fromLatin1("STAKE_PROGRAM :: ");

// Exact, with 18 decimals taken for tokens and coins alike: 1500000000000000000 units give 1.5.
Big wholeOf(const BigInt &units)
{
    return Big(eth::formatUnits(units, 18));
}

// For the model's double figures: a double keeps about 15 significant digits, so exact amounts go
// through wholeOf() instead.
double wholeDouble(const BigInt &units)
{
    return eth::unitsToWholeCoinsDouble(units, 18);
}

qint64 intOf(const BigInt &value)
{
    return CUtil::parseInt(value);
}

// Counts and times are bounded before they are cast or scaled, so a broken
// or hostile contract answer cannot overflow.
int countOf(const BigInt &value)
{
    // Clamped while still 64 bits wide, so the cast cannot wrap: a parsed 4294967297 gives 100000,
    // where a bare cast to int would give 1. Negative counts give 0.
    return int(std::clamp<qint64>(intOf(value), 0, StakeService::kMaxCount));
}

qint64 millisOf(const BigInt &seconds)
{
    // The clamp must come before the multiplication: the highest time, 253402300799 s, becomes
    // 253402300799000 ms, well inside qint64.
    return std::clamp<qint64>(intOf(seconds), 0, StakeService::kMaxSeconds) * 1000;
}

eth::Address addressOrSetting(const QString &address, const QString &setting)
{
    // The setting is read only when no address was given, and at construction, so a later change
    // of the setting does not move an existing service.
    return eth::Address::parse(address.isEmpty() ? InstallSettings::instance().value(setting) : address);
}

// The coroutines get copies of what they use: a task may outlive its service.
QCoro::Task<int> planCount(Stake_program program)
{
    co_return countOf(co_await program.totalPlans());
}

QCoro::Task<PlanModel> planAt(Stake_program program, int index)
{
    const PlanList p = co_await program.planList(index);
    PlanModel plan;
    plan.duration = std::clamp<qint64>(intOf(p.duration), 0, StakeService::kMaxSeconds);
    // Rates stay in hundredths of a percent here: 250 stays 250, while ownStake() turns the same
    // figure into 2.5.
    plan.interestRate = intOf(p.interestRate);
    plan.bonusRate = intOf(p.bonusRate);
    plan.bonusMinimumInvest = wholeDouble(p.bonusMinimumInvest);
    co_return plan;
}

QCoro::Task<int> stakeCount(Stake_program program, QString wallet)
{
    const BigInt n = co_await program.getTotalStakes(eth::Address::parse(wallet));
    // The log gets the number as the contract gave it, the caller the clamped one.
    Log::write(kLog + QString::fromLatin1("Plan detail == ") + QString::fromStdString(n.str()));
    co_return countOf(n);
}

QCoro::Task<double> unclaimed(Stake_program program, QString wallet, int index)
{
    // Parsing the wallet is inside the try as well, so a malformed address ends as 0 just like a
    // failed call. The caller cannot tell that 0 from a stake with no interest; the log can.
    try {
        const BigInt units = co_await program.getUnclaimedInterest(eth::Address::parse(wallet), index);
        Log::write(kLog + QString::fromLatin1("Unclaim Amount = ") + QString::fromStdString(units.str()));
        co_return wholeDouble(units);
    } catch (const std::exception &e) {
        Log::write(kLog + QString::fromLatin1("Unclaim Amount Error = ") + errorText(e));
        co_return 0.0;
    }
}

QCoro::Task<StakeDetailModel> ownStake(Stake_program program, QString wallet, int index)
{
    // This read may throw and then there is no model. The unclaimed figure comes from a second
    // call that falls back to 0, so its failure still leaves the stake visible.
    const Stakes s = co_await program.stakes(eth::Address::parse(wallet), index);
    const double unclaimedNow = co_await unclaimed(program, wallet, index);
    StakeDetailModel m;
    m.id = intOf(s.stakeID);
    m.index = index;
    m.duration = std::clamp<qint64>(intOf(s.duration), 0, StakeService::kMaxSeconds);
    // Entries 1 to 3 of the chosen plan are its interest rate, bonus rate and bonus minimum. The
    // cast to double comes before the division, so 250 gives 2.5 and not 2.
    m.interest = double(intOf(s.planSelected.at(1))) / 100;
    m.bonus = double(intOf(s.planSelected.at(2))) / 100;
    m.bonusMinInv = wholeDouble(s.planSelected.at(3));
    m.amount = wholeDouble(s.amount);
    m.claimedAmount = wholeDouble(s.totalInterestWithdrawn);
    m.unClaimAmount = unclaimedNow;
    m.isClose = s.withdrawn;
    m.createdAt = millisOf(s.startTime);
    m.endAt = millisOf(s.endTime);
    m.claimAt = millisOf(s.lastInterestClaimTime);
    co_return m;
}

QCoro::Task<Big> locked(Stake_program program)
{
    co_return wholeOf(co_await program.lockedAmount());
}

QCoro::Task<bool> check(Stake_program program, QString amount, int planIndex)
{
    // The amount is parsed inside the try, so an amount that fails to parse answers false like a
    // refused stake. The contract's second value goes to the log and nowhere else.
    try {
        const CheckStakeEnable answer = co_await program.checkStakeEnable(eth::parseEther(amount), planIndex);
        Log::write(kLog + QString::fromLatin1("Check Stake Enable = ")
                   + (answer.enabled ? QString::fromLatin1("true") : QString::fromLatin1("false")) + QLatin1Char(' ')
                   + QString::fromStdString(answer.value.str()));
        co_return answer.enabled;
    } catch (const std::exception &e) {
        Log::write(kLog + QString::fromLatin1("Check Stake Enable Error = ") + errorText(e));
        co_return false;
    }
}

QCoro::Task<Big> allowanceOf(eth::JsonRpcClient client, BigInt chainId, eth::Address spender, QString owner, QString token)
{
    const Erc20 erc20(eth::Address::parse(token), client, chainId);
    co_return wholeOf(co_await erc20.allowance(eth::Address::parse(owner), spender));
}

QCoro::Task<QString> approve(eth::JsonRpcClient client, BigInt chainId, eth::Address spender, QString key, QString token)
{
    const Erc20 erc20(eth::Address::parse(token), client, chainId);
    // The shift starts from a BigInt because an int cannot be shifted by 256 places; less 1 it is
    // the largest uint256. Awaiting here keeps erc20, a local of this frame, alive until the call
    // is over.
    co_return co_await erc20.approve(spender, (BigInt(1) << 256) - 1, eth::PrivateKey::fromHex(key));
}

QCoro::Task<Big> feeOf(eth::Contract contract, QString function, ethabi::Value::List args, QString sender)
{
    // The node estimates the call as if `sender` made it, so the contract's checks on the caller
    // apply and a call that would revert yields no fee.
    const eth::GasEstimate estimate = co_await contract.estimateFee(std::move(function), std::move(args),
                                                                    eth::Address::parse(sender));
    co_return wholeOf(estimate.fee());
}

} // namespace

// m_program is built from the three members before it, not from the parameters, which have been
// moved from by then. The declaration order in the class must stay as it is.
StakeService::StakeService(eth::JsonRpcClient client, BigInt chainId, QString address)
    : m_client(std::move(client)), m_chainId(std::move(chainId)), m_address(addressOrSetting(address, kAddressSetting)),
      m_program(m_address, m_client, m_chainId)
{
}

StakeService StakeService::until(eth::Deadline deadline) const
{
    // Passes on the address already resolved, so the copy keeps to the same contract even if the
    // setting has changed since.
    return StakeService(m_client.until(deadline), m_chainId, m_address.toHex());
}

QCoro::Task<int> StakeService::getNoOfPlan() const
{
    return planCount(m_program);
}

QCoro::Task<PlanModel> StakeService::getPlanDetail(int index) const
{
    return planAt(m_program, index);
}

QCoro::Task<int> StakeService::getOwnStakeLength(QString wallet) const
{
    return stakeCount(m_program, std::move(wallet));
}

QCoro::Task<StakeDetailModel> StakeService::getOwnStake(QString wallet, int index) const
{
    return ownStake(m_program, std::move(wallet), index);
}

QCoro::Task<double> StakeService::getUnclaimAmount(QString wallet, int index) const
{
    return unclaimed(m_program, std::move(wallet), index);
}

QCoro::Task<Big> StakeService::getLockedAmount() const
{
    return locked(m_program);
}

QCoro::Task<bool> StakeService::canStake(QString amount, int planIndex) const
{
    return check(m_program, std::move(amount), planIndex);
}

QCoro::Task<Big> StakeService::getApproveValue(QString owner, QString token) const
{
    return allowanceOf(m_client, m_chainId, m_address, std::move(owner), std::move(token));
}

QCoro::Task<QString> StakeService::getApproval(QString key, QString token) const
{
    return approve(m_client, m_chainId, m_address, std::move(key), std::move(token));
}

QCoro::Task<Big> StakeService::stakeFee(QString amount, int planIndex, QString sender) const
{
    // The chosen plan: a plan the programme refuses fails the estimate.
    return feeOf(m_program.contract(), QString::fromLatin1("stake"), {eth::parseEther(amount), planIndex},
                 std::move(sender));
}

// Not a coroutine: an exception from parsing the amount or the key leaves the call itself, before
// there is a task to await. A caller's try must cover the call too.
QCoro::Task<QString> StakeService::stakeNow(QString amount, int planIndex, QString key) const
{
    return m_program.stake(eth::parseEther(amount), planIndex, eth::PrivateKey::fromHex(key));
}

QCoro::Task<Big> StakeService::monthlyClaimFee(int index, QString sender) const
{
    // The name must match the function monthlyClaim() sends, or the fee shown belongs to another
    // call. `index` is StakeDetailModel::index, not its id.
    return feeOf(m_program.contract(), QString::fromLatin1("withdrawMonthlyInterest"), {index}, std::move(sender));
}

QCoro::Task<QString> StakeService::monthlyClaim(int index, QString key) const
{
    return m_program.withdrawMonthlyInterest(index, eth::PrivateKey::fromHex(key));
}

QCoro::Task<Big> StakeService::claimFee(int index, QString sender) const
{
    // Paired in the same way with claim(), which sends withdraw for the same index.
    return feeOf(m_program.contract(), QString::fromLatin1("withdraw"), {index}, std::move(sender));
}

QCoro::Task<QString> StakeService::claim(int index, QString key) const
{
    return m_program.withdraw(index, eth::PrivateKey::fromHex(key));
}
