/*
 * Puts one interface over the wallet store: callers pass plain values, and the code here shapes
 * them into row companions, status codes and lower-case text before handing them to the Database
 * it owns. Many methods are plain functions that return the Database's own task or watch handle.
 * The few that await more than one query keep a QPointer to the Database and test it again before
 * the next one. onReady starts the background refreshes and two repeating timers, and onClose
 * stops those timers. Work with no caller to await it goes through async::startDetached under a
 * label.
 */
#include "store/DBController.h"

#include <QPointer>
#include <QScopeGuard>

#include "core/common/Async.h"
#include "core/common/Log.h"
#include "core/common/OutsideText.h"
#include "core/eth/MinedNonces.h"
#include "store/ModelBuilders.h"
#include "store/TrxCompanions.h"
#include "store/api/ApiService.h"

namespace {
// The same code is used to write a balance row (updateBalance) and to look one up (getSingleBal,
// getFilterSingleBal), so changing the numbers here would stop rows already stored from being
// found.
qint64 assetTypeCode(bool isToken)
{
    return isToken ? 1 : 0;
}

// Called between the queries of a coroutine: while it was suspended the Database may have been
// destroyed, which turns the QPointer null. The throw ends the coroutine with a StoreError instead
// of a call through a null pointer.
void checkAlive(const QPointer<Database> &db)
{
    if (!db)
        throw StoreError(QStringLiteral("The database is gone"));
}
} // namespace

DBController::DBController(std::unique_ptr<Database> database, QObject *parent)
    : QObject(parent), m_database(std::move(database))
{
    // Rows whose transactions the chain no longer holds are told so.
    eth::MinedNonces::onWentBack(this, [this](const QStringList &hashes) {
        async::startDetached(m_database->markOffChain(hashes), QStringLiteral("Mined Nonces"));
    });
}

DBController::~DBController() = default;

// Has to be called before anything that uses api(), which throws while no service is set.
void DBController::setApiService(ApiService *api)
{
    m_api = api;
}

// Throws rather than returning null, so a caller starts with a usable client. It gets a QPointer
// because the service can be destroyed while that caller is suspended; test it again after a
// co_await.
QPointer<ApiService> DBController::api() const
{
    if (!m_api)
        throw std::runtime_error("The background runs have no HTTP client");
    return m_api;
}

// ---- wallets ----

QCoro::Task<QList<Wallet>> DBController::getAllWallets()
{
    return m_database->getAllWallets();
}

QCoro::Task<std::optional<Wallet>> DBController::getFirstWallet()
{
    return m_database->getFirstWallet();
}

WatchHandle<QList<Wallet>> DBController::getWalletsStream(Watch<QList<Wallet>>::Listener listener)
{
    return m_database->getWalletsStream(std::move(listener));
}

QCoro::Task<qint64> DBController::addNewWallet(QString walletName, QString walletAddress, QString walletMnemonic,
                                               QString walletPrivateKey, QString walletPublicKey)
{
    WalletCompanion c;
    c.walletName = walletName;
    // Stored in lower case, as addNewWallets does, so that one address written with different
    // letter case gives the same text.
    c.walletAddress = walletAddress.toLower();
    c.walletMnemonic = walletMnemonic;
    c.walletPrivateKey = walletPrivateKey;
    c.walletPublicKey = walletPublicKey;
    return m_database->insertNewWallet(c);
}

QCoro::Task<void> DBController::addNewWallets(QList<WalletCompanion> wallets)
{
    for (WalletCompanion &wallet : wallets) {
        // A companion's field may be unset, and value() is read only after present() says
        // otherwise. An unset address is passed on unset.
        if (wallet.walletAddress.present())
            wallet.walletAddress = wallet.walletAddress.value().toLower();
    }
    return m_database->insertNewWallets(std::move(wallets));
}

