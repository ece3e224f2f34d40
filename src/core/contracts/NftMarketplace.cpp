/*
 * Fetches one marketplace listing by its id, through an ABI that is loaded once and shared.
 */
#include "core/contracts/NftMarketplace.h"

NftMarketplace::NftMarketplace(eth::Address address, eth::JsonRpcClient client)
    : m_contract(abi(), address, std::move(client))
{
}

std::shared_ptr<const ethabi::ContractAbi> NftMarketplace::abi()
{
    static const auto parsed = std::make_shared<const ethabi::ContractAbi>(ethabi::ContractAbi::fromFile(
        QStringLiteral(":/packages/web3_wallet_backend/assets/abis/nft_marketplace.abi.json")));
    return parsed;
}

QCoro::Task<ethabi::Value::List> NftMarketplace::listings(BigInt listingId) const
{
    // Uses read, not readOne: the outputs come back as one list, and the caller picks them by
    // position.
    return m_contract.read(QStringLiteral("listings"), {listingId});
}
