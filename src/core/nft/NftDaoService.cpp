#include "core/nft/NftDaoService.h"

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/eth/EthErrors.h"
#include "core/nft/NftTokenId.h"
#include "core/settings/InstallSettings.h"

namespace {

// The NFT contract's token reads, chosen by name.
const char kTokenReadsAbi[] = R"([
  {"type": "function", "name": "nftLevel", "stateMutability": "view",
   "inputs": [{"name": "", "type": "uint256"}], "outputs": [{"name": "", "type": "uint256"}]},
  {"type": "function", "name": "nftMintTime", "stateMutability": "view",
   "inputs": [{"name": "", "type": "uint256"}], "outputs": [{"name": "", "type": "uint256"}]}
])";

std::shared_ptr<const ethabi::ContractAbi> tokenReadsAbi()
{
    static const auto parsed = std::make_shared<const ethabi::ContractAbi>(
        ethabi::ContractAbi::fromJson(QByteArray(kTokenReadsAbi)));
    return parsed;
}

QCoro::Task<std::optional<QString>> readNumber(std::optional<eth::Contract> contract, QString function, QString nftId)
{
    try {
        const BigInt tokenId = nft_token_id::parse(nftId);
        if (!contract)
            throw eth::FormatError("the NFT contract address of this installation is not a valid address");
        ethabi::Value::List args{tokenId};
        const ethabi::Value answer = co_await contract->readOne(function, std::move(args));
        co_return QString::fromStdString(answer.toInteger().str());
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("NFT :: %1 Error == %2").arg(function, errorText(e)));
    }
    co_return std::nullopt;
}

} // namespace

NftDaoService::NftDaoService(eth::JsonRpcClient client, BigInt chainId) : m_chainId(std::move(chainId))
{
    if (const auto address = eth::Address::tryParse(InstallSettings::instance().nftContractAddress()))
        m_contract.emplace(tokenReadsAbi(), *address, std::move(client));
}

QCoro::Task<std::optional<QString>> NftDaoService::getNftLevel(QString nftId) const
{
    return readNumber(m_contract, QStringLiteral("nftLevel"), std::move(nftId));
}

QCoro::Task<std::optional<QString>> NftDaoService::nftMintTime(QString nftId) const
{
    return readNumber(m_contract, QStringLiteral("nftMintTime"), std::move(nftId));
}
