#pragma once
// The NFT member rewards' side of the local network profile on the own chain:
// the reward DAO (NftRewardDao), funded with coins and BRVN, with rewards set
// for every month of the last two years, over an NFT contract that mints to
// anyone for its owner and sets levels and mint times (mintTo, setNftLevel,
// setNftMintTime; MemberNft when no NFT contract is given): three NFTs of the
// funded wallet, one per level, minted three months ago (level 1), fourteen
// months ago (level 2) and this month (level 3).
#include <QJsonObject>
#include <QString>

#include <array>

#include "core/abi/AbiValue.h"
#include "core/common/BigInt.h"
#include "support/Ganache.h"

namespace testing_support {

class LocalNftRewards
{
public:
    // Rewards per NFT and month, in units, by level 1, 2, 3.
    static const std::array<BigInt, 3> kCoinRewards;
    static const std::array<BigInt, 3> kBrvnRewards;

    // Deploys the DAO (and MemberNft when `nftContract` is "") from
    // `deployerIndex`, which must hold BRVN to fund the DAO and own the NFT
    // contract, and mints the NFTs to `owner`.
    LocalNftRewards(const Ganache &chain, int deployerIndex, const QString &brvn, const QString &owner,
                    const QString &nftContract = QString());

    QString dao() const { return m_dao; } // lower case
    QString nft() const { return m_nft; }
    // The settings that point the wallet at them (the NFT contract's only
    // when it was deployed here).
    QJsonObject settings() const;
    // The ids minted to the profile's owner, by level 1, 2, 3.
    std::array<BigInt, 3> profileNfts() const { return m_profileNfts; }

    // ---- scripted state ----
    // Mints a token to `owner` with this level and mint time; its id.
    BigInt addMember(const QString &owner, int level, qint64 mintTime) const;
    void setRewards(const QString &key, const std::array<BigInt, 3> &coin, const std::array<BigInt, 3> &brvn) const;
    // The month's level-1 coin reward reverts from now on.
    void breakL1Reward(const QString &key) const;
    bool claimed(const QString &key, const BigInt &tokenId) const;

private:
    void call(const QString &contract, const QString &artifact, const QString &function,
              const ethabi::Value::List &args) const;

    const Ganache &m_chain;
    int m_deployer;
    QString m_dao;
    QString m_nft;
    bool m_ownNft = false;
    std::array<BigInt, 3> m_profileNfts;
};

} // namespace testing_support
