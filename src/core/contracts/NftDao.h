#pragma once
// Binding of the NFT contract (an ERC-721 with minting, a mint price, a stock
// and a level per token), over the ABI
// ":/packages/web3_wallet_backend/assets/abis/nft_dao.abi.json"; functions
// and the Transfer event are chosen by name. Failures are thrown.
#include <QCoroTask>
#include <QString>

#include <memory>

#include "core/common/BigInt.h"
#include "core/eth/Contract.h"

class NftDao
{
public:
    NftDao(eth::Address address, eth::JsonRpcClient client);

    static std::shared_ptr<const ethabi::ContractAbi> abi();

    const eth::Contract &contract() const { return m_contract; }

    [[nodiscard]] QCoro::Task<QString> tokenURI(BigInt tokenId) const;
    [[nodiscard]] QCoro::Task<eth::Address> ownerOf(BigInt tokenId) const;
    [[nodiscard]] QCoro::Task<BigInt> getMintPrice() const;
    [[nodiscard]] QCoro::Task<BigInt> getNftStock() const;
    [[nodiscard]] QCoro::Task<BigInt> nftLevel(BigInt tokenId) const;
    [[nodiscard]] QCoro::Task<BigInt> nftMintTime(BigInt tokenId) const;

private:
    eth::Contract m_contract;
};
