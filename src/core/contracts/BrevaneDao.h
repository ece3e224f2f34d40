#pragma once
// Binding of the NFT member reward DAO (ABI ":/abis/brevane_dao.abi.json",
// functions chosen by name): the per-level rewards of a month, the claimed
// flag of a token and month, and the claim. Failures are thrown to the caller.
#include <QCoroTask>
#include <QString>

#include <memory>

#include "core/common/BigInt.h"
#include "core/eth/Contract.h"

class BrevaneDao
{
public:
    // Writes are signed for `chainId`, the chain of the caller's chain row.
    BrevaneDao(eth::Address address, eth::JsonRpcClient client, BigInt chainId);

    static std::shared_ptr<const ethabi::ContractAbi> abi();

    const eth::Contract &contract() const { return m_contract; }

    // One of the six reward reads ("perL1NftReward" ... "perL3NftRewardBRVN")
    // of the month `key`, in units.
    [[nodiscard]] QCoro::Task<BigInt> reward(QString function, QString key) const;
    // The contract takes the month key first.
    [[nodiscard]] QCoro::Task<bool> nftRewardClaims(QString key, BigInt tokenId) const;
    [[nodiscard]] QCoro::Task<QString> claimNftMemberReward(BigInt tokenId, QString key, eth::PrivateKey signer) const;

private:
    eth::Contract m_contract;
    BigInt m_chainId;
};
