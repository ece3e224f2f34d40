// The three NFT lists: each load cancels the list's subscription, requests
// its event stream anew and checks every event against the chain. The tiles
// are kept while the history replays. The replay itself runs on the work
// pool (nft_lists::Replay), one step at a time in order: a batch of the
// stream's logs read as events and taken into the flow, or a check batch
// settled. A step hands back only the tiles that change (none when a
// refresh finds all as it was) and the check batches to send; each step of
// a batch is one JSON-RPC batch, its answers worked out on the work pool.
// Per token the latest event decides (nft_lists::EventFlow); work of an
// earlier load is dropped.

#include <QCoroTimer>

#include <algorithm>
#include <exception>

#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftLogTag.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/OutsideText.h"
#include "core/eth/TxSender.h"
#include "core/settings/InstallSettings.h"

using nft_lists::EventFlow;
using nft_lists::ListKind;
using nft_lists::Outcome;

namespace {

// When a read of a list started now must have ended.
eth::Deadline readDeadline()
{
    return std::chrono::steady_clock::now() + eth::TxSender::waitBound();
}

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

namespace {
ListKind kindOf(NftController::Tab tab)
{
    return tab == NftController::ForSell ? ListKind::ForSell
           : tab == NftController::Store ? ListKind::Store
                                         : ListKind::Owned;
}
} // namespace

bool NftController::isLoading(Tab tab) const
{
    return checksPending(state(kindOf(tab)));
}

bool NftController::readFailed(Tab tab) const
{
    return state(kindOf(tab)).failedShown;
}

bool NftController::isReading(Tab tab) const
{
    const ListState &list = state(kindOf(tab));
    return !list.settledOnce && !list.failedShown;
}

void NftController::readListAgain(Tab tab)
{
    if (!m_nftDaoService) {
        readPriceAgain(); // the chain id first: the lists follow it
        return;
    }
    requestReload(kindOf(tab));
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
    return !list.work.empty() || list.stepping || list.batchesRunning > 0 || !list.replayIdle;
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
    list.historyEnded = false;
    list.readFailed = false;
    list.work.clear();
    list.replayIdle = true;
    list.batchesRunning = 0;
    if (!list.replay)
        list.replay = std::make_shared<nft_lists::Replay>(kind, m_wallet.walletAddress.toLower());
    if (const std::shared_ptr<eth::LogSubscription> previous = std::exchange(list.subscription, {})) {
        co_await previous->cancel();
        if (!alive || generation != list.generation)
            co_return; // closed, or a newer load took over meanwhile
    }
    auto onError = [this, kind, generation](const QString &error) { onStreamError(kind, generation, error); };
    auto onLogs = [this, kind, generation](const QList<QJsonObject> &logs) { this->onLogs(kind, generation, logs); };
    // The history's read ends within the bound, whatever a node's rate limit
    // asks (the live logs come over the socket, which no deadline ends).
    const eth::JsonRpcClient history = m_client->until(readDeadline());
    if (kind == ListKind::Owned)
        list.subscription =
            NftDaoService(history, m_nftDaoService->chainId()).getAllNFT(std::move(onLogs), std::move(onError));
    else
        list.subscription = NftMarketPlaceService(history, m_nftMarketPlaceService->chainId())
                                .getUserNFT(std::move(onLogs), std::move(onError));
    list.subscription->whenHistoryEnds(
        [this, kind, generation](bool complete) { onHistoryEnd(kind, generation, complete); });
}

void NftController::onHistoryEnd(ListKind kind, quint64 generation, bool complete)
{
    ListState &list = state(kind);
    if (isClosed() || generation != list.generation)
        return;
    // Every log of the history has been handed over: the list is whole once
    // they have been worked out and checked.
    list.historyRead = complete;
    list.historyEnded = true;
    list.readFailed = list.readFailed || !complete;
    if (!list.stepping) {
        // Another list's end says nothing of the for-sale list: a step of it
        // may be out on the work pool, its work and batches looking settled.
        if (kind == ListKind::ForSell)
            noteForSellKnown();
        noteSettled(list);
    }
}

void NftController::onStreamError(ListKind kind, quint64 generation, const QString &error)
{
    Log::write(kNftLogTag + listName(kind) + QStringLiteral(" Error == ") + outside_text::bounded(error));
    ListState &list = state(kind);
    if (isClosed() || generation != list.generation)
        return;
    list.readFailed = true;
    if (list.historyEnded && !list.stepping)
        noteSettled(list);
}

void NftController::noteSettled(ListState &list)
{
    const bool settled = list.historyEnded && list.work.empty() && list.batchesRunning == 0 && list.replayIdle;
    if (!settled || (list.settledOnce && list.failedShown == list.readFailed))
        return;
    list.settledOnce = true;
    list.failedShown = list.readFailed;
    update();
}

void NftController::noteForSellKnown()
{
    const ListState &list = m_sell;
    const bool settled = list.work.empty() && list.batchesRunning == 0 && list.replayIdle;
    if (m_forSellKnown || !list.historyRead || !settled)
        return;
    m_forSellKnown = true;
    update();
}

void NftController::onLogs(ListKind kind, quint64 generation, const QList<QJsonObject> &logs)
{
    ListState &list = state(kind);
    if (isClosed() || generation != list.generation || logs.isEmpty())
        return;
    // A first load sizes its tile map for the history's tokens while it is
    // still empty (one tile per log at most, up to the batches' worth).
    if (list.tiles.size() < kChangesPerTurn && list.subscription)
        list.tiles.reserve(std::min<qsizetype>(list.subscription->historyLength(), kMaxReservedTiles));
    // Only kept here: a history of 100,000 logs arrives within a few turns.
    addWork(list, logs);
}

void NftController::addWork(ListState &list, nft_lists::Replay::Work work)
{
    list.work.push_back(std::move(work));
    if (!list.stepping) {
        list.stepping = true;
        async::startDetached(runSteps(list.kind), kNftLogTag + listName(list.kind));
    }
}

QCoro::Task<void> NftController::runSteps(ListKind kind)
{
    auto alive = guard();
    while (true) {
        ListState &list = state(kind);
        if (list.work.empty()) {
            list.stepping = false;
            co_return;
        }
        // Read, worked out and let go of on the work pool: a log may hold
        // megabytes, a batch hundreds of answers.
        auto step = [replay = list.replay, work = std::exchange(list.work, {}), generation = list.generation,
                     free = kBatchesInFlight - list.batchesRunning] { return replay->step(generation, work, free); };
        const nft_lists::Replay::Step done = co_await async::offThread(std::move(step));
        if (!alive || isClosed())
            co_return;
        ListState &now = state(kind);
        if (done.notEvents > 0)
            countSkipped(now, done.notEvents);
        if (done.generation == now.generation) {
            now.replayIdle = done.idle;
            for (const QList<nft_lists::EventFlow::Check> &checks : done.batches) {
                ++now.batchesRunning;
                async::startDetached(runChecks(kind, now.generation, checks), kNftLogTag + listName(kind));
            }
        }
        // The tiles follow the replay's copy of them, whatever the load; the
        // grid places a few hundred changed tiles one by one, so a step's
        // changes come a share per turn, each share redrawn once.
        for (qsizetype first = 0; first < done.changes.size(); first += kChangesPerTurn) {
            if (first > 0) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                if (!alive || isClosed())
                    co_return;
            }
            bool changed = false;
            const qsizetype end = std::min(first + kChangesPerTurn, done.changes.size());
            for (qsizetype i = first; i < end; ++i)
                changed = state(kind).tiles.apply(done.changes.at(i).outcome, done.changes.at(i).place) || changed;
            if (changed)
                update();
        }
        ListState &after = state(kind);
        const bool loaded = after.work.empty() && after.batchesRunning == 0 && after.replayIdle;
        if (kind == ListKind::ForSell)
            noteForSellKnown();
        noteSettled(after);
        if (after.reloadWanted && loaded)
            async::startDetached(reload(kind), kNftLogTag + listName(kind));
    }
}

