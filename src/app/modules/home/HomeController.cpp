/*
 * Feeds the home screen's state from store watches. Setup opens the wallet watch and starts the
 * network coroutine, which opens the chain and balance watches; the first chain rows after
 * start-up or a network pick then open the token watch and select the coin. Wallet and asset
 * selection meet in onChangeTrxStream(), which follows one transaction list for the pair, so both
 * must be set before it is called. Transaction deliveries are merged on a worker and swapped in on
 * return, while generation counters discard answers that belong to an earlier network or list.
 */
#include "app/modules/home/HomeController.h"

#include <QHash>
#include <QJsonValue>
#include <QTimer>

#include <utility>

#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/decimal/NumberText.h"
#include "core/storage/Storage.h"
#include "core/utils/CUtil.h"
#include "store/DBController.h"
#include "store/ModelBuilders.h"
#include "ui/widgets/DesktopWalletCard.h"

namespace {
// The value of "SELECTED_CHAIN_ID" as text; none while the user never picked
// a network (or no store is open).
std::optional<QString> storedChainId()
{
    // Checked first, so that storage() is not asked while no store is open.
    if (!storageIsOpen())
        return std::nullopt;
    const QJsonValue value = storage().read(HomeController::kSelectedChainKey);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // A value kept as a JSON number is turned into text as well, so 7 and "7" both give "7".
    return value.isString() ? value.toString() : value.toVariant().toString();
}

template <typename Row>
QList<TransactionModel> transactionModels(const QList<Row> &rows)
{
    QList<TransactionModel> out;
    out.reserve(rows.size());
    for (const Row &row : rows)
        out.append(model_builders::transaction(row));
    return out;
}

// Merges a delivery into the listed rows by row id: a listed row takes the
// delivered values, rows not listed yet go on top in the delivered order,
// none is taken away. Answers what changed (`from` left for the caller).
HomeController::TransactionsChange mergeTransactions(QList<TransactionModel> &listed,
                                                     const QList<TransactionModel> &delivered)
{
    // With nothing listed the delivery becomes the list, and the change stays empty. The caller
    // recognises this case by its own empty list, not by the counts.
    if (listed.isEmpty()) {
        listed = delivered;
        return {};
    }
    // Maps each row id to its place in `listed`. The places stay valid through the loop because
    // rows are only overwritten there; the new ones are collected apart and joined afterwards.
    QHash<qint64, qsizetype> at;
    at.reserve(listed.size());
    for (qsizetype i = 0; i < listed.size(); ++i)
        at.insert(listed[i].id, i);
    HomeController::TransactionsChange change;
    QList<TransactionModel> added;
    // With ids 5, 4 listed and 6, 5, 4 delivered, where 5 has new values, 6 is collected as added,
    // 5 is overwritten and reported as changed, and 4 is left alone. The list becomes 6, 5, 4 with
    // `added` 1.
    for (const TransactionModel &row : delivered) {
        const auto found = at.constFind(row.id);
        if (found == at.cend()) {
            added.append(row);
        } else if (!(listed[*found] == row)) {
            listed[*found] = row;
            change.changed.append(row);
        }
    }
    change.added = added.size();
    if (!added.isEmpty()) {
        // The old rows are appended behind the new ones, which puts the new ones on top without
        // shifting the list once per row.
        added.append(listed);
        listed = std::move(added);
    }
    return change;
}

// Answers the place of the wallet with this row id, or -1 when it is not listed.
int indexOfWallet(const QList<Wallet> &wallets, qint64 id)
{
    for (int i = 0; i < wallets.size(); ++i)
        if (wallets[i].id == id)
            return i;
    return -1;
}
} // namespace

void WalletCardKey::setTurning(bool turning) const
{
    // The bound widget may be gone, or be of another type; the cast gives null in both cases and
    // the call does nothing.
    auto *card = qobject_cast<ui::DesktopWalletCard *>(m_card.data());
    if (!card)
        return;
    if (turning)
        card->startAnimation();
    else
        card->stopAnimation();
}

