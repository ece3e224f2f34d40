#pragma once
// The native-coin staking contract (at the installation's "stakingContract"):
// the wallet's stakes, the contract's totals and stake amount, and the fee
// and write of a stake and of a cancel (withdraw). Every operation throws
// on failure; the stake tab counts a failed figure as 0,
// and tells a failed read before a write.
#include <QCoroTask>
#include <QList>
#include <QString>

#include "core/common/BigInt.h"
#include "core/contracts/Staking.h"
#include "core/decimal/Big.h"
#include "core/eth/BoundedRead.h"
#include "core/eth/JsonRpcClient.h"
#include "core/stake/StakeModels.h"

class StakingService
{
public:
    static inline const QString kAddressSetting = QStringLiteral("stakingContract");
    // Stake reads of one list asked at once.
    static constexpr size_t kReadsInFlight = 8;

    // Throws eth::FormatError when the address (the setting when empty) is
    // not an address.
    StakingService(eth::JsonRpcClient client, BigInt chainId, QString address = {});

    const eth::Address &address() const { return m_address; }
    // A copy whose calls end by `deadline`, the waits at the node's rate gate
    // included (for the reads before a write's confirmation).
    [[nodiscard]] StakingService until(eth::Deadline deadline) const;

    [[nodiscard]] QCoro::Task<QList<StakingModel>> getOwnStakes(QString wallet) const;
    [[nodiscard]] QCoro::Task<StakingModel> getStakeDetail(qint64 id) const;
    [[nodiscard]] QCoro::Task<qint64> getStakeCount() const;
    // The amount every new stake locks, whole coins, exact.
    [[nodiscard]] QCoro::Task<Big> getStakingAmount() const;
    [[nodiscard]] QCoro::Task<Big> getStakedAmount() const;

    // Fee of stake() carrying the current stake amount, whole coins.
    [[nodiscard]] QCoro::Task<Big> stakeFee(QString sender) const;
    // Sends stake() paying `confirmed` whole coins, the amount the user
    // confirmed; throws, sending nothing, when the contract's current amount
    // differs from it.
    [[nodiscard]] QCoro::Task<QString> stake(QString key, Big confirmed) const;
    [[nodiscard]] QCoro::Task<Big> withdrawFee(qint64 id, QString sender) const;
    [[nodiscard]] QCoro::Task<QString> withdraw(qint64 id, QString key) const;

private:
    eth::JsonRpcClient m_client;
    BigInt m_chainId;
    eth::Address m_address;
    Staking m_staking;
};
