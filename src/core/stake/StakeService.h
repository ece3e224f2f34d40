#pragma once
// The token stake programme (at the installation's "stakeProgramContract"):
// its plans, the wallet's stakes, the locked total, the stake check, the
// allowance and approval of the staked token, and the fee and write of a
// stake and of both claims.
//
// Unlike the wallet's other services most operations throw: the stake tab
// counts a failed figure as 0, and tells a failed read before a write. Only
// getUnclaimAmount (0) and canStake (false) catch. Amount arguments are
// decimal texts of whole tokens; private keys are hex texts.
#include <QCoroTask>
#include <QString>

#include "core/common/BigInt.h"
#include "core/contracts/StakeProgram.h"
#include "core/decimal/Big.h"
#include "core/eth/BoundedRead.h"
#include "core/eth/JsonRpcClient.h"
#include "core/stake/StakeModels.h"

class StakeService
{
public:
    static inline const QString kAddressSetting = QStringLiteral("stakeProgramContract");
    // The most plans and own stakes read, and the latest time (seconds, the
    // end of the year 9999) and longest duration taken from the contract.
    static constexpr qint64 kMaxCount = 100000;
    static constexpr qint64 kMaxSeconds = 253402300799;

    // Throws eth::FormatError when the address (the setting when empty) is
    // not an address.
    StakeService(eth::JsonRpcClient client, BigInt chainId, QString address = {});

    const eth::Address &address() const { return m_address; }
    // A copy whose calls end by `deadline`, the waits at the node's rate gate
    // included (for the reads before a write's confirmation).
    [[nodiscard]] StakeService until(eth::Deadline deadline) const;

    [[nodiscard]] QCoro::Task<int> getNoOfPlan() const;
    [[nodiscard]] QCoro::Task<PlanModel> getPlanDetail(int index) const;
    [[nodiscard]] QCoro::Task<int> getOwnStakeLength(QString wallet) const;
    // The stake at the wallet's `index`, with its unclaimed interest.
    [[nodiscard]] QCoro::Task<StakeDetailModel> getOwnStake(QString wallet, int index) const;
    [[nodiscard]] QCoro::Task<double> getUnclaimAmount(QString wallet, int index) const;
    // Whole tokens, exact.
    [[nodiscard]] QCoro::Task<Big> getLockedAmount() const;
    [[nodiscard]] QCoro::Task<bool> canStake(QString amount, int planIndex) const;

    // The allowance `owner` gave the programme on `token`, whole tokens, exact.
    [[nodiscard]] QCoro::Task<Big> getApproveValue(QString owner, QString token) const;
    // Approves the programme for 2^256-1 of `token`.
    [[nodiscard]] QCoro::Task<QString> getApproval(QString key, QString token) const;

    // Fees in whole coins: gas estimate x gas price.
    [[nodiscard]] QCoro::Task<Big> stakeFee(QString amount, int planIndex, QString sender) const;
    [[nodiscard]] QCoro::Task<QString> stakeNow(QString amount, int planIndex, QString key) const;
    [[nodiscard]] QCoro::Task<Big> monthlyClaimFee(int index, QString sender) const;
    [[nodiscard]] QCoro::Task<QString> monthlyClaim(int index, QString key) const;
    [[nodiscard]] QCoro::Task<Big> claimFee(int index, QString sender) const;
    [[nodiscard]] QCoro::Task<QString> claim(int index, QString key) const;

private:
    eth::JsonRpcClient m_client;
    BigInt m_chainId;
    eth::Address m_address;
    Stake_program m_program;
};