// The timer is a child of the controller and fires once per start. onWalletRows() starts it, and
// selectFirstWallet() checks the state again when it fires.
HomeController::HomeController() : m_firstSelection(new QTimer(this))
{
    m_firstSelection->setSingleShot(true);
    m_firstSelection->setInterval(kFirstSelectionMs);
    connect(m_firstSelection, &QTimer::timeout, this, &HomeController::selectFirstWallet);
}

HomeController::~HomeController() = default;

void HomeController::onInit()
{
    setPreData();
    CustomController::onInit();
}

// The callbacks of these watches capture `this`, so the handles are dropped before the base class
// closes.
void HomeController::onClose()
{
    m_walletSubscription.reset();
    m_chainSubscription.reset();
    m_tokenSubscription.reset();
    m_balanceSubscription.reset();
    m_coinTrxSubscription.reset();
    m_tokenTrxSubscription.reset();
    CustomController::onClose();
}

std::optional<QString> HomeController::selectedBalanceOf(const AssetsModel &asset) const
{
    if (!m_selectedWallet)
        return std::nullopt;
    // A stored balance wins. Whether the wallet or just this asset is absent from the map, the
    // answer falls back to what the direct read brought.
    const BalanceMap &map = asset.assetType == AssetType::token ? m_tokenBalances : m_coinBalances;
    const auto wallet = map.constFind(m_selectedWallet->id);
    if (wallet == map.cend())
        return readBalanceOf(asset);
    const auto entry = wallet->constFind(asset.id);
    if (entry == wallet->cend())
        return readBalanceOf(asset);
    return *entry;
}

// ---- wallets ----

void HomeController::setPreData()
{
    DBController *db = dbController();
    if (!db)
        return;
    m_walletSubscription = db->getWalletsStream([this](const WatchEvent<QList<Wallet>> &event) {
        if (event.value)
            onWalletRows(*event.value);
    });
    // Runs detached because finding the network may have to wait for the store; the wallet watch
    // does not depend on it.
    async::startDetached(getCoin(), QStringLiteral("Home Network"));
}

void HomeController::onWalletRows(const QList<Wallet> &rows)
{
    // Taken whenever no wallet is listed, so also when the first one is added later. m_wallets and
    // m_walletCardKeys run in parallel: the key at a place belongs to the wallet at the same
    // place.
    if (m_wallets.isEmpty()) {
        m_wallets = rows;
        m_walletCardKeys.clear();
        for (int i = 0; i < rows.size(); ++i)
            m_walletCardKeys.append(std::make_shared<WalletCardKey>());
        if (!rows.isEmpty() && !m_selectedWallet)
            m_firstSelection->start();
        update();
        return;
    }
    // A wallet removed elsewhere (the settings screen) leaves with its key.
    for (int i = m_wallets.size() - 1; i >= 0; --i) {
        // The walk goes from the end, so a removal does not shift the places still to be visited.
        // Both lists lose the same place, or the later keys would belong to the wrong wallets.
        if (indexOfWallet(rows, m_wallets[i].id) < 0) {
            m_wallets.removeAt(i);
            m_walletCardKeys.removeAt(i);
        }
    }
    // Listed wallets keep their places and new ones go to the end: ids 1, 2, 3 listed and 3, 1, 4
    // delivered give 1, 3, 4.
    for (const Wallet &row : rows) {
        const int at = indexOfWallet(m_wallets, row.id);
        if (at >= 0)
            m_wallets[at] = row;
        else
            m_wallets.append(row);
    }
    // Only the appended wallets get new keys; the others keep theirs and with them the cards
    // already bound.
    while (m_walletCardKeys.size() < m_wallets.size())
        m_walletCardKeys.append(std::make_shared<WalletCardKey>());

    // The selection is a copy, so it has to be refreshed from the list, or moved to the first
    // wallet when its own was removed.
    if (m_selectedWallet) {
        const int at = indexOfWallet(m_wallets, m_selectedWallet->id);
        if (at >= 0) {
            m_selectedWallet = m_wallets[at];
        } else if (!m_wallets.isEmpty()) {
            onSelectWallet(m_wallets.first(), 0);
        } else {
            // Reset before onChangeTrxStream(), which then finds no wallet, drops the transaction
            // watches and opens none.
            m_selectedWallet.reset();
            clearTransactions();
            onChangeTrxStream();
        }
    }
    update();
}

