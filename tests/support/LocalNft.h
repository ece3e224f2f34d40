#pragma once
// The NFT market's side of the local network profile: the NFT contract
// (MembershipNft: price 2 BRV or 40 BRVN, a stock of 100) and the marketplace
// (NftMarketplace) on the own chain, a few minted and listed tokens, and the
// metadata files and the three fixed pictures on the maker's web host.
//
// Tokens after the profile starts (account 0 is the profile's wallet):
//   #1 account 0, "firefly.json"      #2 account 0, "pug.json", listed (id 1, 2.5 BRV)
//   #3 account 3, "tiger.json", listed (id 2, 3 BRV)
//   #4 account 0, a ".png" picture URI
// The start block setting is the NFT contract's deployment block.
#include <QJsonObject>
#include <QString>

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
