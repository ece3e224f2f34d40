/*
 * Reads monthly reward figures and claimed flags from the DAO contract and sends claims to it. The
 * public methods are plain forwarders: they copy the optional binding into file-local coroutines,
 * which hold their arguments themselves. The binding is set once, in the constructor. When it is
 * empty, daoOrThrow throws inside the coroutine's try block, so the caller gets that operation's
 * failure answer.
 */
#include "core/nft/BrevaneDaoService.h"

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Units.h"
#include "core/nft/NftTokenId.h"
#include "core/settings/InstallSettings.h"

namespace {

// The reference points into the caller's optional. In the coroutines that is a parameter kept in
// the coroutine frame, so it stays valid across a co_await.
const BrevaneDao &daoOrThrow(const std::optional<BrevaneDao> &dao)
{
    if (!dao)
        throw eth::FormatError("the reward DAO address of this installation is not a valid address");
    return *dao;
}

// The coroutines get copies: a task may outlive the service it came from.
QCoro::Task<std::optional<QString>> reward(std::optional<BrevaneDao> dao, QString function, QString key)
{
    try {
        const BigInt units = co_await daoOrThrow(dao).reward(function, key);
        // 250000000000000000 units become "0.250000000000000000".
        co_return eth::formatUnits(units, 18);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("NFT :: %1 Error == %2").arg(function, errorText(e)));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> claimed(std::optional<BrevaneDao> dao, QString nftId, QString key)
{
    try {
        const BigInt tokenId = nft_token_id::parse(nftId);
        // The binding takes the month key first here, but the token id first in
        // claimNftMemberReward.
        co_return co_await daoOrThrow(dao).nftRewardClaims(key, tokenId);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("NFT :: nftRewardClaims Error == ") + errorText(e));
    }
    // Reached after an exception: a missing DAO address or an id whose parsing throws is answered
    // like a failed read.
    co_return true;
}

QCoro::Task<QString> claim(std::optional<BrevaneDao> dao, QString nftId, QString key, QString privateKey)
{
    try {
        const BigInt tokenId = nft_token_id::parse(nftId);
        const BrevaneDao &d = daoOrThrow(dao);
        co_return co_await d.claimNftMemberReward(tokenId, key, eth::PrivateKey::fromHex(privateKey));
    } catch (const eth::UnconfirmedBroadcastError &) {
        throw; // it may have been sent: the caller follows its own hash
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("NFT :: claimNftMemberReward Error == ") + errorText(e));
        // A hash and an error's text come back in the same QString, so the caller has to tell them
        // apart by their form.
        co_return errorText(e);
    }
}

} // namespace

BrevaneDaoService::BrevaneDaoService(eth::JsonRpcClient client, BigInt chainId)
{
    // An address that does not parse leaves m_dao empty without a word here; the later calls log
    // it.
    if (const auto address = eth::Address::tryParse(InstallSettings::instance().rewardDaoContractAddress()))
        m_dao.emplace(*address, std::move(client), std::move(chainId));
}

// The function name passed on by these six getters selects the contract's getter and also labels
// the log line of a failure.
QCoro::Task<std::optional<QString>> BrevaneDaoService::getNftL1Reward(QString key) const
{
    return reward(m_dao, QStringLiteral("perL1NftReward"), std::move(key));
}
QCoro::Task<std::optional<QString>> BrevaneDaoService::getNftL2Reward(QString key) const
{
    return reward(m_dao, QStringLiteral("perL2NftReward"), std::move(key));
}
QCoro::Task<std::optional<QString>> BrevaneDaoService::getNftL3Reward(QString key) const
{
    return reward(m_dao, QStringLiteral("perL3NftReward"), std::move(key));
}
QCoro::Task<std::optional<QString>> BrevaneDaoService::getNftL1RewardBRVN(QString key) const
{
    return reward(m_dao, QStringLiteral("perL1NftRewardBRVN"), std::move(key));
}
QCoro::Task<std::optional<QString>> BrevaneDaoService::getNftL2RewardBRVN(QString key) const
{
    return reward(m_dao, QStringLiteral("perL2NftRewardBRVN"), std::move(key));
}
QCoro::Task<std::optional<QString>> BrevaneDaoService::getNftL3RewardBRVN(QString key) const
{
    return reward(m_dao, QStringLiteral("perL3NftRewardBRVN"), std::move(key));
}

QCoro::Task<bool> BrevaneDaoService::nftRewardClaims(QString nftId, QString key) const
{
    return claimed(m_dao, std::move(nftId), std::move(key));
}

QCoro::Task<QString> BrevaneDaoService::claimNftMemberReward(QString nftId, QString key, QString privateKey) const
{
    return claim(m_dao, std::move(nftId), std::move(key), std::move(privateKey));
}
