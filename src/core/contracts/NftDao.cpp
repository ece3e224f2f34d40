/*
 * Reads single values from the NFT contract. Each read hands the function name and arguments to
 * the contract_reads helper for its result type, which awaits the answer and converts it. The
 * object holds just the contract, with no key or chain id, as its own methods send no
 * transactions.
 */
#include "core/contracts/NftDao.h"

#include "core/contracts/ContractReads.h"

NftDao::NftDao(eth::Address address, eth::JsonRpcClient client) : m_contract(abi(), address, std::move(client)) {}

std::shared_ptr<const ethabi::ContractAbi> NftDao::abi()
{
    // Loaded from the Qt resource on first use, then shared by all instances.
    static const auto parsed = std::make_shared<const ethabi::ContractAbi>(
        ethabi::ContractAbi::fromFile(QStringLiteral(":/packages/web3_wallet_backend/assets/abis/nft_dao.abi.json")));
    return parsed;
}

QCoro::Task<QString> NftDao::tokenURI(BigInt tokenId) const
{
    return contract_reads::text(m_contract, QStringLiteral("tokenURI"), {tokenId});
}

QCoro::Task<eth::Address> NftDao::ownerOf(BigInt tokenId) const
{
    // The ERC-721 standard has ownerOf revert for a token nobody owns, so expect an exception
    // there and not the zero address.
    return contract_reads::address(m_contract, QStringLiteral("ownerOf"), {tokenId});
}

QCoro::Task<BigInt> NftDao::getMintPrice() const
{
    return contract_reads::integer(m_contract, QStringLiteral("getMintPrice"), {});
}

QCoro::Task<BigInt> NftDao::getNftStock() const
{
    return contract_reads::integer(m_contract, QStringLiteral("getNftStock"), {});
}

QCoro::Task<BigInt> NftDao::nftLevel(BigInt tokenId) const
{
    return contract_reads::integer(m_contract, QStringLiteral("nftLevel"), {tokenId});
}

QCoro::Task<BigInt> NftDao::nftMintTime(BigInt tokenId) const
{
    return contract_reads::integer(m_contract, QStringLiteral("nftMintTime"), {tokenId});
}
