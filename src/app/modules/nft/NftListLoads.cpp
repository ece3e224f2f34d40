// The three NFT lists: each load cancels the list's subscription, requests
// its event stream anew and checks every event against the chain. The maps
// are kept while the history replays. However many logs come at once, they
// are only stored as they arrive; each turn of the event loop reads a batch
// of them, keeps at most kChecksInFlight checks running per list, applies
// the outcomes that settled and redraws once. Per token the latest event
// decides (nft_lists::EventFlow); reads of an earlier load are dropped.
#include <QElapsedTimer>

#include <exception>

#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftLogTag.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/OutsideText.h"
#include "core/settings/InstallSettings.h"

using nft_lists::EventFlow;
using nft_lists::ListKind;
using nft_lists::Outcome;

namespace {

QString listName(ListKind kind)
{
    switch (kind) {
    case ListKind::ForSell:
        return QStringLiteral("For Sell");
    case ListKind::Store:
        return QStringLiteral("Store");
    default:
        return QStringLiteral("Owned");
    }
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
    return const_cast<ListState &>(std::as_const(*this).state(kind));
}

const NftController::ListState &NftController::state(ListKind kind) const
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

bool NftController::isLoading(Tab tab) const
{
    const ListKind kind = tab == ForSell ? ListKind::ForSell : tab == Store ? ListKind::Store : ListKind::Owned;
    return checksPending(state(kind));
}

QString NftController::getNftImage(const QString &tokenUri) const
{
    return nft_lists::nftImage(tokenUri, InstallSettings::instance().makerWebHost());
}

void NftController::handleGetOwnedNFT()
{
    requestReload(ListKind::Owned);
}

void NftController::handleGetSellNFT()
{
    requestReload(ListKind::ForSell);
}

void NftController::handleGetStoreNFT()
{
    requestReload(ListKind::Store);
}

bool NftController::checksPending(const ListState &list) const
{
    return !list.inbox.empty() || !list.flow.idle() || !list.settled.isEmpty();
}

void NftController::requestReload(ListKind kind)
{
    ListState &list = state(kind);
    // A load that still checks its events runs to its end: starting over
    // would throw its work away, and a long list would never finish.
    if (checksPending(list)) {
        list.reloadWanted = true;
        return;
    }
    async::startDetached(reload(kind), kNftLogTag + listName(kind));
}

QCoro::Task<void> NftController::reload(ListKind kind)
{
    auto alive = guard();
    if (!m_nftDaoService || !m_nftMarketPlaceService || !alive)
        co_return;
    ListState &list = state(kind);
    const quint64 generation = ++list.generation;
    list.reloadWanted = false;
    list.historyRead = false;
    list.inbox.clear();
    list.flow.clear();
    list.settled.clear();
    if (const std::shared_ptr<eth::LogSubscription> previous = std::exchange(list.subscription, {})) {
        co_await previous->cancel();
        if (!alive || generation != list.generation)
            co_return; // closed, or a newer load took over meanwhile
    }
    auto onError = [what = listName(kind)](const QString &error) {
        Log::write(kNftLogTag + what + QStringLiteral(" Error == ") + outside_text::bounded(error));
    };
    auto onLog = [this, kind, generation](const QJsonObject &log) { this->onLog(kind, generation, log); };
    if (kind == ListKind::Owned)
        list.subscription = m_nftDaoService->getAllNFT(std::move(onLog), std::move(onError));
    else
        list.subscription = m_nftMarketPlaceService->getUserNFT(std::move(onLog), std::move(onError));
    list.subscription->whenHistoryEnds(
        [this, kind, generation](bool complete) { onHistoryEnd(kind, generation, complete); });
}

void NftController::onHistoryEnd(ListKind kind, quint64 generation, bool complete)
{
    ListState &list = state(kind);
    if (isClosed() || generation != list.generation)
        return;
    // Every log of the history is in the inbox now: the list is whole once
    // they have been read and checked.
    list.historyRead = complete;
    scheduleTurn();
}

void NftController::onLog(ListKind kind, quint64 generation, const QJsonObject &log)
{
    ListState &list = state(kind);
    if (isClosed() || generation != list.generation)
        return;
    // Only kept here: a history of 100,000 logs arrives in one go.
    list.inbox.push_back(log);
    scheduleTurn();
}

void NftController::scheduleTurn()
{
    if (isClosed())
        return;
    if (!m_turnTimer.isActive())
        m_turnTimer.start();
}

void NftController::turn()
{
    if (isClosed())
        return;
    bool changed = false;
    bool more = false;
    for (ListState *list : {&m_owned, &m_sell, &m_store}) {
        changed = readLogs(*list) || changed;
        changed = applySettled(*list) || changed;
        startChecks(*list);
        more = more || !list->inbox.empty();
        if (list->reloadWanted && !checksPending(*list))
            async::startDetached(reload(list->kind), kNftLogTag + listName(list->kind));
    }
    if (!m_forSellKnown && m_sell.historyRead && !checksPending(m_sell)) {
        m_forSellKnown = true;
        changed = true;
    }
    if (more)
        scheduleTurn();
    if (changed)
        update();
}

bool NftController::readLogs(ListState &list)
{
    const QString wallet = m_wallet.walletAddress.toLower();
    bool changed = false;
    int notEvents = 0;
    QElapsedTimer spent;
    spent.start();
    for (int n = 0; n < kLogsPerTurn && !list.inbox.empty(); ++n) {
        // A slow machine reads fewer per turn: the window stays responsive.
        if (n % 16 == 15 && spent.elapsed() >= kTurnBudgetMs)
            break;
        const QJsonObject log = std::move(list.inbox.front());
        list.inbox.pop_front();
        if (list.kind == ListKind::Owned) {
            const std::optional<Transfer> event = Transfer::fromLog(log);
            if (!event) {
                ++notEvents;
                continue;
            }
            const QString id = nft_lists::idText(event->tokenId);
            if (nft_lists::ownedNeedsOwner(*event, wallet)) {
                list.flow.queue(EventFlow::Check{0, id, event->tokenId, 0});
                continue;
            }
            const qint64 place = list.flow.decided(id);
            changed = list.tiles.apply(Outcome::remove(event->tokenId), place) || changed;
            list.flow.applied(id, place);
            continue;
        }
        const std::optional<NewListing> event = NewListing::fromLog(log);
        if (!event) {
            ++notEvents;
            continue;
        }
        const QString id = nft_lists::idText(event->tokenId);
        if (nft_lists::listingNeedsRead(list.kind, *event, wallet)) {
            list.flow.queue(EventFlow::Check{0, id, event->tokenId, event->listingId});
            continue;
        }
        const qint64 place = list.flow.decided(id);
        changed = list.tiles.apply(Outcome::remove(event->tokenId), place) || changed;
        list.flow.applied(id, place);
    }
    if (notEvents > 0)
        countSkipped(list, notEvents);
    return changed;
}

void NftController::startChecks(ListState &list)
{
    while (list.flow.running() < kChecksInFlight) {
        std::optional<EventFlow::Check> check = list.flow.start();
        if (!check)
            return;
        async::startDetached(runCheck(list.kind, list.generation, std::move(*check)), kNftLogTag + listName(list.kind));
    }
}

bool NftController::applySettled(ListState &list)
{
    bool changed = false;
    const QList<Settled> settled = std::exchange(list.settled, {});
    for (const Settled &s : settled) {
        if (!list.flow.finished(s.check))
            continue; // a later event of its token decides
        changed = list.tiles.apply(s.outcome, s.check.place) || changed;
        list.flow.applied(s.check.id, s.check.place);
    }
    return changed;
}

QCoro::Task<void> NftController::runCheck(ListKind kind, quint64 generation, EventFlow::Check check)
{
    auto alive = guard();
    Outcome outcome;
    QString error;
    try {
        if (kind == ListKind::Owned)
            outcome = co_await checkOwned(check);
        else
            outcome = co_await checkListing(kind, check);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!alive)
        co_return;
    ListState &list = state(kind);
    if (generation != list.generation)
        co_return; // a later load replays the history again
    if (!error.isEmpty())
        countSkipped(list, 0, error); // nothing changes for a failed read
    list.settled.append(Settled{std::move(check), std::move(outcome)});
    scheduleTurn();
}

QCoro::Task<Outcome> NftController::checkOwned(EventFlow::Check check)
{
    auto alive = guard();
    const QString wallet = m_wallet.walletAddress.toLower();
    const NftDaoService service = *m_nftDaoService;
    const QString owner = co_await service.checkOwner(check.tokenId);
    if (!alive || !nft_lists::ownedKeeps(owner, wallet))
        co_return Outcome::remove(check.tokenId);
    const QString uri = co_await service.getTokenURI(check.tokenId);
    if (!alive)
        co_return Outcome::skip();
    co_return Outcome::add(check.tokenId, uri, getNftImage(uri));
}

QCoro::Task<Outcome> NftController::checkListing(ListKind kind, EventFlow::Check check)
{
    auto alive = guard();
    const QString wallet = m_wallet.walletAddress.toLower();
    const NftMarketPlaceService market = *m_nftMarketPlaceService;
    const NftDaoService nft = *m_nftDaoService;
    const Listings listing = co_await market.getListingData(check.listingId);
    if (!alive)
        co_return Outcome::skip();
    if (!nft_lists::listingKeeps(kind, listing, wallet))
        co_return Outcome::remove(listing.tokenId);
    const QString uri = co_await nft.getTokenURI(listing.tokenId);
    if (!alive)
        co_return Outcome::skip();
    co_return Outcome::add(listing.tokenId, uri, getNftImage(uri), listing);
}

void NftController::countSkipped(ListState &list, int notEvents, const QString &readError)
{
    list.skipped.notEvents += notEvents;
    if (!readError.isEmpty()) {
        if (list.skipped.failedReads++ == 0)
            list.skipped.firstError = outside_text::bounded(readError);
    }
    // One counted line for a flood, written once it has stopped for a
    // second (or after ten seconds of it), not a line per event.
    if (!m_skippedTimer.isActive())
        m_skippedSince.start();
    if (m_skippedSince.elapsed() < 10000)
        m_skippedTimer.start();
}

void NftController::writeSkipped()
{
    for (ListState *list : {&m_owned, &m_sell, &m_store}) {
        const Skipped s = std::exchange(list->skipped, {});
        if (s.notEvents == 0 && s.failedReads == 0)
            continue;
        QString line = kNftLogTag + listName(list->kind)
                       + QStringLiteral(" Error == %1 events skipped").arg(s.notEvents + s.failedReads);
        if (s.notEvents > 0)
            line += QStringLiteral("; %1 logs that are not the list's event").arg(s.notEvents);
        if (s.failedReads > 0)
            line += QStringLiteral("; %1 failed reads, the first: %2").arg(s.failedReads).arg(s.firstError);
        Log::write(line);
    }
}
