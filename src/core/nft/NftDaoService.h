#pragma once
// The NFT contract at the installation's "nftContractAddress": the reads of
// one token that its member rewards depend on. Creating it makes no request;
// nothing throws: a failure is logged and answered as nothing.
#include <QCoroTask>
#include <QString>

#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/Contract.h"
#include "core/eth/JsonRpcClient.h"

class NftDaoService
{
public:
    // Writes sign for `chainId`, the chain of the caller's chain row.
    NftDaoService(eth::JsonRpcClient client, BigInt chainId);

    // The token's level (nftLevel) as decimal text.
    [[nodiscard]] QCoro::Task<std::optional<QString>> getNftLevel(QString nftId) const;
    // The token's mint time (nftMintTime), seconds since the epoch, as decimal text.
    [[nodiscard]] QCoro::Task<std::optional<QString>> nftMintTime(QString nftId) const;

private:
    std::optional<eth::Contract> m_contract;
    BigInt m_chainId;
};
