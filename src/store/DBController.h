#pragma once
// The one facade over the local store for every module. Owns the Database for
// the whole run, builds the asset lists screens show, stores transactions with
// the fixed column codes, and, once ready, starts the background work (token
// list import, balance refresh every 15 s, price refresh now and every 60 s,
// one history import).
//
// Failures are not caught here: a failing Database operation fails the facade
// operation with its StoreError, and a watched read delivers an error event.
// Watched reads return a WatchHandle owned by the caller (see Watch.h).
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

#include "core/common/BigInt.h"
#include "core/models/AssetsModel.h"
#include "core/models/Enums.h"
#include "store/database/Database.h"
#include "store/database/OffThreadWatch.h"
#include "store/sync/HistoryItems.h" // history::ImportError, which updateTrxData throws

class ApiService;

class DBController : public QObject
{
    Q_OBJECT
public:
    explicit DBController(std::unique_ptr<Database> database, QObject *parent = nullptr);
    ~DBController() override;

    Database &database() const { return *m_database; }

    // The HTTP client the background runs fetch with (token list, prices,
    // history); not owned. Without one a run fails at its first request.
    void setApiService(ApiService *api);

    // ---- wallets ----
    [[nodiscard]] QCoro::Task<QList<Wallet>> getAllWallets();
    [[nodiscard]] QCoro::Task<std::optional<Wallet>> getFirstWallet();
    WatchHandle<QList<Wallet>> getWalletsStream(Watch<QList<Wallet>>::Listener listener);
    // Stores the wallet (address lower-cased, the other texts as given) and
    // completes with the new row's id once the insert has committed.
    [[nodiscard]] QCoro::Task<qint64> addNewWallet(QString walletName, QString walletAddress, QString walletMnemonic,
                                                   QString walletPrivateKey, QString walletPublicKey);
    // True when the address MAY be added: no wallets at all, or no wallet with
    // exactly this walletAddress. False when such a wallet exists.
    // Stores every wallet (addresses lower-cased) in one transaction, in list
    // order: all rows or, on a failure, none.
    QCoro::Task<void> addNewWallets(QList<WalletCompanion> wallets);
    [[nodiscard]] QCoro::Task<bool> checkWalletIsExist(QString address);
    // The wallet row with its balance rows, in one transaction; its
    // transactions stay. removeAllWallet: every wallet and every balance.
    QCoro::Task<void> removeWallet(qint64 id);
    QCoro::Task<void> removeAllWallet();
    // Empties every table but chain and token, in one transaction.
    QCoro::Task<void> deleteEverything();

    // ---- chains and tokens ----
    [[nodiscard]] QCoro::Task<QList<Chain>> getAllChain();
    [[nodiscard]] QCoro::Task<Chain> getSingleChainByID(QString id);
    [[nodiscard]] QCoro::Task<Chain> getNetworkByChainID();
    WatchHandle<QList<Chain>> getChainByID(QString chainId, Watch<QList<Chain>>::Listener listener);
    [[nodiscard]] QCoro::Task<QList<Token>> getTokensByChainID(QString chainId);
    WatchHandle<QList<Token>> getAllToken(QString chainId, Watch<QList<Token>>::Listener listener);
    WatchHandle<QList<Token>> getTokenStreamByChainID(QString chainId, Watch<QList<Token>>::Listener listener);
    [[nodiscard]] QCoro::Task<std::optional<Token>> getTokenByTicker(QString ticker, QString chainId);
    // Contract lower-cased, active, price "0"; a known contract keeps its
    // chain, activation and price and takes the new name, ticker, icon, decimals.
    QCoro::Task<void> addToken(QString tokenName, QString tokenTicker, std::optional<QString> tokenIcon, int tokenDecimal,
                               QString tokenContract, QString tokenChainId);
    // Fire and forget: failures only reach the debug log.
    void updateFiatValue(QString ticker, QString price);
    void updateTokenFiatValue(QString ticker, QString price);

    // ---- balances ----
    QCoro::Task<void> updateBalance(QString assetId, QString walletId, QString walletBalance, QString chainId, bool isToken);
    WatchHandle<std::optional<Balance>> getSingleBal(QString walletId, QString assetId, bool isToken,
                                                     Watch<std::optional<Balance>>::Listener listener);
    WatchHandle<std::optional<Balance>> getFilterSingleBal(QString walletId, QString assetId, QString chainId, bool isToken,
                                                           Watch<std::optional<Balance>>::Listener listener);
    WatchHandle<QList<GetWalletBalanceResult>> getBalancesStream(Watch<QList<GetWalletBalanceResult>>::Listener listener);
    WatchHandle<QList<GetWalletBalanceByChinIdResult>>
    getBalanceByChain(Chain chain, Watch<QList<GetWalletBalanceByChinIdResult>>::Listener listener);

