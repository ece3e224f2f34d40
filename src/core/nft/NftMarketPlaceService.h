#pragma once
// The marketplace's listing read and its NewListing stream for the NFT
// screen, over the installation's "nftMarketplaceAddress". Holds the caller's
// client and the chain id its writes sign for. Reads throw their failure.
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/common/BigInt.h"
#include "core/contracts/NftMarketplace.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/LogStream.h"
#include "core/nft/NftRecords.h"

class NftMarketPlaceService
{
public:
    using OnNewListing = std::function<void(const NewListing &)>;

    // Makes no request.
    NftMarketPlaceService(eth::JsonRpcClient client, BigInt chainId);

    const eth::JsonRpcClient &client() const { return m_client; }
    const BigInt &chainId() const { return m_chainId; }
    QString contractAddress() const;       // lower-case; "" when the setting is no address
    const NftMarketplace &binding() const; // throws FormatError without an address

    [[nodiscard]] QCoro::Task<Listings> getListingData(BigInt listingId) const;

    // Every NewListing event from the earliest block, then live.
    [[nodiscard]] std::shared_ptr<eth::LogSubscription> getUserNFT(OnNewListing onListing,
                                                                   eth::LogSubscription::OnError onError) const;

private:
    eth::JsonRpcClient m_client;
    BigInt m_chainId;
    std::optional<NftMarketplace> m_market;
};
