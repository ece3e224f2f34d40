#pragma once
// The marketplace's listing read and its NewListing stream for the NFT
// screen, over the installation's "nftMarketplaceAddress". Holds the caller's
// client and the chain id its writes sign for. Reads throw their failure.
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/common/BigInt.h"
#include "core/contracts/NftMarketplace.h"
#include "core/decimal/Big.h"
#include "core/eth/Contract.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/LogStream.h"
#include "core/nft/NftRecords.h"

class NftMarketPlaceService
{
public:
    // Makes no request.
    NftMarketPlaceService(eth::JsonRpcClient client, BigInt chainId);

    const eth::JsonRpcClient &client() const { return m_client; }
    const BigInt &chainId() const { return m_chainId; }
    QString contractAddress() const;       // lower-case; "" when the setting is no address
    const NftMarketplace &binding() const; // throws FormatError without an address

    [[nodiscard]] QCoro::Task<Listings> getListingData(BigInt listingId) const;
    // The lists' checks: getListingData of many listings as one JSON-RPC
    // batch, each listing's outputs (listingOf reads them) or its own read's
    // error (eth::Contract::readEach); throws FormatError without a contract.
    [[nodiscard]] QCoro::Task<QList<eth::ReadAnswer>> getListings(QList<BigInt> listingIds) const;
    // The outputs of listings(listingId); throws AbiError when they are not.
    static Listings listingOf(const ethabi::Value::List &values);

    // ---- buying, cancelling and listing (NftTradeWrites.cpp) ----
    // The fee estimates answer gas x gas price in whole coins and throw
    // their failure. Buying reads the listing first: an inactive one throws
    // kListingGone, one whose price is no longer `shownPrice` (wei) throws
    // the text of priceChangedText.
    static inline const QString kListingGone = QStringLiteral("Error 1");
    static inline const QString kBoughtMeanwhile = QStringLiteral("Cancel/Buy with someone");
    static inline const QString kPriceChanged = QStringLiteral("The price of this NFT changed");
    static QString priceChangedText(const BigInt &price); // starts with kPriceChanged
    // gas x gas price in whole coins, exact to the wei.
    static Big feeInCoins(const eth::GasEstimate &estimate);
    [[nodiscard]] QCoro::Task<Big> buyNFTGasFee(QString listingId, QString fromAddress, BigInt shownPrice) const;
    // Pays exactly `shownPrice`; kBoughtMeanwhile (nothing sent) when the
    // listing is no longer active, priceChangedText when its price changed.
    [[nodiscard]] QCoro::Task<QString> buyNFT(QString listingId, QString privateKey, BigInt chainId,
                                              BigInt shownPrice) const;
    [[nodiscard]] QCoro::Task<Big> cancelSellGasFee(QString listingId, QString fromAddress) const;
    [[nodiscard]] QCoro::Task<QString> cancelListing(QString listingId, QString privateKey, BigInt chainId) const;
    // listNFT(tokenId, parseEther(price), NFT contract).
    [[nodiscard]] QCoro::Task<Big> sellNFTGasFee(QString price, QString tokenId, QString fromAddress) const;
    [[nodiscard]] QCoro::Task<QString> sellNFT(QString tokenId, QString price, QString privateKey, BigInt chainId) const;

    // Every NewListing log from the earliest block, then live, handed over
    // a batch at a time as they come (eth::streamLogBatches: a long history
    // stalls nothing); the caller reads each with NewListing::fromLog, which
    // refuses a log that is none.
    [[nodiscard]] std::shared_ptr<eth::LogSubscription> getUserNFT(eth::LogSubscription::OnLogs onLogs,
                                                                   eth::LogSubscription::OnError onError) const;

private:
    eth::JsonRpcClient m_client;
    BigInt m_chainId;
    std::optional<NftMarketplace> m_market;
};
