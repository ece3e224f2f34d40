#pragma once
// The wallet's SQLite database (Qt SQL, QSQLITE) on the UI thread: seven
// tables, two unique indexes, the seeded chain rows, schema version 2 with the
// migration from version 1, four lookup indexes made on every opening, and
// every read, watched read and write of the application's tables.
//
// Opening is lazy: the first statement opens the file ("Brevane_Wallet_DB"
// in the data folder), creates or upgrades the schema and ensures the Polygon
// row. When that fails after the file was opened, every statement of the run
// fails with the same error.
//
// Every operation is a QCoro::Task: statements run synchronously inside it, so
// an operation never interleaves with another (each upsert's lookup and write
// are one unit, in one transaction). The one exception is storing an imported
// list: it holds the connection for its one transaction but lets the event
// loop run between slices of its work; meanwhile other operations wait their
// turn (in the order issued) and watched reads are delivered after it.
// Failures are StoreError exceptions carried by the task. Watched reads
// return a WatchHandle (see Watch.h).
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

#include "store/database/SqliteStatement.h"
#include "store/database/StoreError.h"
#include "store/database/Watch.h"
#include "store/database/schema/Migration.h"
#include "store/database/schema/TableDescriptor.h"
#include "store/rows/QueryRows.h"

template <typename Row>
class JoinedQuery;
template <typename Row>
class OffThreadWatch;
template <typename Row>
using OffThreadHandle = std::unique_ptr<OffThreadWatch<Row>>;

