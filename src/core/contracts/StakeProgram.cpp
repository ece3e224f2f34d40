/*
 * Reads plans, stakes and totals from the stake programme and sends its signed writes. Methods
 * that answer a record build the argument list and start a coroutine from the unnamed namespace,
 * which awaits the full output list and fills the record by position, so the order of fields there
 * must match the ABI. Single numbers take a shorter path through the first output. Writes pass the
 * stored chain id and the caller's key to the contract.
 */
#include "core/contracts/StakeProgram.h"

#include "core/eth/EthErrors.h"

namespace {
QCoro::Task<BigInt> readProgramInteger(eth::Contract contract, QString function, ethabi::Value::List args)
{
    const ethabi::Value answer = co_await contract.readOne(std::move(function), std::move(args));
    co_return answer.toInteger();
}

// Bounds check for outputs picked by position: with 3 values, index 2 is returned and index 3
// throws, where plain operator[] would be undefined behaviour. The result refers into `values`, so
// the list must outlive it.
const ethabi::Value &nthValue(const ethabi::Value::List &values, std::size_t i)
{
    if (i >= values.size())
        throw eth::FormatError((QString::fromLatin1("the stake programme answered too few values")).toStdString());
    return values[i];
}

// The argument lists are made by the callers: GCC 12 miscompiles a braced
// list inside a coroutine.
QCoro::Task<CheckStakeEnable> readCheck(eth::Contract contract, ethabi::Value::List args)
{
    const ethabi::Value::List out = co_await contract.read(QString::fromLatin1("checkStakeEnable"), std::move(args));
    CheckStakeEnable answer;
    answer.enabled = nthValue(out, 0).toBool();
    answer.value = nthValue(out, 1).toInteger();
    co_return answer;
}

QCoro::Task<PlanList> readPlan(eth::Contract contract, ethabi::Value::List args)
{
    // The same four values, in the same order, form the plan tuple inside a stake.
    const ethabi::Value::List out = co_await contract.read(QString::fromLatin1("planList"), std::move(args));
    PlanList plan;
    plan.duration = nthValue(out, 0).toInteger();
    plan.interestRate = nthValue(out, 1).toInteger();
    plan.bonusRate = nthValue(out, 2).toInteger();
    plan.bonusMinimumInvest = nthValue(out, 3).toInteger();
    co_return plan;
}

QCoro::Task<Stakes> readStake(eth::Contract contract, ethabi::Value::List args)
{
    const ethabi::Value::List out = co_await contract.read(QString::fromLatin1("stakes"), std::move(args));
    Stakes s;
    s.stakeID = nthValue(out, 0).toInteger();
    s.amount = nthValue(out, 1).toInteger();
    s.startTime = nthValue(out, 2).toInteger();
    s.endTime = nthValue(out, 3).toInteger();
    s.duration = nthValue(out, 4).toInteger();
    s.lastInterestClaimTime = nthValue(out, 5).toInteger();
    s.totalInterestWithdrawn = nthValue(out, 6).toInteger();
    s.withdrawn = nthValue(out, 7).toBool();
    // Output 8 is itself a list, the plan kept with the stake, so it is unpacked one level deeper
    // than the others.
    for (const ethabi::Value &v : nthValue(out, 8).toList())
        s.planSelected.push_back(v.toInteger());
    // Readers of planSelected can rely on exactly four entries: a tuple of 3 throws "the stake's
    // plan has 3 values, not 4", and no partly filled record gets out.
    if (s.planSelected.size() != 4)
        throw eth::FormatError(
            (QString::fromLatin1("the stake's plan has %1 values, not 4").arg(s.planSelected.size())).toStdString());
    co_return s;
}
} // namespace

Stake_program::Stake_program(eth::Address address, eth::JsonRpcClient client, BigInt chainId)
    : m_contract(abi(), address, std::move(client)), m_chainId(std::move(chainId))
{
}

std::shared_ptr<const ethabi::ContractAbi> Stake_program::abi()
{
    static const auto parsed = std::make_shared<const ethabi::ContractAbi>(
        ethabi::ContractAbi::fromFile(QString::fromLatin1(":/abis/stake_program.abi.json")));
    return parsed;
}

QCoro::Task<CheckStakeEnable> Stake_program::checkStakeEnable(BigInt amount, BigInt planIndex) const
{
    // This is a plain function, not a coroutine, so the braced list is complete before readCheck
    // starts.
    return readCheck(m_contract, {std::move(amount), std::move(planIndex)});
}

QCoro::Task<BigInt> Stake_program::getTotalStakes(eth::Address user) const
{
    return readProgramInteger(m_contract, QString::fromLatin1("getTotalStakes"), {user.toHex()});
}

QCoro::Task<BigInt> Stake_program::getUnclaimedInterest(eth::Address user, BigInt index) const
{
    return readProgramInteger(m_contract, QString::fromLatin1("getUnclaimedInterest"), {user.toHex(), index});
}

QCoro::Task<BigInt> Stake_program::lockedAmount() const
{
    return readProgramInteger(m_contract, QString::fromLatin1("lockedAmount"), {});
}

QCoro::Task<PlanList> Stake_program::planList(BigInt planIndex) const
{
    return readPlan(m_contract, {std::move(planIndex)});
}

QCoro::Task<Stakes> Stake_program::stakes(eth::Address user, BigInt index) const
{
    return readStake(m_contract, {user.toHex(), std::move(index)});
}

QCoro::Task<BigInt> Stake_program::totalPlans() const
{
    return readProgramInteger(m_contract, QString::fromLatin1("totalPlans"), {});
}

QCoro::Task<QString> Stake_program::stake(BigInt amount, BigInt planIndex, eth::PrivateKey key) const
{
    // Amount comes before plan index, and both are BigInt, so the compiler would not notice them
    // exchanged. The answer is a transaction hash, so a revert on chain can still follow.
    return m_contract.write(QString::fromLatin1("stake"), {amount, planIndex}, std::move(key), m_chainId);
}

QCoro::Task<QString> Stake_program::withdraw(BigInt index, eth::PrivateKey key) const
{
    return m_contract.write(QString::fromLatin1("withdraw"), {index}, std::move(key), m_chainId);
}

QCoro::Task<QString> Stake_program::withdrawMonthlyInterest(BigInt index, eth::PrivateKey key) const
{
    return m_contract.write(QString::fromLatin1("withdrawMonthlyInterest"), {index}, std::move(key), m_chainId);
}
