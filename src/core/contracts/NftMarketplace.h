#pragma once
// Binding of the NFT marketplace (fixed-price listings), over the ABI
// ":/packages/web3_wallet_backend/assets/abis/nft_marketplace.abi.json";
// functions and the NewListing event are chosen by name. Failures are thrown.
#include <QCoroTask>

#include <memory>

#include "core/common/BigInt.h"
#include "core/eth/Contract.h"

class NftMarketplace
{
public:
    NftMarketplace(eth::Address address, eth::JsonRpcClient client);

    static std::shared_ptr<const ethabi::ContractAbi> abi();

    const eth::Contract &contract() const { return m_contract; }

    // listings(listingId): id, tokenId, contractAddress, seller, price, isActive.
    [[nodiscard]] QCoro::Task<ethabi::Value::List> listings(BigInt listingId) const;

private:
    eth::Contract m_contract;
};