class Database : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSchemaVersion = 2;
    static QString fileName() { return QStringLiteral("Brevane_Wallet_DB"); }

    // An empty path places the file in the data folder, found at opening.
    explicit Database(QString filePath = {}, QObject *parent = nullptr);
    ~Database() override;

    // ---- Schema ----
    BalanceTable &balance();
    ChainTable &chain();
    TokenTable &token();
    TransactionsTable &transactions();
    const IndexDescriptor &trxHashAssetId();
    CoinTrxTable &coinTrx();
    TokenTrxTable &tokenTrx();
    WalletTable &wallet();
    const IndexDescriptor &tokenContract();

    // Indexes the fixed schema does not list, made on every opening of a new
    // or existing file (tables and columns stay as they are): on coinTrx and
    // tokenTrx, <table>ByHash serves the lookups of a transaction by its hash
    // (upserts, status and user-action updates, the history import), which
    // would otherwise read the whole table; <table>ByAssetTime serves the
    // watched lists of one asset, newest first, which would otherwise sort
    // the whole list at every delivery.
    const QList<IndexDescriptor> &lookupIndexes() const;
    // Columns the fixed schema does not list, added on every opening of a
    // new or existing file where missing (schema/AddedColumns.h): coinTrx and
    // tokenTrx hold in "rawTx" the signed bytes of an own send (hex text;
    // NULL for every other row), so that a later run can send them again
    // while no node knows the transaction (pendingOwnSends reads them), and
    // in "minedBlock" and "leftChain" what the wallet's own receipts told of
    // the row (settleByReceipt, markOffChain; read as the store opens, off
    // the window's thread: own_receipts). The row types read none of them.
    static inline const QString kSignedBytesColumn = added_columns::kSignedBytes;

    // Tables, indexes and seed rows in creation order; the tables alone.
    QList<SchemaEntity> allSchemaEntities() const;
    QList<const TableDescriptor *> allTables();
    const MigrationStrategy &migration();

    // Completes when the one Polygon row (ticker "MATIC", chain id "137")
    // exists: adds it when missing, fails when there are two or more.
    QCoro::Task<void> addChain();

    // The joined balance queries: balance rows with their asset's USD price.
    JoinedQuery<GetWalletBalanceResult> getWalletBalance();
    JoinedQuery<GetWalletBalanceByChinIdResult> getWalletBalanceByChinId(QString chainId);

    // ---- wallet ----
    [[nodiscard]] QCoro::Task<QList<Wallet>> getAllWallets();
    [[nodiscard]] QCoro::Task<std::optional<Wallet>> getFirstWallet();
    WatchHandle<QList<Wallet>> getWalletsStream(Watch<QList<Wallet>>::Listener listener);
    [[nodiscard]] QCoro::Task<QList<Wallet>> checkWalletIsExist(QString address);
    [[nodiscard]] QCoro::Task<qint64> insertNewWallet(WalletCompanion row);
    // Every row or none, in one transaction, in list order.
    QCoro::Task<void> insertNewWallets(QList<WalletCompanion> rows);
    QCoro::Task<void> removeWalletFromWalletID(qint64 id);
    QCoro::Task<void> removeAllWallet();
    // A wallet row with its balance rows (every wallet with every balance),
    // in one transaction: both or neither.
    QCoro::Task<void> removeWalletWithBalances(qint64 id);
    QCoro::Task<void> removeAllWalletsWithBalances();

    // ---- chain (every read leaves out the debug chain) ----
    [[nodiscard]] QCoro::Task<QList<Chain>> getAllChain();
    [[nodiscard]] QCoro::Task<Chain> getSingleChainByID(QString id);
    [[nodiscard]] QCoro::Task<Chain> getNetworkByChainID();
    WatchHandle<QList<Chain>> getChainByID(QString chainId, Watch<QList<Chain>>::Listener listener);
    QCoro::Task<void> updatePrice(QString ticker, QString price); // never fails

    // ---- token ----
    [[nodiscard]] QCoro::Task<QList<Token>> getTokensByChainID(QString chainId);
    WatchHandle<QList<Token>> getAllToken(QString chainId, Watch<QList<Token>>::Listener listener);
    WatchHandle<QList<Token>> getTokenStreamByChainID(QString chainId, Watch<QList<Token>>::Listener listener);
    [[nodiscard]] QCoro::Task<std::optional<Token>> getTokenByTicker(QString ticker, QString chainId);
    QCoro::Task<void> updateTokenPrice(QString ticker, QString price); // never fails
    QCoro::Task<void> insertToken(TokenCompanion row);

    // ---- balance ----
    WatchHandle<std::optional<Balance>> getBalanceByWalletNAssetNChain(QString walletId, QString assetId, QString chainId,
                                                                       qint64 assetType,
                                                                       Watch<std::optional<Balance>>::Listener listener);
    WatchHandle<std::optional<Balance>> getBalanceAccordingWalletNAsset(QString walletId, QString assetId, qint64 assetType,
                                                                        Watch<std::optional<Balance>>::Listener listener);
    QCoro::Task<void> addUpdateBalance(BalanceCompanion row);
    QCoro::Task<void> removeBalanceFromWalletID(QString walletId);
    QCoro::Task<void> removeAllBalance();
    WatchHandle<QList<GetWalletBalanceResult>> getBalancesStream(Watch<QList<GetWalletBalanceResult>>::Listener listener);
    WatchHandle<QList<GetWalletBalanceByChinIdResult>>
    getBalanceByChainId(QString chainId, Watch<QList<GetWalletBalanceByChinIdResult>>::Listener listener);

    // ---- coinTrx / tokenTrx ----
    // `signedBytes` (an own send's, before its broadcast): stored with the
    // row in the same transaction (kSignedBytesColumn) where it has none. A
    // row of the same hash takes the row's values, unless the chain ended it
    // (status 1-3) and the row comes as Pending: an ended row is never
    // reopened, whatever is stored again under its hash.
    QCoro::Task<void> insertCoinTrx(CoinTrxCompanion row, QString signedBytes = {});
    QCoro::Task<void> insertTokenTrx(TokenTrxCompanion row, QString signedBytes = {});
    WatchHandle<QList<CoinTrx>> coinTrxStream(QString assetId, QString address, Watch<QList<CoinTrx>>::Listener listener);
    WatchHandle<QList<TokenTrx>> tokenTrxStream(QString assetId, QString address, Watch<QList<TokenTrx>>::Listener listener);
    // The same lists read off the UI thread (OffThreadWatch.h), for a screen
    // that shows tens of thousands of rows.
    OffThreadHandle<CoinTrx> coinTrxStreamOffThread(QString assetId, QString address,
                                                    Watch<QList<CoinTrx>>::Listener listener);
    OffThreadHandle<TokenTrx> tokenTrxStreamOffThread(QString assetId, QString address,
                                                      Watch<QList<TokenTrx>>::Listener listener);
    // The status code of the row stored under `hash` (a coin row before a
    // token row; none while no row holds that hash), delivered again after
    // every write to either table: what waits for a sent transaction ends
    // with its row, whoever settled it.
    WatchHandle<std::optional<qint64>> trxStatusStream(QString hash, Watch<std::optional<qint64>>::Listener listener);
    QCoro::Task<void> updateCoinTrxStatus(QString hash, qint64 status);
    QCoro::Task<void> updateTokenTrxStatus(QString hash, qint64 status);
    // The rows (coin and token) of `hash`, whose receipt the wallet read:
    // they take `status` and keep that a receipt ended them, mined in
    // `minedBlock` ("" when it named none): what the wallet saw mined at the
    // next start (own_receipts), whatever an import writes over them; a row
    // told off the chain is on it again. By the hash index, one statement a
    // table, prepared once.
    QCoro::Task<void> settleByReceipt(QString hash, qint64 status, QString minedBlock);
    // The rows of `hashes` were mined and the chain no longer holds them (it
    // went back: eth::MinedNonces::wentBack): they no longer count as mined
    // and are told off the chain (leftChain). One transaction.
    QCoro::Task<void> markOffChain(QStringList hashes);
    QCoro::Task<void> updateCoinTrxUserAction(QString hash, qint64 userAction);
    QCoro::Task<void> updateTokenTrxUserAction(QString hash, qint64 userAction);
    // The rows (coin and token) of an own send stored before its broadcast,
    // which the node refused at that first broadcast, so it never left: with
    // `failure`, they take it as their hash and the status Failed (3), as a
    // send that failed is stored; without, they go. (The hash of a row that
    // went out is never overwritten: nothing else calls this.)
    QCoro::Task<void> settleRefusedTrx(QString hash, std::optional<QString> failure);
    // An own send still pending (status 0, stored by the wallet, not by the
    // history import) and the node of its chain.
    struct PendingSend
    {
        QString hash;
        QString fromAddress;
        QString nonce;
        QString rpcUrl;
        QString assetId;
        bool isToken = false;
        bool marked = false; // a cancel or speed-up of it was asked (user action 1 or 2)
        QString signedBytes; // as stored with it ("" for rows of earlier versions)
        QString chainId;     // its chain row's chain id (decimal)
    };
    // In the order they were stored (coin rows, then token rows, by row id;
    // never by a clock's stamp).
    [[nodiscard]] QCoro::Task<QList<PendingSend>> pendingOwnSends();
    // The signed bytes stored with the row of `hash` (kSignedBytesColumn);
    // "" when it has none, or more than signed bytes can be.
    [[nodiscard]] QCoro::Task<QString> signedBytesOf(QString hash);
    // A write whose hash is a stored row's is that row's write: true when a
    // row (coin or token) holds `hash`; `signedBytes` are then stored with
    // it where it had none, and nothing else of it changes.
    [[nodiscard]] QCoro::Task<bool> adoptSignedBytes(QString hash, QString signedBytes);
    // Rows of one nonce group (a send and the replacements asked for it;
    // coin and token rows alike), once the chain settled it: `mined` (one of
    // `hashes`) takes `minedStatus`; of the others, a row whose replacement
    // was asked (user action 1 or 2) is Cancelled (2), any other Failed (3),
    // since it can no longer be mined. Without `mined` (its nonce taken by a
    // transaction the wallet does not know) every row is Failed. The mined
    // row's fee becomes `minedFee` (what the chain charged) when given; the
    // others' fee is "" (none was charged). The user action of every row goes
    // back to 0. With `minedBlock` the mined row ended by the receipt the
    // wallet read, as settleByReceipt keeps it. One transaction.
    QCoro::Task<void> settleSharedNonce(QStringList hashes, QString mined, qint64 minedStatus,
                                        std::optional<QString> minedFee = std::nullopt,
                                        std::optional<QString> minedBlock = std::nullopt);
    // The rows (coin and token) a cancel or speed-up marked (user action 1
    // or 2) and an earlier run left marked: with a confirmed replacement (a
    // row of its nonce group, by the one key: its chain row's chain id, the
    // sender in any case, the nonce; of either table) a pending one becomes
    // Cancelled with no fee, as the flow would have set it; unless a
    // replacement is still pending, the mark goes, so that the row offers
    // its buttons again. Answers the rows changed.
    [[nodiscard]] QCoro::Task<int> settleInterruptedReplacements();

    // ---- imported transaction lists ----
    // Per item of a list: inserted as a new row, written over the rows it
    // matched, or matched only rows that already held its values.
    struct ImportCounts
    {
        int inserted = 0;
        int updated = 0;
        int unchanged = 0;
        bool operator==(const ImportCounts &) const = default;
    };
    // Store a list as insertCoinTrx / insertTokenTrx would store its items one
    // after another (the same matching: coin rows by hash, token rows by hash
    // and equal amount), in one transaction, after one read of the stored rows
    // that share a hash with the list. Rows that already hold an item's values
    // are not written, so a list seen again writes nothing and wakes no
    // watcher. A failure stores nothing of the list. The work pauses for a
    // turn of the event loop whenever it has held the UI thread for one
    // slice; other operations wait for it (see the top of this file).
    [[nodiscard]] QCoro::Task<ImportCounts> importCoinTrx(QList<CoinTrxCompanion> rows);
    [[nodiscard]] QCoro::Task<ImportCounts> importTokenTrx(QList<TokenTrxCompanion> rows);
    // How long storing a list holds the UI thread at a time; for tests.
    static constexpr std::chrono::milliseconds kImportSlice{10};
    void setImportSlice(std::chrono::milliseconds slice) { m_importSlice = slice; }

    // ---- all tables ----
    QCoro::Task<void> deleteEverything();

    // Runs fn, whose writes (synchronous operations of this class started
    // from it) then share one commit, and so one disk sync. Writes made
    // before fn throws are kept, as they would be one by one; each write
    // still commits or rolls back as a unit. Fails while a list is stored.
    template <typename Fn>
    void inOneCommit(Fn fn);

    // The file's path once known (after the first statement), else "".
    QString filePath() const { return m_path; }
    // The file's path after opening it (throws StoreError as a statement
    // would), for a second, read-only connection (OffThreadWatch.h).
    QString openedFilePath()
    {
        ensureOpen();
        return m_path;
    }
    // Takes a watch made outside this class into the change notifications
    // and schedules its first delivery.
    void addWatch(WatchBase *watch);