void HomeController::selectFirstWallet()
{
    // A tap in the meantime, or wallets removed in the meantime, win.
    if (!m_wallets.isEmpty() && !m_selectedWallet)
        onSelectWallet(m_wallets.first(), 0);
}

// ---- network ----

QCoro::Task<void> HomeController::getCoin()
{
    auto alive = guard();
    if (!dbController())
        co_return;
    if (!m_selectedChain) {
        // Remembers the pick count before the wait. If onNodeSelect() raises it meanwhile, the
        // answer is dropped, as that call has started its own run.
        const quint64 asked = m_chainGeneration;
        std::optional<Chain> chain = co_await storedOrFirstChain();
        // `alive` is tested first, because after the wait the controller may be gone and its
        // members must not be touched.
        if (!alive || asked != m_chainGeneration || !chain)
            co_return;
        m_selectedChain = *chain;
    }
    // The old handle is released before the new watch is requested; the assignment alone would
    // keep it until the new one exists.
    m_chainSubscription.reset();
    m_chainSubscription = dbController()->getChainByID(m_selectedChain->chainId,
                                                       [this](const WatchEvent<QList<Chain>> &event) {
                                                           if (event.value)
                                                               onChainRows(*event.value);
                                                       });
    getBalance(*m_selectedChain);
}

