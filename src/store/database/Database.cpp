// Database: connection, lazy opening, migration, schema descriptors and the
// statement helpers the operations build on.
#include "store/database/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlError>

#include <atomic>

#include "core/common/Log.h"
#include "core/settings/AppPaths.h"
#include "core/storage/DataFolder.h"
#include "store/database/OwnReceipts.h"
#include "store/database/SqliteFailure.h"
#include "store/database/schema/SeedRows.h"

namespace {
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("brevane-store-%1").arg(++counter);
}
} // namespace

std::unique_ptr<Database> constructDb()
{
    return std::make_unique<Database>();
}

Database::Database(QString filePath, QObject *parent)
    : QObject(parent), m_connectionName(nextConnectionName()), m_path(std::move(filePath))
{
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
}

Database::~Database()
{
    // (Moments at most: no connection of the store's outlives it.)
    m_ownReceiptsRead.waitForFinished();
    for (WatchBase *watch : std::as_const(m_watches))
        watch->m_db = nullptr;
    m_statements.clear(); // before the connection they were prepared on
    m_rawStatements.clear();
    {
        QSqlDatabase db = connection();
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

// ---- schema descriptors ----

BalanceTable &Database::balance()
{
    if (!m_balance)
        m_balance.emplace(this);
    return *m_balance;
}

ChainTable &Database::chain()
{
    if (!m_chain)
        m_chain.emplace(this);
    return *m_chain;
}

TokenTable &Database::token()
{
    if (!m_token)
        m_token.emplace(this);
    return *m_token;
}

TransactionsTable &Database::transactions()
{
    if (!m_transactions)
        m_transactions.emplace(this);
    return *m_transactions;
}

const IndexDescriptor &Database::trxHashAssetId()
{
    if (!m_trxHashAssetId)
        m_trxHashAssetId = IndexDescriptor{
            QStringLiteral("trxHash_assetId"),
            QStringLiteral("CREATE UNIQUE INDEX trxHash_assetId ON transactions (trxHash, assetId)"),
            QStringLiteral("transactions")};
    return *m_trxHashAssetId;
}

CoinTrxTable &Database::coinTrx()
{
    if (!m_coinTrx)
        m_coinTrx.emplace(this);
    return *m_coinTrx;
}

TokenTrxTable &Database::tokenTrx()
{
    if (!m_tokenTrx)
        m_tokenTrx.emplace(this);
    return *m_tokenTrx;
}

WalletTable &Database::wallet()
{
    if (!m_wallet)
        m_wallet.emplace(this);
    return *m_wallet;
}

const IndexDescriptor &Database::tokenContract()
{
    if (!m_tokenContract)
        m_tokenContract = IndexDescriptor{QStringLiteral("tokenContract"),
                                          QStringLiteral("CREATE UNIQUE INDEX tokenContract ON token (tokenContract)"),
                                          QStringLiteral("token")};
    return *m_tokenContract;
}

const QList<IndexDescriptor> &Database::lookupIndexes() const
{
    static const QList<IndexDescriptor> indexes{
        {QStringLiteral("coinTrxByHash"), QStringLiteral("CREATE INDEX IF NOT EXISTS coinTrxByHash ON coinTrx (hash)"),
         QStringLiteral("coinTrx")},
        {QStringLiteral("tokenTrxByHash"), QStringLiteral("CREATE INDEX IF NOT EXISTS tokenTrxByHash ON tokenTrx (hash)"),
         QStringLiteral("tokenTrx")},
        {QStringLiteral("coinTrxByAssetTime"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS coinTrxByAssetTime ON coinTrx (assetId, createdAT)"),
         QStringLiteral("coinTrx")},
        {QStringLiteral("tokenTrxByAssetTime"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS tokenTrxByAssetTime ON tokenTrx (assetId, createdAT)"),
         QStringLiteral("tokenTrx")},
    };
    return indexes;
}

QList<SchemaEntity> Database::allSchemaEntities() const
{
    using K = SchemaEntity::Kind;
    return {{K::Table, QStringLiteral("balance")},         {K::Table, QStringLiteral("chain")},
            {K::Table, QStringLiteral("token")},           {K::Table, QStringLiteral("transactions")},
            {K::Index, QStringLiteral("trxHash_assetId")}, {K::Table, QStringLiteral("coinTrx")},
            {K::Table, QStringLiteral("tokenTrx")},        {K::Table, QStringLiteral("wallet")},
            {K::Index, QStringLiteral("tokenContract")},   {K::SeedRow, QStringLiteral("Mainnet")},
            {K::SeedRow, QStringLiteral("Testnet")}};
}

QList<const TableDescriptor *> Database::allTables()
{
    return {&balance(), &chain(), &token(), &transactions(), &coinTrx(), &tokenTrx(), &wallet()};
}

const MigrationStrategy &Database::migration()
{
    if (!m_migration) {
        MigrationStrategy strategy;
        strategy.onCreate = [](SchemaBuilder &builder) { builder.createAll(); };
        strategy.onUpgrade = [this](SchemaBuilder &builder, int from, int to) {
            if (from > to)
                return;
            // Each step stands alone: one that fails is logged and the next still runs.
            const auto step = [](const QString &logText, const std::function<void()> &fn) {
                try {
                    fn();
                } catch (const StoreError &e) {
                    Log::write(logText + e.message());
                }
            };
            step(QStringLiteral("DB onUpgrade Add column Error == "),
                 [&] { builder.addColumn(balance(), QStringLiteral("chainId")); });
            step(QStringLiteral("DB onUpgrade Create Coin Trx Table Error == "), [&] { builder.createTable(coinTrx()); });
            step(QStringLiteral("DB onUpgrade Create Token Trx Error == "), [&] { builder.createTable(tokenTrx()); });
        };
        strategy.beforeOpen = [this](int, int) { addChainNow(); };
        m_migration = std::move(strategy);
    }
    return *m_migration;
}

QCoro::Task<void> Database::addChain()
{
    return operation([this] {
        // Opening runs addChainNow itself; once open, this checks again.
        ensureOpen();
        addChainNow();
    });
}

void Database::addChainNow()
{
    const QList<Chain> rows = selectRows(chain(), QStringLiteral("\"chainTicker\" = ? AND \"chainId\" = ?"),
                                         {QStringLiteral("MATIC"), QStringLiteral("137")});
    if (rows.size() > 1)
        throw StoreError(QStringLiteral("More than one Polygon chain row"));
    if (rows.isEmpty())
        insertRow(chain(), seed_rows::polygon().toColumns());
}

// ---- opening ----

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void Database::ensureOpen()
{
    if (m_state == State::Open || m_opening)
        return;
    if (m_state == State::Failed)
        throw StoreError(m_openError);

    m_opening = true;
    const auto done = qScopeGuard([this] { m_opening = false; });

    if (m_path.isEmpty()) {
        const QString folder = app_paths::dataFolder();
        if (folder.isEmpty()) {
            m_state = State::Failed;
            m_openError = QStringLiteral("Cannot find the data folder");
            throw StoreError(m_openError);
        }
        m_path = QDir(folder).filePath(fileName());
    }
    openFile(); // a failure here is retried by the next statement
    try {
        prepareSchema();
    } catch (const StoreError &e) {
        m_state = State::Failed;
        m_openError = e.message();
        throw;
    }
    m_state = State::Open;
    // What the wallet saw mined of its own accounts, once per opening, read
    // off the window's thread; the run's receipts tell the rest.
    m_ownReceiptsRead = own_receipts::loadInBackground(m_path);
}

void Database::openFile()
{
    // The folder's one-copy lock and owner-only modes, as for the key-value store.
    const data_folder::Claim claim = data_folder::claim(QFileInfo(m_path).absolutePath());
    if (claim.result != data_folder::ClaimResult::Claimed)
        throw StoreError(claim.error);
    QSqlDatabase db = connection();
    if (db.isOpen())
        return;
    // The write-ahead log and its index hold rows too: owner-only like the file.
    for (const QString &path : {m_path, m_path + QStringLiteral("-wal"), m_path + QStringLiteral("-shm")}) {
        const QString fileError = path == m_path ? data_folder::ownerOnlyFile(path) : data_folder::narrowFile(path);
        if (!fileError.isEmpty())
            throw StoreError(fileError);
    }
    db.setDatabaseName(m_path);
    if (!db.open())
        throw StoreError(QStringLiteral("Cannot open the database: ") + sqlite_failure::text(db.lastError(), m_path));
    // A write-ahead log: a commit is one append and one disk sync (the
    // rollback journal took four and a file created and deleted), and reads
    // never wait for a write. Where the log cannot be used the file keeps its
    // journal; nothing else changes.
    QSqlQuery(QStringLiteral("PRAGMA journal_mode = WAL"), db).finish();
    // Every commit is synced to disk (a stored list's commit excepted, see
    // the import). A large history fits the page cache whole.
    QSqlQuery(QStringLiteral("PRAGMA synchronous = FULL"), db).finish();
    QSqlQuery(QStringLiteral("PRAGMA cache_size = -32000"), db).finish();
}

int Database::userVersion()
{
    const std::shared_ptr<QSqlQuery> query = exec(QStringLiteral("PRAGMA user_version;"));
    const int version = query->next() ? query->value(0).toInt() : 0;
    query->finish();
    return version;
}

void Database::prepareSchema()
{
    // One transaction around creation or upgrade, the Polygon row and the
    // version: a first start cut off half-way leaves an empty file behind,
    // which the next start creates afresh (no half schema, no doubled seeds).
    inTransaction([this] {
        const int from = userVersion();
        SchemaBuilder builder(*this);
        if (from == 0)
            migration().onCreate(builder);
        else if (from != kSchemaVersion)
            migration().onUpgrade(builder, from, kSchemaVersion);
        migration().beforeOpen(from, kSchemaVersion);
        ensureLookupIndexes();
        ensureAddedColumns();
        if (from != kSchemaVersion)
            exec(QStringLiteral("PRAGMA user_version = 2;"));
    });
}

void Database::ensureLookupIndexes()
{
    // A file of a later version may lack a table; it is left as it is.
    for (const IndexDescriptor &index : lookupIndexes()) {
        const auto found = exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                {index.table});
        const bool tableExists = found->next();
        found->finish();
        if (tableExists)
            exec(index.statement);
    }
}

void Database::ensureAddedColumns()
{
    SchemaBuilder builder(*this);
    builder.addMissingColumns(coinTrx(), added_columns::trxColumns());
    builder.addMissingColumns(tokenTrx(), added_columns::trxColumns());
}

// ---- statements ----

std::shared_ptr<QSqlQuery> Database::prepared(const QString &sql)
{
    if (const auto found = m_statements.constFind(sql); found != m_statements.cend()) {
        (*found)->finish(); // a result still open from its last run
        return *found;
    }
    auto query = std::make_shared<QSqlQuery>(connection());
    query->setForwardOnly(true);
    if (!query->prepare(sql))
        throw StoreError(sqlite_failure::text(query->lastError(), m_path));
    if (m_statements.size() >= kMaxStatements)
        m_statements.clear();
    m_statements.insert(sql, query);
    return query;
}

SqliteStatement &Database::rawStatement(const QString &sql)
{
    if (const auto found = m_rawStatements.constFind(sql); found != m_rawStatements.cend()) {
        (*found)->reset();
        return **found;
    }
    auto statement = std::make_shared<SqliteStatement>(connection(), sql);
    // A list being stored keeps pointers to its statements until it pauses.
    if (!m_held && m_rawStatements.size() >= kMaxStatements)
        m_rawStatements.clear();
    return **m_rawStatements.insert(sql, std::move(statement));
}

qsizetype Database::countRows(const TableDescriptor &table, const QString &where, const QVariantList &binds)
{
    QString sql = QStringLiteral("SELECT count(*) FROM ") + table.quotedName();
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    SqliteStatement &count = rawStatement(sql);
    for (qsizetype i = 0; i < binds.size(); ++i)
        count.bind(int(i), binds[i]);
    qint64 rows = 0;
    if (count.step()) {
        count.read(0, rows);
        count.reset();
    }
    return qsizetype(rows);
}

std::shared_ptr<QSqlQuery> Database::exec(const QString &sql, const QVariantList &binds)
{
    std::shared_ptr<QSqlQuery> query = prepared(sql);
    for (qsizetype i = 0; i < binds.size(); ++i)
        query->bindValue(int(i), binds[i]);
    if (!query->exec())
        throw StoreError(sqlite_failure::text(query->lastError(), m_path));
    return query;
}

QString Database::insertStatement(const TableDescriptor &table, const ColumnMap &values, QVariantList &binds)
{
    const QList<WriteRefusal> refused = table.checkWrite(values, WriteKind::Insert);
    if (!refused.isEmpty())
        throw StoreError(TableDescriptor::refusalText(refused));
    QStringList names;
    QStringList marks;
    for (const auto &[name, value] : values) {
        names << QLatin1Char('"') + name + QLatin1Char('"');
        if (value.isExpression()) {
            marks << value.expression;
        } else {
            marks << QStringLiteral("?");
            binds << value.value;
        }
    }
    return names.isEmpty() ? QStringLiteral("INSERT INTO ") + table.quotedName() + QStringLiteral(" DEFAULT VALUES")
                           : QStringLiteral("INSERT INTO ") + table.quotedName() + QStringLiteral(" (")
                                 + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                                 + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString Database::updateStatement(const TableDescriptor &table, const ColumnMap &values, const QString &where,
                                  QVariantList &binds)
{
    const QList<WriteRefusal> refused = table.checkWrite(values, WriteKind::Update);
    if (!refused.isEmpty())
        throw StoreError(TableDescriptor::refusalText(refused));
    QStringList sets;
    for (const auto &[name, value] : values) {
        if (value.isExpression()) {
            sets << QLatin1Char('"') + name + QStringLiteral("\" = ") + value.expression;
        } else {
            sets << QLatin1Char('"') + name + QStringLiteral("\" = ?");
            binds << value.value;
        }
    }
    QString sql = QStringLiteral("UPDATE ") + table.quotedName() + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

qint64 Database::insertRow(const TableDescriptor &table, const ColumnMap &values, const QString &upsert)
{
    QVariantList binds;
    const QString sql = insertStatement(table, values, binds);
    const std::shared_ptr<QSqlQuery> query = exec(upsert.isEmpty() ? sql : sql + QLatin1Char(' ') + upsert, binds);
    if (query->numRowsAffected() > 0)
        changed(table.tableName());
    return query->lastInsertId().toLongLong();
}

int Database::updateRows(const TableDescriptor &table, const ColumnMap &values, const QString &where,
                         const QVariantList &whereBinds)
{
    if (values.isEmpty())
        return 0; // nothing to set: no statement, no watcher woken
    QVariantList binds;
    const QString sql = updateStatement(table, values, where, binds);
    const int count = exec(sql, binds + whereBinds)->numRowsAffected();
    if (count > 0)
        changed(table.tableName());
    return count;
}

int Database::deleteRows(const TableDescriptor &table, const QString &where, const QVariantList &binds)
{
    QString sql = QStringLiteral("DELETE FROM ") + table.quotedName();
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    const int count = exec(sql, binds)->numRowsAffected();
    if (count > 0)
        changed(table.tableName());
    return count;
}

// ---- transactions and turns ----

void Database::beginTransaction()
{
    QSqlDatabase db = connection();
    if (!db.transaction())
        throw StoreError(QStringLiteral("Cannot begin a transaction: ") + sqlite_failure::text(db.lastError(), m_path));
    ++m_transactionDepth;
}

void Database::commitTransaction()
{
    QSqlDatabase db = connection();
    --m_transactionDepth;
    // Not db.commit(): the driver's error of a failed commit drops SQLite's
    // code, which tells a full disk apart.
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        const QString error = sqlite_failure::text(commit.lastError(), m_path);
        commit.finish();
        db.rollback();
        m_pendingChanges.clear();
        throw StoreError(QStringLiteral("Cannot commit: ") + error);
    }
    notifyWatches(std::exchange(m_pendingChanges, {}));
}

void Database::rollbackTransaction()
{
    --m_transactionDepth;
    connection().rollback();
    m_pendingChanges.clear();
}

void Database::release()
{
    m_held = false;
    // The waiting operations run from the event loop, not inside the list's
    // last step.
    QMetaObject::invokeMethod(
        this, [this] { resumeWaiting(); }, Qt::QueuedConnection);
}

void Database::resumeWaiting()
{
    // Each resumed operation runs to its end at once (so the order issued is
    // kept), unless it stores a list and holds the connection again. What it
    // then resumes may destroy this database.
    QPointer<Database> self(this);
    while (self && !m_held && !m_waiting.isEmpty())
        m_waiting.takeFirst().resume();
    if (!self || m_held)
        return;
    for (WatchBase *watch : std::exchange(m_deferred, {}))
        watch->scheduleDelivery();
}

bool Database::deferDelivery(WatchBase *watch)
{
    if (!m_held)
        return false;
    m_deferred.insert(watch);
    return true;
}

// ---- change notification ----

void Database::changed(const QString &table)
{
    if (m_opening)
        return; // the opening's own writes happen before any result was read
    if (m_transactionDepth > 0)
        m_pendingChanges.insert(table);
    else
        notifyWatches({table});
}

void Database::notifyWatches(const QSet<QString> &tables)
{
    if (tables.isEmpty())
        return;
    const QSet<WatchBase *> watches = m_watches;
    for (WatchBase *watch : watches) {
        for (const QString &table : watch->tables()) {
            if (tables.contains(table)) {
                watch->scheduleDelivery();
                break;
            }
        }
    }
}

void Database::addWatch(WatchBase *watch)
{
    m_watches.insert(watch);
    watch->scheduleDelivery();
}

void Database::forgetWatch(WatchBase *watch)
{
    m_watches.remove(watch);
    m_deferred.remove(watch);
}