// Answers true when no stored wallet has this address, the reverse of what the name suggests. An
// empty table gives true after the first query alone; otherwise a match gives false and no match
// gives true.
QCoro::Task<bool> DBController::checkWalletIsExist(QString address)
{
    // After the first co_await only locals and the parameter copies are used, never a member, so
    // the rest of the coroutine does not depend on this controller still existing.
    QPointer<Database> db = m_database.get();
    const QList<Wallet> all = co_await db->getAllWallets();
    if (all.isEmpty())
        co_return true;
    checkAlive(db);
    const QList<Wallet> same = co_await db->checkWalletIsExist(address);
    co_return same.isEmpty();
}

QCoro::Task<void> DBController::removeWallet(qint64 id)
{
    return m_database->removeWalletWithBalances(id);
}

QCoro::Task<void> DBController::removeAllWallet()
{
    return m_database->removeAllWalletsWithBalances();
}

QCoro::Task<void> DBController::deleteEverything()
{
    return m_database->deleteEverything();
}

// ---- chains and tokens ----

QCoro::Task<QList<Chain>> DBController::getAllChain()
{
    return m_database->getAllChain();
}

QCoro::Task<Chain> DBController::getSingleChainByID(QString id)
{
    return m_database->getSingleChainByID(std::move(id));
}

QCoro::Task<Chain> DBController::getNetworkByChainID()
{
    return m_database->getNetworkByChainID();
}

WatchHandle<QList<Chain>> DBController::getChainByID(QString chainId, Watch<QList<Chain>>::Listener listener)
{
    return m_database->getChainByID(std::move(chainId), std::move(listener));
}

QCoro::Task<QList<Token>> DBController::getTokensByChainID(QString chainId)
{
    return m_database->getTokensByChainID(std::move(chainId));
}

WatchHandle<QList<Token>> DBController::getAllToken(QString chainId, Watch<QList<Token>>::Listener listener)
{
    return m_database->getAllToken(std::move(chainId), std::move(listener));
}

WatchHandle<QList<Token>> DBController::getTokenStreamByChainID(QString chainId, Watch<QList<Token>>::Listener listener)
{
    return m_database->getTokenStreamByChainID(std::move(chainId), std::move(listener));
}

QCoro::Task<std::optional<Token>> DBController::getTokenByTicker(QString ticker, QString chainId)
{
    return m_database->getTokenByTicker(std::move(ticker), std::move(chainId));
}

// Fills in what the caller does not choose: the token starts activated (1) and with the price text
// "0". The contract address is stored in lower case.
QCoro::Task<void> DBController::addToken(QString tokenName, QString tokenTicker, std::optional<QString> tokenIcon,
                                         int tokenDecimal, QString tokenContract, QString tokenChainId)
{
    TokenCompanion c;
    c.tokenContract = tokenContract.toLower();
    c.tokenName = tokenName;
    c.tokenTicker = tokenTicker;
    c.tokenIcon = tokenIcon;
    c.tokenDecimal = qint64(tokenDecimal);
    c.tokenIsActivate = std::optional<qint64>(1);
    c.tokenPriceUSD = QStringLiteral("0");
    c.tokenChainId = tokenChainId;
    return m_database->insertToken(c);
}

// Returns before the write is known to have finished. The caller gets no result, and a failure is
// only logged by startDetached.
void DBController::updateFiatValue(QString ticker, QString price)
{
    async::startDetached(m_database->updatePrice(std::move(ticker), std::move(price)), QStringLiteral("Update fiat value"));
}

void DBController::updateTokenFiatValue(QString ticker, QString price)
{
    async::startDetached(m_database->updateTokenPrice(std::move(ticker), std::move(price)),
                         QStringLiteral("Update token fiat value"));
}

// ---- balances ----

QCoro::Task<void> DBController::updateBalance(QString assetId, QString walletId, QString walletBalance, QString chainId,
                                              bool isToken)
{
    BalanceCompanion c;
    c.assetId = assetId;
    c.walletId = walletId;
    c.walletBalance = walletBalance;
    c.balanceLastUpdate = QStringLiteral("true");
    c.chainId = std::optional<QString>(chainId);
    c.assetType = std::optional<qint64>(assetTypeCode(isToken));
    return m_database->addUpdateBalance(c);
}

