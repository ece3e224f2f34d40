#pragma once
// The NFT market's side of the local network profile: the NFT contract
// (MembershipNft: price 2 BRV, or in BRVN the router's quote of it once
// completeProfile gave it the router, 40 BRVN before; a stock of 100) and the
// marketplace (NftMarketplace) on the own chain, a few minted and listed
// tokens, and the metadata files and the three fixed pictures on the maker's
// web host.
//
// Tokens after the profile starts (account 0 is the profile's wallet):
//   #1 account 0, "firefly.json"      #2 account 0, "pug.json", listed (id 1, 2.5 BRV)
//   #3 account 3, "tiger.json", listed (id 2, 3 BRV)
//   #4 account 0, a ".png" picture URI
//   #5 to #7 the member NFTs (LocalNftRewards), with the three animals'
//   metadata once completeProfile ran
// The start block setting is the NFT contract's deployment block.
#include <QJsonObject>
#include <QString>

#include <array>

#include "core/common/BigInt.h"
#include "support/Ganache.h"
#include "support/HttpFake.h"

namespace testing_support {

class LocalNft
{
public:
    static constexpr int kOtherOwnerIndex = 3;
    static constexpr int kStock = 100;

    LocalNft(const Ganache &chain, HttpFake &webHost, const QString &nodeToken, int deployerIndex);

    QString nft() const { return m_nft; }       // lower case
    QString market() const { return m_market; } // lower case
    qint64 startBlock() const { return m_startBlock; }
    // The settings that point the wallet at them.
    QJsonObject settings() const;
    // A token URI on the web host for a metadata file ("pug.json").
    QString metadataUri(const QString &file) const;

    // The profile's last step, once the router and the member NFTs exist: BRVN
    // mints draw the router's quote, and the member NFTs get pictures.
    void completeProfile(const QString &router, const QString &wrappedCoin, const std::array<BigInt, 3> &members) const;

    // ---- scripted writes (mined; return what they made) ----
    BigInt mintTo(const QString &to, const QString &uri) const; // the token id
    // Approves the marketplace and lists; the listing id.
    BigInt list(int ownerIndex, const BigInt &tokenId, const BigInt &price) const;
    void cancel(int sellerIndex, const BigInt &listingId) const;
    void buy(int buyerIndex, const BigInt &listingId, const BigInt &price) const;
    void setListingPrice(int sellerIndex, const BigInt &listingId, const BigInt &price) const;
    void transfer(int fromIndex, const QString &to, const BigInt &tokenId) const;
    void setStock(int stock) const;
    void setMintPrice(const BigInt &price, const BigInt &priceBrvn) const;
    void setNftLevel(const BigInt &tokenId, int level) const;
    void setNftMintTime(const BigInt &tokenId, qint64 time) const;
    void setTokenUri(const BigInt &tokenId, const QString &uri) const;
    // `count` logs under the NFT contract's Transfer signature from id
    // `firstId` on: ERC-721 shaped ones to `to` of ids never minted when
    // `asTokens`, else ERC-20 shaped ones that are no NFT Transfer at all.
    void forgeTransfers(const QString &to, const BigInt &firstId, int count, bool asTokens) const;

private:
    void send(int fromIndex, const QString &to, const QByteArray &data, const BigInt &value = 0) const;

    const Ganache &m_chain;
    HttpFake &m_webHost;
    int m_deployer;
    QString m_nft;
    QString m_market;
    qint64 m_startBlock = 0;
};

} // namespace testing_support
