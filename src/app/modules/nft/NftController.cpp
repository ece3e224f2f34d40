/*
 * Runs the life of the NFT screen: it takes wallet and chain from the route's arguments, opens the
 * chain client, builds the services, and lets go of timers, watches and lists at the close.
 * onInit, onReady and onClose are expected in that order. getNetworks is the gate between them:
 * the services exist only once it has read the chain id, and it then starts the price read and the
 * three lists. Code that resumes after a wait first checks that the controller still lives, and
 * the price reads also check a generation number, so late answers change nothing. Controllers
 * tracking stored mints share one static list.
 */
#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftLogTag.h"

#include <QJsonArray>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <exception>
#include <limits>

#include "app/flows/FollowedWrites.h"
#include "app/flows/ReadWait.h"
#include "app/flows/SignedWriteFlow.h"
#include "app/modules/nft/NftMintRules.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/storage/Storage.h"

namespace {
// Copied into m_timings by each constructor, so a change does not reach controllers that already
// exist.
NftTimings g_defaultTimings;

// The screens whose tracker works through the stored mints of their chain.
QList<const NftController *> &trackingScreens()
{
    // Holds plain pointers it does not own. onReady adds the controller, onClose and the
    // destructor take it out; one left behind would be read after its end by aScreenTells.
    static QList<const NftController *> screens;
    return screens;
}

Big balanceOf(const WatchEvent<std::optional<Balance>> &event)
{
    // Either the event carries no value or the value holds no balance; both count as zero.
    if (!event.value || !*event.value)
        return Big::zero();
    // A balance that Big rejects by throwing is logged and counts as zero, so the exception does
    // not leave the watch's callback.
    try {
        return Big((*event.value)->walletBalance);
    } catch (const std::exception &error) {
        Log::write(kNftLogTag + QStringLiteral("Balance Error == ") + errorText(error));
        return Big::zero();
    }
}
} // namespace

NftController::NftController()
    : m_timings(g_defaultTimings), m_heldTrade(new flows::HeldForm(QString(), this)),
      m_heldMintForm(new flows::HeldForm(kMintKind, this))
{
    m_skippedTimer.setSingleShot(true);
    m_skippedTimer.setInterval(1000);
    connect(&m_skippedTimer, &QTimer::timeout, this, &NftController::skippedQuiet);
    m_quoteRetry.setSingleShot(true);
    connect(&m_quoteRetry, &QTimer::timeout, this,
            [this] { async::startDetached(retryMintQuote(), kNftLogTag + QStringLiteral("Mint Quote")); });
    // Either form's change redraws the screen, as both feed notices and button states shown on it.
    for (flows::HeldForm *form : {m_heldTrade, m_heldMintForm})
        connect(form, &flows::HeldForm::changed, this, [this] { update(); });
}

NftController::~NftController()
{
    // Covers a controller destroyed without onClose; after onClose it finds nothing to remove.
    trackingScreens().removeAll(this);
}

bool NftController::aScreenTells(const MintPendingTrx &entry)
{
    const QList<const NftController *> &screens = trackingScreens();
    // With tracking screens on chains 1 and 10, an entry on chain 10 gives true and one on chain 5
    // false. With no tracking screen the answer is false.
    return std::any_of(screens.cbegin(), screens.cend(),
                       [&entry](const NftController *screen) { return entry.isOn(screen->m_chain.chainId); });
}

void NftController::setDefaultTimings(NftTimings timings)
{
    g_defaultTimings = timings;
}

void NftController::onInit()
{
    CustomController::onInit();
    // A missing key, or a value of another type, gives a default-made Wallet or Chain here and no
    // error.
    const QVariantMap args = arguments().toMap();
    m_wallet = args.value(QStringLiteral("wallet")).value<Wallet>();
    m_chain = args.value(QStringLiteral("chain")).value<Chain>();
    refreshHeld(); // a write of an earlier opening may still be followed
}

void NftController::onReady()
{
    CustomController::onReady();
    async::startDetached(getNetworks(), kNftLogTag + QStringLiteral("Networks"));
    // Only starts the periodic timer; the first load of the lists comes from getNetworks, once the
    // services are there.
    refreshData();
    // Without open storage there is no stored list to follow, so this controller neither listens
    // nor counts as a tracking screen.
    if (storageIsOpen()) {
        m_pendingListener = storage().listen(nft_pending::kKey, this,
                                             [this](const QJsonValue &value) { onPendingChanged(value); });
        trackingScreens().append(this);
        // A mint of an earlier screen or run that the chain has not ended
        // still holds Mint; an entry that does not read is dropped and holds
        // nothing.
        followHeldMints(dropUnreadableMints());
    }
}