private:
    friend class WatchBase;
    friend class SchemaBuilder;
    template <typename Row>
    friend class JoinedQuery;

    enum class State { Closed, Open, Failed };

    // Runs fn's statements as a task: at once, or after a list being stored
    // and the operations issued before this one. fn's exception is carried.
    template <typename Fn>
    auto operation(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn &>>;
    // Suspends the awaiting operation until its turn (see resumeWaiting).
    struct Turn
    {
        Database *db;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { db->m_waiting.append(waiting); }
        void await_resume() const noexcept {}
    };
    bool mustWait() const { return m_held || !m_waiting.isEmpty(); }
    // A stored list takes the connection and gives it back.
    void hold() { m_held = true; }
    void release();
    void resumeWaiting();
    // True when the watch's delivery waits for the list being stored.
    [[nodiscard]] bool deferDelivery(WatchBase *watch);

    // Opens and migrates on first use; throws StoreError when that fails.
    void ensureOpen();
    void openFile();
    void prepareSchema();
    void addChainNow();
    void ensureLookupIndexes();
    void ensureAddedColumns();
    int userVersion();

    QSqlDatabase connection() const;
    // Runs one statement with its values bound by position. Statements are
    // prepared once per SQL text and reused (see prepared()).
    std::shared_ptr<QSqlQuery> exec(const QString &sql, const QVariantList &binds = {});
    std::shared_ptr<QSqlQuery> prepared(const QString &sql);
    // The same for the bulk import's statements, prepared on SQLite itself;
    // answered reset, ready to bind.
    SqliteStatement &rawStatement(const QString &sql);

    // `expected` rows are made room for at once (a long list grown step by
    // step is copied and faulted into fresh memory again and again).
    template <typename Row>
    QList<Row> selectRows(const TypedTable<Row> &table, const QString &where = {}, const QVariantList &binds = {},
                          const QString &orderBy = QStringLiteral("\"id\""), qsizetype expected = 0);
    // How many rows match `where`.
    qsizetype countRows(const TableDescriptor &table, const QString &where, const QVariantList &binds);
    template <typename Row>
    [[nodiscard]] std::optional<Row> selectAtMostOne(const TypedTable<Row> &table, const QString &where,
                                                     const QVariantList &binds);
    // `reader` builds one Row from the query's current result, by position.
    template <typename Row, typename Reader>
    QList<Row> selectSql(const QString &sql, const QVariantList &binds, Reader reader);

    // The INSERT / UPDATE of `values` after the write check (StoreError when
    // it refuses); the plain values to bind are appended to `binds` in order.
    static QString insertStatement(const TableDescriptor &table, const ColumnMap &values, QVariantList &binds);
    static QString updateStatement(const TableDescriptor &table, const ColumnMap &values, const QString &where,
                                   QVariantList &binds);
    // `upsert` is an ON CONFLICT clause appended to the INSERT, or empty.
    qint64 insertRow(const TableDescriptor &table, const ColumnMap &values, const QString &upsert = {});
    int updateRows(const TableDescriptor &table, const ColumnMap &values, const QString &where, const QVariantList &binds);
    int deleteRows(const TableDescriptor &table, const QString &where = {}, const QVariantList &binds = {});
    qint64 writeWallet(const WalletCompanion &row); // insert, or update by id

    template <typename Row, typename Companion>
    [[nodiscard]] QCoro::Task<ImportCounts> importList(TypedTable<Row> &table, QList<Companion> rows, bool matchAmount);

    // Runs fn inside one transaction; rolls back and rethrows when it throws.
    template <typename Fn>
    auto inTransaction(Fn fn) -> decltype(fn());
    // The outermost transaction. The commit wakes the watchers of what it
    // changed; a failed commit rolls back and throws.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    void changed(const QString &table);
    void notifyWatches(const QSet<QString> &tables);
    void forgetWatch(WatchBase *watch);

    template <typename Row>
    WatchHandle<QList<Row>> watchRows(const TypedTable<Row> &table, QString where, QVariantList binds, QString orderBy,
                                      typename Watch<QList<Row>>::Listener listener);
    template <typename Row>
    WatchHandle<std::optional<Row>> watchAtMostOne(const TypedTable<Row> &table, QString where, QVariantList binds,
                                                   typename Watch<std::optional<Row>>::Listener listener);
    template <typename T>
    WatchHandle<T> startWatch(QStringList tables, std::function<T()> query, typename Watch<T>::Listener listener);

    QString m_connectionName;
    QString m_path;
    // Prepared statements by SQL text. The texts are few (the operations
    // build them from fixed pieces); the cap only guards against a leak.
    static constexpr qsizetype kMaxStatements = 256;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_statements;
    QHash<QString, std::shared_ptr<SqliteStatement>> m_rawStatements;
    State m_state = State::Closed;
    QString m_openError;
    bool m_opening = false;
    int m_transactionDepth = 0;
    bool m_held = false;                      // a list is being stored
    QList<std::coroutine_handle<>> m_waiting; // operations waiting their turn, in order
    QSet<WatchBase *> m_deferred;             // deliveries held back meanwhile
    std::chrono::milliseconds m_importSlice = kImportSlice;
    QSet<QString> m_pendingChanges;
    QSet<WatchBase *> m_watches;

    std::optional<BalanceTable> m_balance;
    std::optional<ChainTable> m_chain;
    std::optional<TokenTable> m_token;
    std::optional<TransactionsTable> m_transactions;
    std::optional<IndexDescriptor> m_trxHashAssetId;
    std::optional<CoinTrxTable> m_coinTrx;
    std::optional<TokenTrxTable> m_tokenTrx;
    std::optional<WalletTable> m_wallet;
    std::optional<IndexDescriptor> m_tokenContract;
    std::optional<MigrationStrategy> m_migration;
    QFuture<void> m_ownReceiptsRead; // as it opened (own_receipts)
};

// The database object of the run: builds the lazily opening connection; it
// touches no file and cannot fail.
std::unique_ptr<Database> constructDb();

// One of the joined balance queries, to be run once or watched. It reads
// the tables balance, chain and token.
template <typename Row>
class JoinedQuery
{
public:
    JoinedQuery(Database *db, QString statement, QVariantList binds)
        : m_db(db), m_statement(std::move(statement)), m_binds(std::move(binds))
    {
    }
    const QString &statement() const { return m_statement; }
    static QStringList readsTables()
    {
        return {QStringLiteral("balance"), QStringLiteral("chain"), QStringLiteral("token")};
    }

    [[nodiscard]] QCoro::Task<QList<Row>> get() const;
    WatchHandle<QList<Row>> watch(typename Watch<QList<Row>>::Listener listener) const;

private:
    QList<Row> run() const
    {
        m_db->ensureOpen();
        return m_db->template selectSql<Row>(m_statement, m_binds, [](const QSqlQuery &q) { return Row::fromQuery(q); });
    }

    Database *m_db;
    QString m_statement;
    QVariantList m_binds;
};

#include "store/database/DatabaseDetail.h"