// Looks a balance up by wallet, asset and coin-or-token code, without a chain. Use
// getFilterSingleBal when the chain has to match too.
WatchHandle<std::optional<Balance>> DBController::getSingleBal(QString walletId, QString assetId, bool isToken,
                                                               Watch<std::optional<Balance>>::Listener listener)
{
    return m_database->getBalanceAccordingWalletNAsset(std::move(walletId), std::move(assetId), assetTypeCode(isToken),
                                                       std::move(listener));
}

WatchHandle<std::optional<Balance>> DBController::getFilterSingleBal(QString walletId, QString assetId, QString chainId,
                                                                     bool isToken,
                                                                     Watch<std::optional<Balance>>::Listener listener)
{
    return m_database->getBalanceByWalletNAssetNChain(std::move(walletId), std::move(assetId), std::move(chainId),
                                                      assetTypeCode(isToken), std::move(listener));
}

WatchHandle<QList<GetWalletBalanceResult>>
DBController::getBalancesStream(Watch<QList<GetWalletBalanceResult>>::Listener listener)
{
    return m_database->getBalancesStream(std::move(listener));
}

WatchHandle<QList<GetWalletBalanceByChinIdResult>>
DBController::getBalanceByChain(Chain chain, Watch<QList<GetWalletBalanceByChinIdResult>>::Listener listener)
{
    return m_database->getBalanceByChainId(chain.chainId, std::move(listener));
}

// ---- transactions ----

QCoro::Task<void> DBController::addTransaction(QString assetId, bool isToken, QString hash, QString fromAddress,
                                               QString toAddress, QString value, QString fee, QString nonce, Status status,
                                               bool isNotified, std::optional<QString> createdAT, QString signedBytes)
{
    // Both kinds of payment share these fields; isToken alone decides which companion type is
    // built and which table's insert is called. The signed bytes travel in the same call as the
    // row.
    const TrxFields trx{hash, fromAddress, toAddress, value, fee, nonce};
    if (isToken)
        return m_database->insertTokenTrx(trx_companions::of<TokenTrxCompanion>(assetId, trx, status, isNotified, createdAT),
                                          std::move(signedBytes));
    return m_database->insertCoinTrx(trx_companions::of<CoinTrxCompanion>(assetId, trx, status, isNotified, createdAT),
                                     std::move(signedBytes));
}

// The row type picks the overload: coin rows go to the coin import here, token rows to the token
// import below.
QCoro::Task<Database::ImportCounts> DBController::importCompanions(QList<CoinTrxCompanion> rows)
{
    return m_database->importCoinTrx(std::move(rows));
}

QCoro::Task<Database::ImportCounts> DBController::importCompanions(QList<TokenTrxCompanion> rows)
{
    return m_database->importTokenTrx(std::move(rows));
}

OffThreadHandle<CoinTrx> DBController::coinTrxStream(QString assetId, QString address,
                                                     Watch<QList<CoinTrx>>::Listener listener)
{
    return m_database->coinTrxStreamOffThread(std::move(assetId), std::move(address), std::move(listener));
}

WatchHandle<std::optional<qint64>> DBController::trxStatusStream(QString hash,
                                                                 Watch<std::optional<qint64>>::Listener listener)
{
    // Lowered before the lookup, so 0xAB and 0xab watch the same transaction.
    return m_database->trxStatusStream(hash.toLower(), std::move(listener));
}

OffThreadHandle<TokenTrx> DBController::tokenTrxStream(QString assetId, QString address,
                                                       Watch<QList<TokenTrx>>::Listener listener)
{
    return m_database->tokenTrxStreamOffThread(std::move(assetId), std::move(address), std::move(listener));
}

namespace {
// A receipt's block as the store keeps it: "" when it named none.
QString receiptBlockText(const std::optional<BigInt> &block)
{
    return block ? QString::fromStdString(block->str()) : QStringLiteral("");
}
} // namespace