QCoro::Task<void> NftController::runChecks(ListKind kind, quint64 generation, QList<EventFlow::Check> checks)
{
    auto alive = guard();
    const QString wallet = m_wallet.walletAddress.toLower();
    const QString webHost = InstallSettings::instance().makerWebHost();
    // Each batch's reads end within the bound, whatever a node's rate limit asks.
    const eth::JsonRpcClient client = m_client->until(readDeadline());
    const NftDaoService nft(client, m_nftDaoService->chainId());
    const NftMarketPlaceService market(client, m_nftMarketPlaceService->chainId());
    nft_lists::CheckBatch batch(std::move(checks));
    try {
        if (kind == ListKind::Owned) {
            QList<eth::ReadAnswer> answers = co_await nft.ownersAndUris(batch.tokenIds());
            auto decide = [batch = std::move(batch), answers = std::move(answers), wallet, webHost]() mutable {
                batch.afterOwners(answers, wallet, webHost);
                return std::move(batch);
            };
            batch = co_await async::offThread(std::move(decide));
        } else {
            QList<eth::ReadAnswer> listings = co_await market.getListings(batch.listingIds());
            auto decide = [batch = std::move(batch), listings = std::move(listings), kind, wallet]() mutable {
                batch.afterListings(kind, listings, wallet);
                return std::move(batch);
            };
            batch = co_await async::offThread(std::move(decide));
        }
        if (!alive || generation != state(kind).generation)
            co_return; // a later load replays the history again
        if (!batch.uriTokens.isEmpty()) {
            QList<eth::ReadAnswer> uris = co_await nft.getTokenURIs(batch.uriTokens);
            auto add = [batch = std::move(batch), uris = std::move(uris), webHost]() mutable {
                batch.afterUris(uris, webHost);
                return std::move(batch);
            };
            batch = co_await async::offThread(std::move(add));
        }
    } catch (const std::exception &e) {
        batch.failRest(errorText(e));
    }
    if (!alive)
        co_return;
    ListState &list = state(kind);
    if (generation != list.generation)
        co_return;
    --list.batchesRunning;
    if (batch.failedReads > 0) {
        countSkipped(list, 0, batch.failedReads, batch.firstError); // nothing changes for a failed read
        list.readFailed = true;
    }
    addWork(list, std::move(batch));
}

void NftController::countSkipped(ListState &list, int notEvents, int failedReads, const QString &firstError)
{
    list.skipped.notEvents += notEvents;
    if (failedReads > 0) {
        if (list.skipped.failedReads == 0)
            list.skipped.firstError = outside_text::bounded(firstError);
        list.skipped.failedReads += failedReads;
    }
    // One counted line for a flood, written once it has stopped for a
    // second (or after ten seconds of it), not a line per event.
    if (!m_skippedTimer.isActive())
        m_skippedSince.start();
    if (m_skippedSince.elapsed() < 10000)
        m_skippedTimer.start();
}

void NftController::skippedQuiet()
{
    // Batched checks settle many at a time, seconds apart on a slow node:
    // the line waits for its load (ten seconds at most, as for a flood).
    for (ListState *list : {&m_owned, &m_sell, &m_store}) {
        const bool counted = list->skipped.notEvents > 0 || list->skipped.failedReads > 0;
        if (counted && checksPending(*list) && m_skippedSince.elapsed() < 10000) {
            m_skippedTimer.start();
            return;
        }
    }
    writeSkipped();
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
