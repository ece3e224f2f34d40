/*
 * Reads stake ids, stakes and totals from the native-coin staking contract and sends its stake and
 * withdraw transactions. getUserAllStakes answers a list of ids, and userStakes turns one id into
 * a record. Reads run in coroutines of the unnamed namespace that own their contract and arguments
 * while they wait. Writes combine the stored chain id with a key that is passed in for the one
 * call.
 */
#include "core/contracts/Staking.h"

#include "core/eth/EthErrors.h"

namespace {
QCoro::Task<BigInt> readStakingInteger(eth::Contract contract, QString function, ethabi::Value::List args)
{
    const ethabi::Value answer = co_await contract.readOne(std::move(function), std::move(args));
    co_return answer.toInteger();
}

// The argument lists are made by the callers: GCC 12 miscompiles a braced
// list inside a coroutine.
QCoro::Task<std::vector<BigInt>> readIds(eth::Contract contract, ethabi::Value::List args)
{
    const ethabi::Value answer = co_await contract.readOne(QString::fromLatin1("getUserAllStakes"), std::move(args));
    std::vector<BigInt> ids;
    // Keeps the contract's order; an empty list gives an empty vector, not an error.
    for (const ethabi::Value &v : answer.toList())
        ids.push_back(v.toInteger());
    co_return ids;
}

QCoro::Task<UserStakes> readUserStake(eth::Contract contract, ethabi::Value::List args)
{
    const ethabi::Value::List out = co_await contract.read(QString::fromLatin1("userStakes"), std::move(args));
    // One check up front covers the indexes 0 to 4 used below: 4 values throw, and values past the
    // fifth are ignored.
    if (out.size() < 5)
        throw eth::FormatError((QString::fromLatin1("the staking contract answered too few values")).toStdString());
    UserStakes s;
    s.stakeID = out[0].toInteger();
    s.stakeAddress = out[1].toString();
    s.stakeAmt = out[2].toInteger();
    s.stakeStartTime = out[3].toInteger();
    s.stakeStatus = out[4].toInteger();
    co_return s;
}
} // namespace

Staking::Staking(eth::Address address, eth::JsonRpcClient client, BigInt chainId)
    : m_contract(abi(), address, std::move(client)), m_chainId(std::move(chainId))
{
}

std::shared_ptr<const ethabi::ContractAbi> Staking::abi()
{
    static const auto parsed = std::make_shared<const ethabi::ContractAbi>(
        ethabi::ContractAbi::fromFile(QString::fromLatin1(":/abis/staking.abi.json")));
    return parsed;
}

QCoro::Task<BigInt> Staking::getCurrentStakeAmount() const
{
    return readStakingInteger(m_contract, QString::fromLatin1("getCurrentStakeAmount"), {});
}

QCoro::Task<std::vector<BigInt>> Staking::getUserAllStakes(eth::Address user) const
{
    // The list is built here, before the coroutine begins, as the note above readIds requires.
    return readIds(m_contract, {user.toHex()});
}

QCoro::Task<BigInt> Staking::totalStakeAmount() const
{
    return readStakingInteger(m_contract, QString::fromLatin1("totalStakeAmount"), {});
}

QCoro::Task<BigInt> Staking::totalStakeCount() const
{
    return readStakingInteger(m_contract, QString::fromLatin1("totalStakeCount"), {});
}

QCoro::Task<UserStakes> Staking::userStakes(BigInt stakeId) const
{
    return readUserStake(m_contract, {std::move(stakeId)});
}

QCoro::Task<QString> Staking::stake(eth::PrivateKey key, eth::TxRequest base) const
{
    // The call has no arguments because the amount staked is the coin sent with it, in `base`.
    return m_contract.write(QString::fromLatin1("stake"), {}, std::move(key), m_chainId, std::move(base));
}

QCoro::Task<QString> Staking::withdraw(BigInt stakeId, eth::PrivateKey key) const
{
    // Takes no base request, so the caller cannot set the gas price or nonce.
    return m_contract.write(QString::fromLatin1("withdraw"), {stakeId}, std::move(key), m_chainId);
}
