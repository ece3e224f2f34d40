#pragma once
// Binding of the native-coin staking contract (ABI ":/abis/staking.abi.json")
// and its result record. Functions are picked by name. Failures are thrown
// to the caller.
#include <QCoroTask>
#include <QString>

#include <memory>
#include <vector>

#include "core/common/BigInt.h"
#include "core/eth/Contract.h"

struct UserStakes
{
    BigInt stakeID = 0;
    QString stakeAddress; // "0x" + 40 lower-case hex
    BigInt stakeAmt = 0;  // units
    BigInt stakeStartTime = 0;
    BigInt stakeStatus = 0; // 1 while active
};

class Staking
{
public:
    Staking(eth::Address address, eth::JsonRpcClient client, BigInt chainId);

    static std::shared_ptr<const ethabi::ContractAbi> abi();

    const eth::Contract &contract() const { return m_contract; }
    const BigInt &chainId() const { return m_chainId; }

    [[nodiscard]] QCoro::Task<BigInt> getCurrentStakeAmount() const;
    [[nodiscard]] QCoro::Task<std::vector<BigInt>> getUserAllStakes(eth::Address user) const;
    [[nodiscard]] QCoro::Task<BigInt> totalStakeAmount() const;
    [[nodiscard]] QCoro::Task<BigInt> totalStakeCount() const;
    [[nodiscard]] QCoro::Task<UserStakes> userStakes(BigInt stakeId) const;

    // Signed writes answering the transaction hash; stake() sends base.value.
    [[nodiscard]] QCoro::Task<QString> stake(eth::PrivateKey key, eth::TxRequest base) const;
    [[nodiscard]] QCoro::Task<QString> withdraw(BigInt stakeId, eth::PrivateKey key) const;

private:
    eth::Contract m_contract;
    BigInt m_chainId;
};