// A receipt without a block is passed on as empty text, not as a missing value; settleSharedNonce
// does keep those two apart.
QCoro::Task<void> DBController::changeTrxUserStatus(QString hash, Status status, std::optional<BigInt> minedIn)
{
    return m_database->settleByReceipt(std::move(hash), enums::code(status), receiptBlockText(minedIn));
}

QCoro::Task<void> DBController::settleRefusedTransaction(QString hash, std::optional<QString> failure)
{
    return m_database->settleRefusedTrx(hash.toLower(), std::move(failure));
}

QCoro::Task<QList<Database::PendingSend>> DBController::pendingOwnSends()
{
    return m_database->pendingOwnSends();
}

QCoro::Task<QString> DBController::signedBytesOf(QString hash)
{
    return m_database->signedBytesOf(hash.toLower());
}

QCoro::Task<bool> DBController::adoptSignedBytes(QString hash, QString signedBytes)
{
    return m_database->adoptSignedBytes(hash.toLower(), std::move(signedBytes));
}

QCoro::Task<int> DBController::settleInterruptedReplacements()
{
    return m_database->settleInterruptedReplacements();
}

// Settles a group of transactions that share a nonce, of which `mined` is the one that was mined,
// or empty when none is named. The hashes and `mined` are all lowered, so they can be compared
// with each other as text.
QCoro::Task<void> DBController::settleSharedNonce(QStringList hashes, QString mined, Status status,
                                                  std::optional<QString> minedFee, std::optional<BigInt> minedIn)
{
    for (QString &hash : hashes)
        hash = hash.toLower();
    // Three cases reach the store: no value when `mined` is empty, empty text when a mined hash
    // came without a block, and the block's text when both are known. Collapsing the first two
    // would lose whether a mined transaction was named.
    std::optional<QString> block;
    if (!mined.isEmpty())
        block = receiptBlockText(minedIn);
    return m_database->settleSharedNonce(std::move(hashes), mined.toLower(), enums::code(status), std::move(minedFee),
                                         std::move(block));
}

QCoro::Task<void> DBController::changeTrxUserAction(QString hash, ActionType action)
{
    // A token payment is replaced as a coin payment is.
    QPointer<Database> db = m_database.get();
    // The hash does not say whether it belongs to a coin or a token payment, so the same action
    // code is sent to both tables. The two updates are separate awaits: if the second fails, the
    // first has already been made.
    co_await db->updateCoinTrxUserAction(hash, enums::code(action));
    checkAlive(db);
    co_await db->updateTokenTrxUserAction(hash, enums::code(action));
}

// ---- asset lists ----

namespace {
// The coin of one chain row, then the tokens of its chain id.
QCoro::Task<QList<AssetsModel>> chainAssets(QPointer<Database> db, Chain chain, QString coinName)
{
    // getAssetsList calls this once per chain with suspensions in between, so the Database is
    // tested on entry as well. The parameters are taken by value because the coroutine still reads
    // them after its co_await, when a caller's temporaries may be gone.
    checkAlive(db);
    QList<AssetsModel> assets{model_builders::coinAsset(chain, coinName)};
    const QList<Token> tokens = co_await db->getTokensByChainID(chain.chainId);
    for (const Token &token : tokens)
        assets.append(model_builders::tokenAsset(token, chain.chainId));
    co_return assets;
}
} // namespace

// Covers the first chain row only, with a fixed coin name instead of the one coinName would give.
// Without a chain row it throws, since first() must not be called on an empty list.
QCoro::Task<QList<AssetsModel>> DBController::getAllAssets()
{
    QPointer<Database> db = m_database.get();
    const QList<Chain> chains = co_await db->getAllChain();
    if (chains.isEmpty())
        throw StoreError(QStringLiteral("No chain row"));
    const QString name = QStringLiteral("Brevane");
    co_return co_await chainAssets(db, chains.first(), name);
}

QCoro::Task<QList<AssetsModel>> DBController::getAssetsByChain(Chain chain)
{
    // Worked out before the call because the chain is moved in that same call. The order in which
    // arguments are evaluated is not fixed, so reading it there could see a chain already emptied.
    const QString name = model_builders::coinName(chain);
    return chainAssets(m_database.get(), std::move(chain), name);
}