void NftController::onClose()
{
    if (m_refreshTimer)
        m_refreshTimer->stop();
    if (m_priceReloadTimer)
        m_priceReloadTimer->stop();
    m_quoteRetry.stop();
    // Events counted since the last log line would be lost with the timer, so their line is
    // written now.
    if (m_skippedTimer.isActive()) {
        m_skippedTimer.stop();
        writeSkipped();
    }
    // The watch callbacks capture `this`, so their handles go before the controller does.
    m_coinBalanceSubscription.reset();
    m_nodeTokenBalanceSubscription.reset();
    m_pendingListener.reset();
    trackingScreens().removeAll(this);
    delete m_mintWait.data(); // the mint goes on, followed without the screen
    for (ListState *list : {&m_owned, &m_sell, &m_store}) {
        // A new generation makes the check batches still out belong to an older load, whose
        // results are dropped. The counters then go back to idle, as if nothing were running.
        ++list->generation;
        list->work.clear();
        list->batchesRunning = 0;
        list->replayIdle = true;
        if (list->subscription)
            async::startDetached(list->subscription->cancel(), kNftLogTag + QStringLiteral("Cancel"));
        list->subscription.reset();
        // Tens of thousands of tiles and events: let go of on the work pool
        // (freeing them here held the window 26-52 ms as the screen closed).
        async::releaseOffThread(std::exchange(list->tiles, {}));
        async::releaseOffThread(std::exchange(list->replay, {}));
        async::releaseOffThread(std::exchange(list->work, {}));
    }
    // Comes after the lists' cancels were started. There is no client if getNetworks never ran.
    if (m_client)
        m_client->closeSocket();
    CustomController::onClose();
}

namespace {
// The client is taken by value: the caller passes the temporary made by until(), and the
// coroutine's frame needs a copy that outlasts it.
QCoro::Task<BigInt> chainIdOf(eth::JsonRpcClient client)
{
    const QString method = QStringLiteral("eth_chainId");
    co_return co_await client.callQuantity(method, QJsonArray());
}

// The service on a copy of its client whose calls end by `by`.
NftDaoService boundedService(const NftDaoService &service, eth::Deadline by)
{
    return NftDaoService(service.client().until(by), service.chainId());
}

// By value for the same reason as in chainIdOf: boundedService returns a temporary that is gone
// while the read is still waiting.
QCoro::Task<BigInt> priceOf(NftDaoService service)
{
    co_return co_await flows::valueOf(service.mintPriceUnits());
}

QCoro::Task<BigInt> stockOf(NftDaoService service)
{
    co_return co_await service.getNftStock();
}
} // namespace

flows::ReadLabel NftController::chainIdLabel()
{
    return {QStringLiteral("Reading the network's chain id."), QStringLiteral("The network's chain id")};
}

flows::ReadLabel NftController::priceLabel()
{
    return {QStringLiteral("Reading the membership price."), QStringLiteral("The membership price")};
}

flows::ReadLabel NftController::stockLabel()
{
    return {QStringLiteral("Reading how many NFTs are left."), QStringLiteral("The number of NFTs left")};
}

QString NftController::priceNote() const
{
    // Both values are needed: with the price read and the stock still under way, the note stays.
    // Once both are there, later passes show no note, since the last values remain on screen.
    const bool shown = m_mintPrice && m_nftStock;
    return !shown && m_priceWait ? m_priceWait->note() : QString();
}

QString NftController::priceFailure() const
{
    // A later pass that fails is silent here too, as long as an earlier price and stock are shown.
    const bool shown = m_mintPrice && m_nftStock;
    return !shown && m_priceWait ? m_priceWait->failure() : QString();
}

void NftController::readPriceAgain()
{
    // No service means the chain id was never read, so the whole opening runs again, and it reads
    // the price itself at its end.
    if (!m_nftDaoService)
        async::startDetached(getNetworks(), kNftLogTag + QStringLiteral("Networks"));
    else
        async::startDetached(nftGlobalData(), kNftLogTag + QStringLiteral("Price"));
}

