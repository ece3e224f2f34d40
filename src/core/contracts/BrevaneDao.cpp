/*
 * Reads reward data from a contract and sends reward claims to it through eth::Contract. The reads
 * share two coroutines that differ only in how they decode the answer; the claim hands over the
 * caller's key and the stored chain id.
 */
#include "core/contracts/BrevaneDao.h"

namespace {
// The parameters are values, so they live in the coroutine frame across the await.
QCoro::Task<BigInt> readDaoInteger(eth::Contract contract, QString function, ethabi::Value::List args)
{
    const ethabi::Value answer = co_await contract.readOne(std::move(function), std::move(args));
    co_return answer.toInteger();
}
QCoro::Task<bool> readDaoBool(eth::Contract contract, QString function, ethabi::Value::List args)
{
    const ethabi::Value answer = co_await contract.readOne(std::move(function), std::move(args));
    co_return answer.toBool();
}
} // namespace

BrevaneDao::BrevaneDao(eth::Address address, eth::JsonRpcClient client, BigInt chainId)
    : m_contract(abi(), address, std::move(client)), m_chainId(std::move(chainId))
{
}

std::shared_ptr<const ethabi::ContractAbi> BrevaneDao::abi()
{
    // The ABI is parsed on the first call; if that throws, the next call tries again.
    static const auto parsed = std::make_shared<const ethabi::ContractAbi>(
        ethabi::ContractAbi::fromFile(QStringLiteral(":/abis/brevane_dao.abi.json")));
    return parsed;
}

// `function` names a contract function that takes the key alone and answers an integer.
QCoro::Task<BigInt> BrevaneDao::reward(QString function, QString key) const
{
    return readDaoInteger(m_contract, std::move(function), {std::move(key)});
}

QCoro::Task<bool> BrevaneDao::nftRewardClaims(QString key, BigInt tokenId) const
{
    return readDaoBool(m_contract, QStringLiteral("nftRewardClaims"), {std::move(key), std::move(tokenId)});
}

QCoro::Task<QString> BrevaneDao::claimNftMemberReward(BigInt tokenId, QString key, eth::PrivateKey signer) const
{
    // The token id comes first here, while nftRewardClaims() takes the key first.
    return m_contract.write(QStringLiteral("claimNftMemberReward"), {std::move(tokenId), std::move(key)}, std::move(signer),
                            m_chainId);
}
