/*
 * Reads marketplace listings, singly or as a batch, and streams the NewListing logs. The reads run
 * in file-local coroutines on a copy of the binding, so they do not depend on the service staying
 * alive. A single read is decoded here through listingOf, while a batch hands back raw answers for
 * the caller to pass to it. Without a marketplace address the reads throw when awaited, and the
 * stream calls its error callback.
 */
#include "core/nft/NftMarketPlaceService.h"

#include "core/abi/AbiError.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"
#include "core/settings/InstallSettings.h"

namespace {

NftMarketplace marketOrThrow(const std::optional<NftMarketplace> &market)
{
    if (!market)
        throw eth::FormatError("the NFT marketplace address of this installation is not a valid address");
    return *market;
}

QCoro::Task<Listings> listing(std::optional<NftMarketplace> market, BigInt listingId)
{
    // The copy returned by marketOrThrow is a temporary that lives until the awaited read has
    // finished.
    const ethabi::Value::List values = co_await marketOrThrow(market).listings(listingId);
    co_return NftMarketPlaceService::listingOf(values);
}

QCoro::Task<QList<eth::ReadAnswer>> listingsOf(std::optional<NftMarketplace> market, QList<BigInt> listingIds)
{
    const NftMarketplace binding = marketOrThrow(market);
    // One read per id, in the order given, so answer i belongs to listingIds[i]; the answers do
    // not have to be matched by their contents.
    auto make = [listingIds = std::move(listingIds)] {
        QList<eth::ContractRead> reads;
        reads.reserve(listingIds.size());
        for (const BigInt &id : listingIds)
            reads.append(eth::ContractRead{QStringLiteral("listings"), ethabi::Value::List{ethabi::Value(id)}});
        return reads;
    };
    co_return co_await binding.contract().readEach(std::move(make));
}

} // namespace

NftMarketPlaceService::NftMarketPlaceService(eth::JsonRpcClient client, BigInt chainId)
    : m_client(std::move(client)), m_chainId(std::move(chainId))
{
    // An address that does not parse leaves m_market empty, which the methods below test before
    // use.
    if (const auto address = eth::Address::tryParse(InstallSettings::instance().nftMarketplaceAddress()))
        m_market.emplace(*address, m_client);
}

QString NftMarketPlaceService::contractAddress() const
{
    return m_market ? m_market->contract().address().toHex() : QString();
}

const NftMarketplace &NftMarketPlaceService::binding() const
{
    if (!m_market)
        throw eth::FormatError("the NFT marketplace address of this installation is not a valid address");
    return *m_market;
}

QCoro::Task<Listings> NftMarketPlaceService::getListingData(BigInt listingId) const
{
    return listing(m_market, std::move(listingId));
}

QCoro::Task<QList<eth::ReadAnswer>> NftMarketPlaceService::getListings(QList<BigInt> listingIds) const
{
    return listingsOf(m_market, std::move(listingIds));
}

// The seller is lower-cased so that it can be compared as text with other lower-case addresses,
// such as those from toHex.
Listings NftMarketPlaceService::listingOf(const ethabi::Value::List &values)
{
    // Checked before the positions are read, since at() must not go past the end: five outputs
    // throw here, while extra ones after the sixth are ignored.
    if (values.size() < 6)
        throw ethabi::AbiError(QStringLiteral("listings: %1 outputs, expected 6").arg(values.size()));
    // id, tokenId, contractAddress (not kept), seller, price, isActive
    return Listings{values.at(0).toInteger(), values.at(1).toInteger(), values.at(3).toString().toLower(),
                    values.at(4).toInteger(), values.at(5).toBool()};
}

std::shared_ptr<eth::LogSubscription> NftMarketPlaceService::getUserNFT(eth::LogSubscription::OnLogs onLogs,
                                                                        eth::LogSubscription::OnError onError) const
{
    const QString address = contractAddress();
    if (address.isEmpty()) {
        // Called before the return, so the caller hears of the error before it receives the null
        // subscription.
        onError(QStringLiteral("the NFT marketplace address of this installation is not a valid address"));
        return {};
    }
    const eth::LogFilter filter{address, eth::toHex(NftMarketplace::abi()->event(QStringLiteral("NewListing")).topic0()),
                                QStringLiteral("earliest")};
    return eth::streamLogBatches(m_client, filter, std::move(onLogs), std::move(onError));
}