QCoro::Task<std::optional<Chain>> HomeController::storedOrFirstChain()
{
    auto alive = guard();
    if (const std::optional<QString> stored = storedChainId()) {
        std::optional<Chain> chain;
        try {
            chain = co_await dbController()->getSingleChainByID(*stored);
        } catch (const std::exception &e) {
            // An id that names no network row: take the first network.
            Log::write(QStringLiteral("Stored network ") + *stored + QStringLiteral(" not found: ") + errorText(e));
        }
        // Stands after the catch so that it covers both a found row and a failed read, before
        // dbController() is used again.
        if (!alive)
            co_return std::nullopt;
        if (chain)
            co_return chain;
    }
    // Reached when nothing is stored or the stored id gave no row. An empty table leaves the
    // screen without a network.
    const QList<Chain> rows = co_await dbController()->getAllChain();
    if (!alive || rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

void HomeController::onNodeSelect(Chain chain)
{
    if (storageIsOpen())
        storage().write(kSelectedChainKey, QString::number(chain.id));
    // Makes a start-up read still waiting in getCoin() drop its answer instead of overwriting this
    // pick.
    ++m_chainGeneration;
    m_selectedChain = chain;
    // The token watch goes before the list is emptied, so rows of the old network cannot enter the
    // new one.
    m_tokenSubscription.reset();
    m_assets.clear();
    m_selectedAssetIndex.reset();
    // Tells the next onChainRows() to open the token watch and select the new coin. Until then
    // m_selectedAsset still holds the old network's asset, without an index.
    m_reloadTokens = true;
    update();
    // With the chain set this runs through without waiting.
    async::startDetached(getCoin(), QStringLiteral("Home Network"));
    getBalance(chain);
}

void HomeController::onChainRows(const QList<Chain> &rows)
{
    if (rows.isEmpty())
        return;
    // The coin is the first entry of m_assets: it is inserted while the list is empty, and tokens
    // are appended behind it. Later chain rows therefore only set the price at index 0.
    const Chain &chain = rows.first();
    if (!m_assets.isEmpty())
        setAssetPrice(0, chain.fiatValue);
    else
        m_assets.insert(0, model_builders::coinAsset(chain, chain.chainName));
    update();
    // Runs once per network. Later deliveries of the chain row skip it, so a price change does not
    // throw away the user's asset selection or transactions.
    if (m_reloadTokens) {
        getTokens(chain.chainId);
        m_selectedAsset = m_assets.first();
        m_selectedAssetIndex = 0;
        clearTransactions();
        update();
        onChangeTrxStream();
        m_reloadTokens = false;
    }
}

// ---- assets and balances ----

void HomeController::getTokens(QString chainId)
{
    m_tokenSubscription.reset();
    if (!dbController())
        return;
    m_tokenSubscription = dbController()->getAllToken(chainId, [this, chainId](const WatchEvent<QList<Token>> &event) {
        if (event.value)
            onTokenRows(*event.value, chainId);
    });
}

void HomeController::onTokenRows(const QList<Token> &rows, const QString &chainId)
{
    // Rows are matched by ticker, and the inner loop stops at the first entry that has it.
    for (const Token &row : rows) {
        int at = -1;
        for (int i = 0; i < m_assets.size() && at < 0; ++i)
            if (m_assets[i].ticker == row.tokenTicker)
                at = i;
        // A ticker already listed (the coin's too) only brings its price.
        if (at >= 0)
            setAssetPrice(at, row.tokenPriceUSD);
        else
            m_assets.append(model_builders::tokenAsset(row, chainId));
    }
    update();
}

void HomeController::setAssetPrice(int index, const QString &price)
{
    // `index` must be a valid place in m_assets. The selected asset is a separate copy and needs
    // the price too; an empty m_selectedAssetIndex equals no index, so an asset left from the old
    // network keeps its own price.
    m_assets[index].usdValue = price;
    if (m_selectedAsset && m_selectedAssetIndex == index)
        m_selectedAsset->usdValue = price;
}

void HomeController::getBalance(Chain chain)
{
    m_balanceSubscription.reset();
    // Stays false until the new watch delivers, which tells balances not delivered yet from
    // balances the store does not hold.
    m_balancesDelivered = false;
    if (!dbController())
        return;
    m_balanceSubscription = dbController()->getBalanceByChain(
        chain, [this](const WatchEvent<QList<GetWalletBalanceByChinIdResult>> &event) {
            if (event.value)
                onBalanceRows(*event.value);
        });
}

void HomeController::onBalanceRows(const QList<GetWalletBalanceByChinIdResult> &rows)
{
    // Totals start over; the balance maps only take the rows delivered.
    m_walletFiatTotals.clear();
    for (const GetWalletBalanceByChinIdResult &row : rows) {
        const qint64 wallet = CUtil::parseInt(row.walletId);
        // Asset type 0 is the coin; other types go to the token map.
        BalanceMap &target = row.assetType == 0 ? m_coinBalances : m_tokenBalances;
        target[wallet][row.assetId] = row.walletBalance;
        const double old = CUtil::parseDouble(m_walletFiatTotals.value(wallet));
        const double price = row.price ? CUtil::parseDouble(*row.price) : 0.0;
        // The total is kept as text and parsed again for each row: at 6 so far, a row with price 2
        // and balance 1.5 makes it 9. A row without a price adds 0, but its balance is still
        // recorded above.
        m_walletFiatTotals[wallet] = doubleText(old + price * CUtil::parseDouble(row.walletBalance));
    }
    // Set, with the maps filled, before readBalancesIfNone() decides whether a direct read is
    // needed.
    m_balancesDelivered = true;
    update();
    readBalancesIfNone();
}

// ---- transactions ----

void HomeController::onChangeTrxStream()
{
    m_coinTrxSubscription.reset();
    m_tokenTrxSubscription.reset();
    // A merge under way belongs to the list left behind.
    ++m_streamGeneration;
    // Lets the first delivery of the new list start its own merge. The older coroutine sees the
    // changed generation and returns without touching this flag.
    m_merging = false;
    m_waitingDelivery.reset();
    if (!m_selectedAsset || !m_selectedWallet || !dbController())
        return;
    const QString asset = m_selectedAsset->id;
    const QString address = m_selectedWallet->walletAddress.toLower();
    if (m_selectedAsset->assetType == AssetType::normal) {
        m_coinTrxSubscription = dbController()->coinTrxStream(
            asset, address, [this](const WatchEvent<QList<CoinTrx>> &event) {
                // Only the rows are captured here; turning them into transactions is left to the
                // call of the delivery, which the merge makes on the worker.
                if (event.value)
                    takeTransactions([rows = *event.value] { return transactionModels(rows); });
            });
    } else {
        m_tokenTrxSubscription = dbController()->tokenTrxStream(
            asset, address, [this](const WatchEvent<QList<TokenTrx>> &event) {
                if (event.value)
                    takeTransactions([rows = *event.value] { return transactionModels(rows); });
            });
    }
}

void HomeController::takeTransactions(Delivery delivery)
{
    // Each delivery is the whole list: while one is merged only the newest
    // waiting one counts.
    m_waitingDelivery = std::move(delivery);
    // A running merge picks up the waiting delivery in its next round, so at most one merge works
    // on the current list.
    if (!m_merging)
        async::startDetached(mergeDeliveries(), QStringLiteral("Home Transactions"));
}

QCoro::Task<void> HomeController::mergeDeliveries()
{
    auto alive = guard();
    const quint64 stream = m_streamGeneration;
    m_merging = true;
    // Each round empties the waiting slot before it waits for the worker. A delivery that arrives
    // meanwhile fills the slot again and causes another round.
    while (m_waitingDelivery) {
        // The listed rows are shared with the worker; the merge copies them
        // there, so the UI thread only swaps lists.
        auto work = [listed = m_transactions, delivery = *std::exchange(m_waitingDelivery, std::nullopt)]() mutable {
            TransactionsChange change = mergeTransactions(listed, delivery());
            return std::make_pair(std::move(listed), std::move(change));
        };
        std::pair<QList<TransactionModel>, TransactionsChange> result = co_await async::offThread(std::move(work));
        if (!alive || stream != m_streamGeneration)
            co_return; // another wallet or asset is listed now
        auto &[merged, change] = result;
        // An empty result, or one that changes nothing in a list already shown, leaves the
        // revision alone and causes no redraw. A first list passes although its counts are 0.
        if (merged.isEmpty() || (!m_transactions.isEmpty() && change.added == 0 && change.changed.isEmpty()))
            continue;
        // At revision 4 the change gets `from` 4 and the revision becomes 5, so a view showing 4
        // can apply just the change. For a list that was empty, `from` 0 marks it as new.
        change.from = m_transactions.isEmpty() ? 0 : m_transactionsRevision;
        // The replaced list is handed over to be freed away from the UI thread.
        async::releaseOffThread(std::exchange(m_transactions, std::move(merged)));
        m_lastTransactionsChange = std::move(change);
        ++m_transactionsRevision;
        update();
    }
    m_merging = false;
}

void HomeController::clearTransactions()
{
    // An already empty list keeps its revision, so views are not told of a change.
    if (m_transactions.isEmpty())
        return;
    m_transactions.clear();
    // An empty change has `from` 0, so no view applies the last merge's rows to the emptied list.
    m_lastTransactionsChange = {};
    ++m_transactionsRevision;
}

// ---- selections ----

void HomeController::onSelectWallet(Wallet wallet, int index)
{
    // Set before onSelectAsset(), which opens the transaction watch for the selected wallet's
    // address. While no assets are known, onChainRows() opens it later.
    m_selectedWallet = wallet;
    if (!m_assets.isEmpty())
        onSelectAsset(m_assets.first());
    // `index` is the wallet's place in m_wallets, which is also the place of its card key; the
    // other cards are stopped.
    for (int i = 0; i < m_walletCardKeys.size(); ++i)
        m_walletCardKeys[i]->setTurning(i == index);
    update();
    readBalancesIfNone();
}

void HomeController::onSelectAsset(AssetsModel asset)
{
    // The listed entry itself, so the selection follows its price.
    m_selectedAssetIndex.reset();
    // Id and type must both match. An asset that is not listed is still selected, but without an
    // index, so it follows no price.
    for (int i = 0; i < m_assets.size(); ++i) {
        if (m_assets[i].id == asset.id && m_assets[i].assetType == asset.assetType) {
            m_selectedAssetIndex = i;
            asset = m_assets[i];
            break;
        }
    }
    m_selectedAsset = std::move(asset);
    // The list is emptied before the new watch opens; otherwise its first delivery would be merged
    // into the rows of the previous wallet or asset.
    clearTransactions();
    onChangeTrxStream();
    update();
}