QPointer<flows::ReadWait> NftController::newPriceWait()
{
    // Deleting the old wait also nulls the QPointers that earlier reads hold to it; getNetworks
    // takes such a null as the sign that a later read replaced it.
    delete m_priceWait.data();
    m_priceWait = new flows::ReadWait(this, m_context, flows::ReadWait::Shown::InPlace);
    connect(m_priceWait, &flows::ReadWait::changed, this, [this] { update(); });
    return m_priceWait;
}

QCoro::Task<void> NftController::getNetworks()
{
    // Taken before the first co_await and tested after each one, before a member is touched, as
    // the screen may close during the wait.
    auto alive = guard();
    const eth::JsonRpcClient client = eth::JsonRpcClient::withSocket(QUrl(m_chain.primaryRPCUrl),
                                                                     QUrl(m_chain.primaryWSRPCUrl));
    m_client = client;
    // The lists that never settled are being read again.
    for (ListState *list : {&m_owned, &m_sell, &m_store})
        if (!list->settledOnce)
            list->failedShown = false;
    QPointer<flows::ReadWait> wait = newPriceWait();
    flows::ReadLabel label = chainIdLabel();
    // Captures a copy of the client and puts the deadline it is given on the call, so the read
    // itself ends in time.
    flows::Read<BigInt> read = [client](eth::Deadline by) { return chainIdOf(client.until(by)); };
    const std::optional<BigInt> chainId = co_await flows::readUnder<BigInt>(wait, label, read);
    if (!alive)
        co_return;
    if (!chainId) {
        if (!wait)
            co_return; // a later opening read took over
        Log::write(kNftLogTag + QStringLiteral("Chain Id Error == ") + wait->failure());
        // No list can be read: each tab says so rather than show it empty.
        for (ListState *list : {&m_owned, &m_sell, &m_store})
            list->failedShown = true;
        update();
        co_return;
    }
    // The services are made together, only now that the chain id is known; emplace replaces those
    // of an earlier run.
    m_swapService.emplace(client, *chainId);
    m_nftDaoService.emplace(client, *chainId);
    m_nftMarketPlaceService.emplace(client, *chainId);
    watchBalances();

    std::optional<Token> nodeToken;
    const QString ticker = QStringLiteral("BRVN");
    if (DBController *db = dbController())
        nodeToken = co_await db->getTokenByTicker(ticker, m_chain.chainId);
    if (!alive)
        co_return;
    // The database controller is asked for again, because it may have gone while the token was
    // looked up. Without a token row the balance stays zero and unwatched.
    if (nodeToken && dbController())
        m_nodeTokenBalanceSubscription = dbController()->getSingleBal(
            QString::number(m_wallet.id), QString::number(nodeToken->id), true,
            [this](const WatchEvent<std::optional<Balance>> &event) {
                m_nodeTokenBalance = balanceOf(event);
                update();
            });
    update();
    // Plans a further read after priceReload; the line after it starts the first one at once.
    updateNftData();
    async::startDetached(nftGlobalData(), kNftLogTag + QStringLiteral("Price"));
    handleGetOwnedNFT();
    handleGetSellNFT();
    handleGetStoreNFT();
}

void NftController::watchBalances()
{
    // Passes the id of the chain's row, not its chainId, with false; the node token's watch passes
    // the id of a token row with true.
    if (DBController *db = dbController())
        m_coinBalanceSubscription = db->getSingleBal(QString::number(m_wallet.id), QString::number(m_chain.id), false,
                                                     [this](const WatchEvent<std::optional<Balance>> &event) {
                                                         m_coinBalance = balanceOf(event);
                                                         update();
                                                     });
}