// Joins the lists of all chains in row order. Two chains with 3 and 2 tokens give 7 entries: the
// first coin at index 0, its tokens at 1 to 3, the second coin at 4, its tokens at 5 and 6. No
// chains give an empty list, where getAllAssets throws.
QCoro::Task<QList<AssetsModel>> DBController::getAssetsList()
{
    QPointer<Database> db = m_database.get();
    QList<AssetsModel> assets;
    const QList<Chain> chains = co_await db->getAllChain();
    for (const Chain &chain : chains) {
        const QString name = model_builders::coinName(chain);
        // Chains are read one after another, and an error in one ends the whole call, so a partial
        // list is never returned.
        const QList<AssetsModel> part = co_await chainAssets(db, chain, name);
        assets.append(part);
    }
    QList<JsonFields> maps;
    for (const AssetsModel &asset : assets)
        maps.append(asset.toJson());
    // Its names and icons came from outside: a line a person can read, as an answer body's.
    Log::write(QStringLiteral("All Assets List == ")
               + outside_text::bounded(JsonFields::toJsonText(maps), outside_text::kMaxLogBody));
    co_return assets;
}

// ---- lifecycle ----

void DBController::onReady()
{
    // The started tasks are not awaited, so none of them may rely on another having finished.
    async::startDetached(updateTokenFromServer(), QStringLiteral("Fetching Token List"));
    // Only arms the timer: the first balance run comes one interval later, while the fiat update
    // below runs at once and then on its own timer.
    updateBalanceValue();
    async::startDetached(updateFiat(), QStringLiteral("Update Fiat"));
    updateFiatTimer();
    async::startDetached(updateTrxData(), QStringLiteral("Update Trx Data"));
}

// Stops further ticks but does not cancel a run already under way. The null tests make a second
// call, or one without onReady before it, harmless.
void DBController::onClose()
{
    if (m_balanceTimer) {
        m_balanceTimer->stop();
        m_balanceTimer.reset();
    }
    if (m_fiatTimer) {
        m_fiatTimer->stop();
        m_fiatTimer.reset();
    }
}

void DBController::updateBalanceValue()
{
    // Assigning a new timer destroys any earlier one, so calling this again leaves a single timer
    // ticking. It has no parent, as the unique_ptr is its sole owner.
    m_balanceTimer = std::make_unique<QTimer>();
    m_balanceTimer->setInterval(m_intervals.balanceMs);
    // A tick while the previous run is still going starts nothing: slow
    // chains would otherwise pile up runs.
    connect(m_balanceTimer.get(), &QTimer::timeout, this, [this] {
        // With a 10 s interval and a run lasting 25 s, the tick at 10 s starts it, those at 20 s
        // and 30 s are skipped, and the one at 40 s starts the next.
        if (m_balanceRunning)
            return;
        async::startDetached(guardedBalanceRun(), QStringLiteral("Balance Refresh"));
    });
    m_balanceTimer->start();
}

QCoro::Task<void> DBController::guardedBalanceRun()
{
    // Set before the first co_await. A QCoro task runs at once up to its first suspension, so the
    // flag is already up when the timer's handler returns.
    m_balanceRunning = true;
    // Cleared however the run ends (an error is logged by startDetached).
    const auto cleared = qScopeGuard([self = QPointer<DBController>(this)] {
        if (self)
            self->m_balanceRunning = false;
    });
    co_await balanceRun();
}

void DBController::updateFiatTimer()
{
    // Arms the later runs only; onReady has started the first one just before. As with the balance
    // timer, the assignment replaces any earlier timer.
    m_fiatTimer = std::make_unique<QTimer>();
    m_fiatTimer->setInterval(m_intervals.fiatMs);
    connect(m_fiatTimer.get(), &QTimer::timeout, this,
            [this] { async::startDetached(updateFiat(), QStringLiteral("Update Fiat")); });
    m_fiatTimer->start();
}