    // ---- transactions ----
    // hash, fromAddress and toAddress lower-cased; status and isNotified coded;
    // userAction 0. Matched against stored rows by Database::insertCoinTrx /
    // insertTokenTrx. `signedBytes`: an own send's signed transaction (hex),
    // stored with it so that a later run can send it again.
    QCoro::Task<void> addTransaction(QString assetId, bool isToken, QString hash, QString fromAddress, QString toAddress,
                                     QString value, QString fee, QString nonce, Status status, bool isNotified,
                                     std::optional<QString> createdAT, QString signedBytes = {});
    // Stores a fetched history list, its rows made as addTransaction makes
    // them (trx_companions::ofImported: isNotified 1, createdAT the item's
    // time), in one transaction; items whose rows already hold their values
    // are not written (Database::importCoinTrx / importTokenTrx).
    [[nodiscard]] QCoro::Task<Database::ImportCounts> importCompanions(QList<CoinTrxCompanion> rows);
    [[nodiscard]] QCoro::Task<Database::ImportCounts> importCompanions(QList<TokenTrxCompanion> rows);
    // Read off the UI thread (OffThreadWatch.h): a wallet's history may have
    // tens of thousands of rows.
    OffThreadHandle<CoinTrx> coinTrxStream(QString assetId, QString address, Watch<QList<CoinTrx>>::Listener listener);
    OffThreadHandle<TokenTrx> tokenTrxStream(QString assetId, QString address, Watch<QList<TokenTrx>>::Listener listener);
    // The status of the row stored under `hash` (none while no row holds
    // it), watched (Database::trxStatusStream).
    WatchHandle<std::optional<qint64>> trxStatusStream(QString hash, Watch<std::optional<qint64>>::Listener listener);
    // Status of every coin and token row with this hash, as its receipt
    // tells (Confirm or Failed), mined in `minedIn` where the receipt named
    // its block: the rows count as mined by the wallet's own reading
    // (Database::settleByReceipt).
    QCoro::Task<void> changeTrxUserStatus(QString hash, Status status, std::optional<BigInt> minedIn = std::nullopt);
    // userAction of every coin and token row with this hash (SpeedUp 1,
    // Cancel 2, else 0).
    QCoro::Task<void> changeTrxUserAction(QString hash, ActionType action);
    // An own send stored before its broadcast, which the node refused at
    // that first broadcast: it becomes a failed row with `failure` as its
    // hash, or goes without one (Database::settleRefusedTrx).
    QCoro::Task<void> settleRefusedTransaction(QString hash, std::optional<QString> failure);
    // The own sends still pending, with their chains' nodes: what a new run
    // follows to their receipts.
    [[nodiscard]] QCoro::Task<QList<Database::PendingSend>> pendingOwnSends();
    // The signed bytes stored with the row of `hash` ("" for none):
    // Database::signedBytesOf.
    [[nodiscard]] QCoro::Task<QString> signedBytesOf(QString hash);
    // True when a row holds `hash` (the write is that row's); its signed
    // bytes are stored with it where it had none (Database::adoptSignedBytes).
    [[nodiscard]] QCoro::Task<bool> adoptSignedBytes(QString hash, QString signedBytes);
    // At start: the marks a cancel or speed-up cut short left on its rows
    // (Database::settleInterruptedReplacements).
    [[nodiscard]] QCoro::Task<int> settleInterruptedReplacements();
    // A send and its replacements, once one of them was mined (`mined` with
    // `status`, and `minedFee`, what the chain charged, as whole coins) or
    // their nonce was taken (no `mined`): Database::settleSharedNonce. A
    // mined one ended by its receipt, in `minedIn` where it named its block.
    QCoro::Task<void> settleSharedNonce(QStringList hashes, QString mined, Status status,
                                        std::optional<QString> minedFee = std::nullopt,
                                        std::optional<BigInt> minedIn = std::nullopt);

    // ---- asset lists (balance always "0") ----
    // The first non-debug chain's coin (named "Brevane") and its tokens.
    [[nodiscard]] QCoro::Task<QList<AssetsModel>> getAllAssets();
    // The given row's coin, then the tokens of its chain id.
    [[nodiscard]] QCoro::Task<QList<AssetsModel>> getAssetsByChain(Chain chain);
    // Every non-debug chain: its coin, then its tokens; logged as "All Assets List == "
    // (cut as a logged answer body is).
    [[nodiscard]] QCoro::Task<QList<AssetsModel>> getAssetsList();

    // ---- lifecycle and background work ----
    // Starts, in order and without waiting: token list import, balance timer,
    // one price run, price timer, one history import.
    void onReady();
    // Stops both timers; runs under way finish on their own.
    void onClose();

    // (Re)starts the periodic balance refresh; every tick starts balanceRun(),
    // unless the run of an earlier tick is still going.
    void updateBalanceValue();
    // (Re)starts the periodic price refresh; every tick starts updateFiat().
    void updateFiatTimer();

    // The runs themselves (store/sync). Each may fail; the timers and
    // onReady start them through async::startDetached, which logs the error
    // and ends only that run.
    QCoro::Task<void> updateTokenFromServer();
    QCoro::Task<void> balanceRun();
    QCoro::Task<void> updateFiat();
    // Every wallet's history on each asset's explorer: the fetchers of
    // store/sync/HistoryFetch hand back each list's rows, stored here one
    // list at a time through importCompanions (a failing store is logged, the
    // run goes on). A missing or unreadable list ends the run (ImportError).
    QCoro::Task<void> updateTrxData();

    struct Intervals
    {
        int balanceMs = 15000;
        int fiatMs = 60000;
    };
    // For tests; takes effect at the next timer start.
    void setIntervals(Intervals intervals) { m_intervals = intervals; }

    // None until ready, none again after close.
    QTimer *balanceTimer() const { return m_balanceTimer.get(); }
    QTimer *fiatTimer() const { return m_fiatTimer.get(); }

private:
    std::unique_ptr<Database> m_database;
    QPointer<ApiService> m_api;
    std::unique_ptr<QTimer> m_balanceTimer;
    std::unique_ptr<QTimer> m_fiatTimer;
    Intervals m_intervals;
    bool m_balanceRunning = false;

    QCoro::Task<void> guardedBalanceRun();
    // The runs' HTTP client; throws when none was given or it is gone.
    QPointer<ApiService> api() const;
};