QCoro::Task<void> NftController::nftGlobalData()
{
    auto alive = guard();
    if (!m_nftDaoService)
        co_return;
    const NftDaoService service = *m_nftDaoService;
    // Passes can overlap, from the timer and from "Read again". If pass 1 still waits when pass 2
    // raises the number to 2, pass 1 finds 1 != 2 and leaves without writing its older answer.
    const quint64 generation = ++m_priceGeneration;
    // Each read ends within the bound; one not read leaves what was shown.
    QPointer<flows::ReadWait> wait = newPriceWait();
    flows::ReadLabel priceWords = priceLabel();
    flows::Read<BigInt> priceNow = [service](eth::Deadline by) { return priceOf(boundedService(service, by)); };
    const std::optional<BigInt> units = co_await flows::readUnder<BigInt>(wait, priceWords, priceNow);
    if (!alive || generation != m_priceGeneration || !units)
        co_return;
    // Exact: a price of 2.5 coins is 2.5, one below a coin is shown too.
    m_mintPrice = nft_mint_rules::coins(*units);
    // Drawn before the stock is read, so the price does not wait for the second answer.
    update();
    flows::ReadLabel stockWords = stockLabel();
    flows::Read<BigInt> stockNow = [service](eth::Deadline by) { return stockOf(boundedService(service, by)); };
    const std::optional<BigInt> stock = co_await flows::readUnder<BigInt>(wait, stockWords, stockNow);
    if (!alive || generation != m_priceGeneration || !stock)
        co_return;
    // The comparison is made on the big integer, before the narrowing: a stock above
    // 9223372036854775807 becomes that number and cannot wrap to a negative one.
    m_nftStock = *stock > BigInt(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(*stock);
    update();
}

void NftController::updateNftData()
{
    if (m_priceReloadTimer)
        m_priceReloadTimer->stop();
    // The last price and stock stay shown until the new ones are read: a
    // blank would show "0 Left" and turn "Mint Now" off for no reason.
    if (!m_priceReloadTimer) {
        m_priceReloadTimer = new QTimer(this);
        m_priceReloadTimer->setSingleShot(true);
        connect(m_priceReloadTimer, &QTimer::timeout, this,
                [this] { async::startDetached(nftGlobalData(), kNftLogTag + QStringLiteral("Price")); });
    }
    // Starting a timer that runs begins its time anew, so calls close together end in one read:
    // with 30 s, calls at 0 s and 10 s give a single read at 40 s.
    m_priceReloadTimer->start(m_timings.priceReload);
}

void NftController::refreshData()
{
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        // A list whose load still checks its events is left to finish.
        connect(m_refreshTimer, &QTimer::timeout, this, [this] {
            for (ListState *list : {&m_owned, &m_sell, &m_store})
                if (!checksPending(*list))
                    async::startDetached(reload(list->kind), kNftLogTag + QStringLiteral("Refresh"));
        });
    }
    // The timer repeats: with the default 20 s, the reloads come at 20 s, 40 s and so on. Calling
    // this again restarts the interval and makes no second timer.
    m_refreshTimer->start(m_timings.listRefresh);
}

bool NftController::isRefreshing() const
{
    // Tells whether the periodic timer runs, not whether a list is being loaded at the moment.
    return m_refreshTimer && m_refreshTimer->isActive();
}

void NftController::setCurrentTab(int index)
{
    // Counts the tabs from 0, unlike m_nftTab, which takes the values 1 to 3 of Tab and has 0 for
    // no selection.
    m_nftTab0 = index;
    hideDetailNFT();
}

void NftController::selectNft(Tab tab, const QString &id)
{
    const nft_lists::TileMap &tiles = list(tab);
    openDetailNFT();
    m_nftTab = tab;
    m_nftId = id;
    m_nftImage = tiles.image(id);
    m_nftUri = tiles.uri(id);
    // An owned tile carries no listing, so its listing id becomes the text "0"; for the other tabs
    // the same happens when the tile has none.
    m_selectedListing = tab == Owned ? std::nullopt : tiles.listing(id);
    m_listingId = m_selectedListing ? nft_lists::idText(m_selectedListing->id) : QStringLiteral("0");
    loadDetail();
}

void NftController::detailChanged()
{
    ++m_detailRevision;
    refreshHeld(); // the selection's own followed write
}

void NftController::openDetailNFT()
{
    m_isDetailOpen = true;
    detailChanged();
}

void NftController::hideDetailNFT()
{
    // Only the flag changes here. The selected token's fields stay as they are until
    // onCloseDetailNFT clears them.
    m_isDetailOpen = false;
    detailChanged();
    handleGetOwnedNFT();
    handleGetSellNFT();
    handleGetStoreNFT();
}

void NftController::onCloseDetailNFT()
{
    // If a tile was selected again before this call, the panel is open and the fields belong to
    // the new selection, so they are kept.
    if (!m_isDetailOpen) {
        m_nftId.clear();
        m_nftImage.clear();
        m_nftUri.clear();
        m_listingId.clear();
        m_nftTab = 0;
        m_selectedListing.reset();
    }
    detailChanged();
}

QCoro::Task<eth::ReceiptEnd> NftController::checkMintTrx(QString hash)
{
    // Not a coroutine itself: the task of awaitFollowed is handed on as it is, and the hash is
    // moved into it.
    return flows::awaitFollowed(std::move(hash), this, m_chain.primaryRPCUrl);
}
