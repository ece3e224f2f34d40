#pragma once
// The NFT member reward DAO at the installation's "rewardDaoContractAddress":
// the per-level rewards of a month in BRV and BRVN, the claimed flag of an NFT
// and month, and the claim. Month keys are "<year>-<month>" ("2024-3").
// Creating it makes no request; nothing throws: failures are logged and
// answered as each operation says.
#include <QCoroTask>
#include <QString>

#include <optional>

#include "core/common/BigInt.h"
#include "core/contracts/BrevaneDao.h"
#include "core/eth/JsonRpcClient.h"

class BrevaneDaoService
{
public:
    // Writes sign for `chainId`, the chain of the caller's chain row.
    BrevaneDaoService(eth::JsonRpcClient client, BigInt chainId);

    // The reward per NFT of the level for the month, exact, as decimal text
    // with 18 places ("1.500000000000000000"); nothing when it cannot be read.
    [[nodiscard]] QCoro::Task<std::optional<QString>> getNftL1Reward(QString key) const;
    [[nodiscard]] QCoro::Task<std::optional<QString>> getNftL2Reward(QString key) const;
    [[nodiscard]] QCoro::Task<std::optional<QString>> getNftL3Reward(QString key) const;
    [[nodiscard]] QCoro::Task<std::optional<QString>> getNftL1RewardBRVN(QString key) const;
    [[nodiscard]] QCoro::Task<std::optional<QString>> getNftL2RewardBRVN(QString key) const;
    [[nodiscard]] QCoro::Task<std::optional<QString>> getNftL3RewardBRVN(QString key) const;

    // True when the month's reward of the NFT was claimed, and also when the
    // flag cannot be read, so that such a month is never offered.
    [[nodiscard]] QCoro::Task<bool> nftRewardClaims(QString nftId, QString key) const;
    // Signs and sends the claim with the private key (hex text); the hash, or
    // the error's text.
    [[nodiscard]] QCoro::Task<QString> claimNftMemberReward(QString nftId, QString key, QString privateKey) const;

private:
    std::optional<BrevaneDao> m_dao;
};
