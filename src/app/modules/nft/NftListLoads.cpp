// The three NFT lists: each load cancels the list's subscription, requests
// its event stream anew and checks every event against the chain. The maps
// are kept while the history replays; reads of an earlier load are dropped
// and each list applies its events' outcomes in delivery order.
#include <exception>

#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftLogTag.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/settings/InstallSettings.h"

using nft_lists::ListKind;
using nft_lists::Outcome;

namespace {

void logError(const QString &what, const QString &error)
{
    Log::write(kNftLogTag + what + QStringLiteral(" Error == ") + error);
}
} // namespace

const nft_lists::TileMap &NftController::list(Tab tab) const
{
    switch (tab) {
    case ForSell:
        return m_sell.tiles;
    case Store:
        return m_store.tiles;
    default:
        return m_owned.tiles;
    }
}

NftController::ListState &NftController::state(ListKind kind)
{
    switch (kind) {
    case ListKind::ForSell:
        return m_sell;
    case ListKind::Store:
        return m_store;
    default:
        return m_owned;
    }
}

QString NftController::getNftImage(const QString &tokenUri) const
{
    return nft_lists::nftImage(tokenUri, InstallSettings::instance().makerWebHost());
}

void NftController::handleGetOwnedNFT()
{
    async::startDetached(reload(ListKind::Owned), kNftLogTag + QStringLiteral("Owned"));
}

void NftController::handleGetSellNFT()
{
    async::startDetached(reload(ListKind::ForSell), kNftLogTag + QStringLiteral("For Sell"));
}

void NftController::handleGetStoreNFT()
{
    async::startDetached(reload(ListKind::Store), kNftLogTag + QStringLiteral("Store"));
}

QCoro::Task<void> NftController::reload(ListKind kind)
{
    auto alive = guard();
    if (!m_nftDaoService || !m_nftMarketPlaceService || !alive)
        co_return;
    ListState &list = state(kind);
    const quint64 generation = ++list.generation;
    list.order = {};
    if (const std::shared_ptr<eth::LogSubscription> previous = std::exchange(list.subscription, {})) {
        co_await previous->cancel();
        if (!alive || generation != list.generation)
            co_return; // closed, or a newer load took over meanwhile
    }
    auto onError = [what = kind == ListKind::Owned ? QStringLiteral("Owned") : QStringLiteral("Listing")](
                       const QString &error) { logError(what, error); };
    if (kind == ListKind::Owned)
        list.subscription = m_nftDaoService->getAllNFT(
            [this, generation](const Transfer &event) { onTransfer(generation, event); }, onError);
    else
        list.subscription = m_nftMarketPlaceService->getUserNFT(
            [this, kind, generation](const NewListing &event) { onNewListing(kind, generation, event); }, onError);
}

void NftController::onTransfer(quint64 generation, Transfer event)
{
    if (isClosed() || generation != m_owned.generation)
        return;
    const qint64 sequence = m_owned.order.next();
    async::startDetached(checkOwned(generation, sequence, std::move(event)), kNftLogTag + QStringLiteral("Owned"));
}

void NftController::onNewListing(ListKind kind, quint64 generation, NewListing event)
{
    ListState &list = state(kind);
    if (isClosed() || generation != list.generation)
        return;
    const qint64 sequence = list.order.next();
    async::startDetached(checkListing(kind, generation, sequence, std::move(event)), kNftLogTag + QStringLiteral("Listing"));
}

QCoro::Task<void> NftController::checkOwned(quint64 generation, qint64 sequence, Transfer event)
{
    auto alive = guard();
    const QString wallet = m_wallet.walletAddress.toLower();
    Outcome outcome = Outcome::remove(event.tokenId);
    if (nft_lists::ownedNeedsOwner(event, wallet)) {
        const NftDaoService service = *m_nftDaoService;
        try {
            const QString owner = co_await service.checkOwner(event.tokenId);
            if (!alive)
                co_return;
            if (nft_lists::ownedKeeps(owner, wallet)) {
                const QString uri = co_await service.getTokenURI(event.tokenId);
                if (!alive)
                    co_return;
                outcome = Outcome::add(event.tokenId, uri, getNftImage(uri));
            }
        } catch (const std::exception &error) {
            logError(QStringLiteral("Owned"), errorText(error));
            outcome = Outcome::skip();
        }
    }
    if (!alive)
        co_return;
    settle(ListKind::Owned, generation, sequence, std::move(outcome));
}

QCoro::Task<void> NftController::checkListing(ListKind kind, quint64 generation, qint64 sequence, NewListing event)
{
    auto alive = guard();
    const QString wallet = m_wallet.walletAddress.toLower();
    Outcome outcome = Outcome::remove(event.tokenId);
    if (nft_lists::listingNeedsRead(kind, event, wallet)) {
        const NftMarketPlaceService market = *m_nftMarketPlaceService;
        const NftDaoService nft = *m_nftDaoService;
        try {
            const Listings listing = co_await market.getListingData(event.listingId);
            if (!alive)
                co_return;
            outcome = Outcome::remove(listing.tokenId);
            if (nft_lists::listingKeeps(kind, listing, wallet)) {
                const QString uri = co_await nft.getTokenURI(listing.tokenId);
                if (!alive)
                    co_return;
                outcome = Outcome::add(listing.tokenId, uri, getNftImage(uri), listing);
            }
        } catch (const std::exception &error) {
            logError(QStringLiteral("Listing"), errorText(error));
            outcome = Outcome::skip();
        }
    }
    if (!alive)
        co_return;
    settle(kind, generation, sequence, std::move(outcome));
}

void NftController::settle(ListKind kind, quint64 generation, qint64 sequence, Outcome outcome)
{
    ListState &list = state(kind);
    if (generation != list.generation)
        return; // a later load replays the history again
    for (const Outcome &due : list.order.complete(sequence, std::move(outcome)))
        list.tiles.apply(due);
    update();
}
