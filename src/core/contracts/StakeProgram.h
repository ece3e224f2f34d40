#pragma once
// Binding of the token stake programme (ABI ":/abis/stake_program.abi.json")
// and its result records. Functions are picked by name. Failures (a revert,
// a node error, an answer that does not decode) are thrown to the caller.
#include <QCoroTask>
#include <QString>

#include <memory>
#include <vector>

#include "core/common/BigInt.h"
#include "core/eth/Contract.h"

// One stake as `stakes` answers it; planSelected is the plan tuple:
// duration, interestRate, bonusRate, bonusMinimumInvest.
struct Stakes
{
    BigInt stakeID = 0;
    BigInt amount = 0; // units
    BigInt startTime = 0;
    BigInt endTime = 0;
    BigInt duration = 0; // seconds
    BigInt lastInterestClaimTime = 0;
    BigInt totalInterestWithdrawn = 0; // units
    bool withdrawn = false;
    std::vector<BigInt> planSelected;
};

struct PlanList
{
    BigInt duration = 0;           // seconds
    BigInt interestRate = 0;       // hundredths of a percent a month
    BigInt bonusRate = 0;          // hundredths of a percent of the amount, once
    BigInt bonusMinimumInvest = 0; // units
};

struct CheckStakeEnable
{
    bool enabled = false;
    BigInt value = 0;
};

class Stake_program
{
public:
    // Writes are signed for `chainId`, the chain of the caller's chain row.
    Stake_program(eth::Address address, eth::JsonRpcClient client, BigInt chainId);

    static std::shared_ptr<const ethabi::ContractAbi> abi();

    const eth::Contract &contract() const { return m_contract; }
    const BigInt &chainId() const { return m_chainId; }

    [[nodiscard]] QCoro::Task<CheckStakeEnable> checkStakeEnable(BigInt amount, BigInt planIndex) const;
    [[nodiscard]] QCoro::Task<BigInt> getTotalStakes(eth::Address user) const;
    [[nodiscard]] QCoro::Task<BigInt> getUnclaimedInterest(eth::Address user, BigInt index) const;
    [[nodiscard]] QCoro::Task<BigInt> lockedAmount() const;
    [[nodiscard]] QCoro::Task<PlanList> planList(BigInt planIndex) const;
    [[nodiscard]] QCoro::Task<Stakes> stakes(eth::Address user, BigInt index) const;
    [[nodiscard]] QCoro::Task<BigInt> totalPlans() const;

    // Signed writes answering the transaction hash.
    [[nodiscard]] QCoro::Task<QString> stake(BigInt amount, BigInt planIndex, eth::PrivateKey key) const;
    [[nodiscard]] QCoro::Task<QString> withdraw(BigInt index, eth::PrivateKey key) const;
    [[nodiscard]] QCoro::Task<QString> withdrawMonthlyInterest(BigInt index, eth::PrivateKey key) const;

private:
    eth::Contract m_contract;
    BigInt m_chainId;
};
