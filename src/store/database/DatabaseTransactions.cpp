// Database operations on the tables coinTrx and tokenTrx, and the full wipe.
#include "store/database/Database.h"

#include <algorithm>

#include "core/decimal/NumberText.h"
#include "core/eth/SignedTransaction.h"
#include "core/utils/Web3Utils.h"
#include "store/database/OffThreadWatch.h"

namespace {
const QString kByHash = QStringLiteral("\"hash\" = ?");
const QString kByAssetAndAddress = QStringLiteral("\"assetId\" = ? AND (\"fromAddress\" = ? OR \"toAddress\" = ?)");
// Text order: 13-digit millisecond times sort by time; NULL sorts last.
const QString kNewestFirst = QStringLiteral("\"createdAT\" DESC");

template <typename Row>
OffThreadHandle<Row> offThreadList(Database *db, const TypedTable<Row> &table, QString assetId, QString address,
                                   typename Watch<QList<Row>>::Listener listener)
{
    // The same text selectRows() builds for coinTrxStream() and tokenTrxStream(), so both kinds of
    // stream list the same rows in the same order.
    const QString sql = QStringLiteral("SELECT ") + table.selectList() + QStringLiteral(" FROM ") + table.quotedName()
                        + QStringLiteral(" WHERE ") + kByAssetAndAddress + QStringLiteral(" ORDER BY ") + kNewestFirst;
    auto watch = std::make_unique<OffThreadWatch<Row>>(db, table.tableName(), sql, QVariantList{assetId, address, address},
                                                       std::move(listener));
    db->addWatch(watch.get());
    return watch;
}

QVariant code(qint64 value)
{
    return QVariant::fromValue<qlonglong>(value);
}

// Only where the row has none: the bytes of one hash are one transaction.
QString storeSignedBytesSql(const TableDescriptor &table)
{
    // The first placeholder takes the bytes and the second the hash, so callers bind them in that
    // order. A column that already holds text fails the last condition and keeps it.
    return QStringLiteral("UPDATE %1 SET \"%2\" = ? WHERE ").arg(table.quotedName(), Database::kSignedBytesColumn) + kByHash
           + QStringLiteral(" AND (\"%1\" IS NULL OR \"%1\" = '')").arg(Database::kSignedBytesColumn);
}

// Stores `row` over the rows `where` picks (update(columns, where)). A row
// the chain ended (Confirm, Cancel, Failed) is never reopened: a Pending
// row stored again under its hash (the same payment signed to its bytes, an
// import that lags) leaves its status and stamp as they were.
template <typename Companion, typename Update>
void storeOver(const Companion &row, const QString &where, Update update)
{
    // A status that is set but NULL counts as Pending, like 0. A companion without a status cannot
    // reopen anything, so one plain update is enough.
    const bool reopens = row.status.present() && row.status.value().value_or(0) == 0;
    if (!reopens) {
        update(row.toColumns(), where);
        return;
    }
    // The parentheses keep a condition with OR in it whole once AND is added.
    const QString picked = QLatin1Char('(') + where + QLatin1Char(')');
    // The two updates pick separate rows: what the first one writes has status 0 or NULL, so the
    // second skips it. For a stored row with status 1 and an incoming 0, the first update finds
    // nothing and the second writes the other columns, leaving 1 in place. Neither adds a bind, so
    // `update` can use the same list for both.
    update(row.toColumns(), picked + QStringLiteral(" AND COALESCE(\"status\", 0) = 0"));
    Companion kept = row;
    kept.status = decltype(kept.status)();
    kept.createdAT = decltype(kept.createdAT)();
    update(kept.toColumns(), picked + QStringLiteral(" AND COALESCE(\"status\", 0) <> 0"));
}

} // namespace

// A known transaction hash is updated through storeOver(), a new one is inserted. The lookup, the
// write and the signed bytes share one transaction, so a failure leaves none of them.
QCoro::Task<void> Database::insertCoinTrx(CoinTrxCompanion row, QString signedBytes)
{
    return operation([this, row, signedBytes] {
        if (!row.hash.present())
            throw StoreError(QStringLiteral("A coin transaction needs its hash"));
        ensureOpen();
        inTransaction([&] {
            const QString hash = row.hash.value();
            // A failed own send carries its error text as hash: it always gets
            // its own row, never merged with an earlier failure of the same text.
            if (!isTransactionHash(hash)) {
                // The signed bytes are not stored on this path: they are filed by transaction
                // hash, and this row has none.
                insertRow(coinTrx(), row.toColumns());
                return;
            }
            const QList<qint64> ids = selectSql<qint64>(QStringLiteral("SELECT \"id\" FROM \"coinTrx\" WHERE ") + kByHash,
                                                        {hash}, [](const QSqlQuery &q) { return q.value(0).toLongLong(); });
            if (ids.isEmpty())
                insertRow(coinTrx(), row.toColumns());
            else
                storeOver(row, kByHash,
                          [&](const auto &columns, const QString &where) { updateRows(coinTrx(), columns, where, {hash}); });
            if (!signedBytes.isEmpty())
                exec(storeSignedBytesSql(coinTrx()), {signedBytes, hash});
        });
    });
}

// Works like insertCoinTrx(), but a row is known by hash and amount together, since one
// transaction can move tokens more than once. Two transfers of 5 and 7 under one hash thus stay
// two rows.
QCoro::Task<void> Database::insertTokenTrx(TokenTrxCompanion row, QString signedBytes)
{
    return operation([this, row, signedBytes] {
        if (!row.hash.present() || !row.value.present())
            throw StoreError(QStringLiteral("A token transaction needs its hash and value"));
        ensureOpen();
        inTransaction([&] {
            const QString hash = row.hash.value();
            if (!isTransactionHash(hash)) {
                insertRow(tokenTrx(), row.toColumns());
                return;
            }
            // Same hash and the same amount: an own send stored as entered
            // ("1.5") matches the explorer's "1.500000000000000000".
            QVariantList ids;
            const auto stored = selectSql<std::pair<qint64, QString>>(
                QStringLiteral("SELECT \"id\", \"value\" FROM \"tokenTrx\" WHERE ") + kByHash, {hash},
                [](const QSqlQuery &q) {
                    return std::pair{q.value(0).toLongLong(), q.value(1).toString()};
                });
            // The amounts are compared here and not in SQL, where the texts "1.5" and "1.50" would
            // differ. Each row with the same amount is picked, so `ids` can hold more than one.
            for (const auto &[id, value] : stored)
                if (sameDecimalValue(value, row.value.value()))
                    ids << code(id);
            if (ids.isEmpty()) {
                insertRow(tokenTrx(), row.toColumns());
            } else {
                // One placeholder per id: three ids give "?, ?, ?", and `ids` itself is the list
                // of binds.
                QStringList marks;
                for (qsizetype i = 0; i < ids.size(); ++i)
                    marks << QStringLiteral("?");
                storeOver(row, QStringLiteral("\"id\" IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                          [&](const auto &columns, const QString &where) { updateRows(tokenTrx(), columns, where, ids); });
            }
            // Filed by hash alone, so rows with another amount get the bytes as well: it is the
            // same transaction.
            if (!signedBytes.isEmpty())
                exec(storeSignedBytesSql(tokenTrx()), {signedBytes, hash});
        });
    });
}

// Delivers the rows the address sent or received for one asset; a row from the address to itself
// matches both halves of the condition but is listed once.
WatchHandle<QList<CoinTrx>> Database::coinTrxStream(QString assetId, QString address,
                                                    Watch<QList<CoinTrx>>::Listener listener)
{
    return watchRows(coinTrx(), kByAssetAndAddress, {assetId, address, address}, kNewestFirst, std::move(listener));
}

WatchHandle<QList<TokenTrx>> Database::tokenTrxStream(QString assetId, QString address,
                                                      Watch<QList<TokenTrx>>::Listener listener)
{
    return watchRows(tokenTrx(), kByAssetAndAddress, {assetId, address, address}, kNewestFirst, std::move(listener));
}

OffThreadHandle<CoinTrx> Database::coinTrxStreamOffThread(QString assetId, QString address,
                                                          Watch<QList<CoinTrx>>::Listener listener)
{
    return offThreadList(this, coinTrx(), std::move(assetId), std::move(address), std::move(listener));
}

OffThreadHandle<TokenTrx> Database::tokenTrxStreamOffThread(QString assetId, QString address,
                                                            Watch<QList<TokenTrx>>::Listener listener)
{
    return offThreadList(this, tokenTrx(), std::move(assetId), std::move(address), std::move(listener));
}

// Watches both tables, since the hash alone does not tell which one holds it. A coin row decides
// if there is one, otherwise a token row; a NULL status is delivered as 0 and no row at all as
// nullopt.
WatchHandle<std::optional<qint64>> Database::trxStatusStream(QString hash, Watch<std::optional<qint64>>::Listener listener)
{
    return startWatch<std::optional<qint64>>(
        {coinTrx().tableName(), tokenTrx().tableName()},
        [this, hash]() -> std::optional<qint64> {
            ensureOpen();
            // The loop returns on its first pass, with the row of the lowest id. The 1 is only the
            // room to make for the rows, not a limit.
            for (const CoinTrx &row : selectRows(coinTrx(), kByHash, {hash}, QStringLiteral("\"id\""), 1))
                return row.status.value_or(0);
            for (const TokenTrx &row : selectRows(tokenTrx(), kByHash, {hash}, QStringLiteral("\"id\""), 1))
                return row.status.value_or(0);
            return std::nullopt;
        },
        std::move(listener));
}

// Sets only the status slot, so the other columns stay. Unlike storeOver() it does not look at the
// present status, so the caller decides whether an ended row may change.
QCoro::Task<void> Database::updateCoinTrxStatus(QString hash, qint64 status)
{
    return operation([this, hash, status] {
        ensureOpen();
        CoinTrxCompanion c;
        c.status = std::optional<qint64>(status);
        updateRows(coinTrx(), c.toColumns(), kByHash, {hash});
    });
}

QCoro::Task<void> Database::updateTokenTrxStatus(QString hash, qint64 status)
{
    return operation([this, hash, status] {
        ensureOpen();
        TokenTrxCompanion c;
        c.status = std::optional<qint64>(status);
        updateRows(tokenTrx(), c.toColumns(), kByHash, {hash});
    });
}

namespace {
// The status, block and place on the chain of the rows of one hash, as their
// receipt tells (Database::settleByReceipt): one statement prepared once,
// looked up by the hash index.
QString byReceiptSql(const TableDescriptor &table)
{
    // The binds are status, block and hash, in that order. Setting the last column to NULL takes
    // back the mark that markOffChain() leaves, so a transaction mined again no longer carries it.
    return QStringLiteral("UPDATE %1 SET \"status\" = ?, \"%2\" = ?, \"%3\" = NULL WHERE \"hash\" = ?")
        .arg(table.quotedName(), added_columns::kMinedBlock, added_columns::kLeftChain);
}
} // namespace

QCoro::Task<void> Database::settleByReceipt(QString hash, qint64 status, QString minedBlock)
{
    return operation([this, hash, status, minedBlock] {
        ensureOpen();
        for (const TableDescriptor *table :
             {static_cast<const TableDescriptor *>(&coinTrx()), static_cast<const TableDescriptor *>(&tokenTrx())}) {
            SqliteStatement &update = rawStatement(byReceiptSql(*table));
            update.bind(0, status);
            update.bind(1, minedBlock);
            update.bind(2, hash);
            update.run();
            // A table is reported as changed only when a row in it matched.
            if (update.changes() > 0)
                changed(table->tableName());
        }
    });
}

// Clears the block that settleByReceipt() stored and sets the mark it removes. The status is left
// as it is.
QCoro::Task<void> Database::markOffChain(QStringList hashes)
{
    return operation([this, hashes] {
        ensureOpen();
        if (hashes.isEmpty())
            return;
        QVariantList binds;
        for (const QString &hash : hashes)
            binds << hash.toLower();
        const QString in = QStringList(hashes.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        inTransaction([&] {
            for (const TableDescriptor *table :
                 {static_cast<const TableDescriptor *>(&coinTrx()), static_cast<const TableDescriptor *>(&tokenTrx())}) {
                const QString sql = QStringLiteral("UPDATE %1 SET \"%2\" = NULL, \"%3\" = 1 WHERE \"hash\" IN (%4)")
                                        .arg(table->quotedName(), added_columns::kMinedBlock, added_columns::kLeftChain, in);
                if (exec(sql, binds)->numRowsAffected() > 0)
                    changed(table->tableName());
            }
        });
    });
}

// Without `failure` the rows of the hash are deleted; with it they stay as failed rows.
QCoro::Task<void> Database::settleRefusedTrx(QString hash, std::optional<QString> failure)
{
    return operation([this, hash, failure] {
        ensureOpen();
        inTransaction([&] {
            for (const TableDescriptor *table :
                 {static_cast<const TableDescriptor *>(&coinTrx()), static_cast<const TableDescriptor *>(&tokenTrx())}) {
                if (!failure) {
                    deleteRows(*table, kByHash, {hash});
                    continue;
                }
                // It never left: nothing was paid.
                CoinTrxCompanion c;
                // The error text takes the hash's place, so later lookups by the old hash miss
                // this row, and insertCoinTrx() treats such a text as no transaction hash. A coin
                // companion serves both tables because it sets only columns that both have.
                c.hash = failure->toLower();
                c.status = std::optional<qint64>(3);
                c.fee = QString();
                updateRows(*table, c.toColumns(), kByHash, {hash});
            }
        });
    });
}

// Lists the pending rows of both tables with the RPC URL and chain id of their chain. The joins
// are inner ones, so a row whose asset or chain is gone is left out. For a token, MIN("id")
// settles on one chain row, so two chain rows with the same chain id do not list the send twice.
QCoro::Task<QList<Database::PendingSend>> Database::pendingOwnSends()
{
    return operation([this] {
        ensureOpen();
        // A coin row's asset is its chain row; a token row's is the token,
        // whose chain id names the chain row.
        const QString sql = QStringLiteral(
            "SELECT t.\"hash\", t.\"fromAddress\", t.\"nonce\", c.\"primaryRPCUrl\", t.\"assetId\", 0,"
            " t.\"userAction\", t.\"rawTx\", t.\"createdAT\", c.\"chainId\", t.\"id\" FROM \"coinTrx\" t"
            " JOIN \"chain\" c ON CAST(c.\"id\" AS TEXT) = t.\"assetId\""
            " WHERE t.\"status\" = 0 AND t.\"isNotified\" = 0"
            " UNION ALL "
            "SELECT t.\"hash\", t.\"fromAddress\", t.\"nonce\", c.\"primaryRPCUrl\", t.\"assetId\", 1,"
            " t.\"userAction\", t.\"rawTx\", t.\"createdAT\", c.\"chainId\", t.\"id\" FROM \"tokenTrx\" t"
            " JOIN \"token\" k ON CAST(k.\"id\" AS TEXT) = t.\"assetId\""
            " JOIN \"chain\" c ON c.\"id\" = (SELECT MIN(\"id\") FROM \"chain\" WHERE \"chainId\" = k.\"tokenChainId\")"
            " WHERE t.\"status\" = 0 AND t.\"isNotified\" = 0"
            " ORDER BY 6, 11");
        // value() counts the columns from 0 but ORDER BY from 1: sorting by 6 and 11 means
        // value(5), which puts coin rows before token rows, and then the id.
        QList<PendingSend> sends = selectSql<PendingSend>(sql, {}, [](const QSqlQuery &q) {
            const qint64 action = q.value(6).toLongLong();
            return PendingSend{q.value(0).toString(),      q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString(),      q.value(4).toString(), q.value(5).toLongLong() == 1,
                               action == 1 || action == 2, q.value(7).toString(), q.value(9).toString()};
        });
        // Rows whose hash is an error text go out here, since the SQL does not tell them apart.
        sends.removeIf([](const PendingSend &s) { return !isTransactionHash(s.hash); });
        return sends;
    });
}

namespace {
// A row at a nonce some row's cancel or speed-up marked, with its nonce
// group's key: its asset's chain id ("" when the asset names none), its
// sender in lower case, its nonce.
struct RowAtNonce
{
    // Ids are counted per table, so a row is identified by this flag and its id together.
    bool isToken = false;
    qint64 id = 0;
    QString hash;
    QString from;
    QString nonce;
    // NULL is read as -1, so a row without a status is neither pending (0) nor confirmed (1).
    qint64 status = 0;
    bool marked = false; // user action 1 or 2
    QString chainId;

    // An empty chain id matches nothing, so rows with an unknown asset do not fall into one group.
    // The hash must differ: a row is not its own replacement, nor is the other table's row of the
    // same transaction.
    [[nodiscard]] bool inGroupOf(const RowAtNonce &other) const
    {
        return !chainId.isEmpty() && chainId == other.chainId && from == other.from && nonce == other.nonce
               && hash != other.hash;
    }
};

// The nonces of the marked rows of both tables. Most starts find none, and
// then this one plain read is all the settling does.
const QString kMarkedNonces = QStringLiteral("SELECT \"nonce\" FROM \"coinTrx\" WHERE \"userAction\" IN (1, 2) UNION ALL "
                                             "SELECT \"nonce\" FROM \"tokenTrx\" WHERE \"userAction\" IN (1, 2)");

// The rows of both tables at `count` nonces, each with the chain id of its
// asset: a coin row's asset is its chain row; a token row's is the token,
// which names its chain id.
QString rowsAtNonces(qsizetype count)
{
    // Both halves of the union repeat these placeholders, so a count of 2 needs four binds.
    const QString nonces = QStringList(count, QStringLiteral("?")).join(QStringLiteral(", "));
    // lower() lets senders written in different case meet in one group.
    // settleInterruptedReplacements() reads these columns by position, so change both together.
    // The chain id is a subquery and not a join, so a row whose asset is gone is still returned,
    // with no chain id.
    const auto of = [&nonces](const char *kind, const char *table, const QString &chainId) {
        return QStringLiteral(
                   "SELECT %1, t.\"id\", t.\"hash\", lower(t.\"fromAddress\"), t.\"nonce\", ifnull(t.\"status\", -1),"
                   " t.\"userAction\" IN (1, 2), (%2) FROM \"%3\" t WHERE t.\"nonce\" IN (%4)")
            .arg(QLatin1String(kind), chainId, QLatin1String(table), nonces);
    };
    return of("0", "coinTrx",
              QStringLiteral("SELECT c.\"chainId\" FROM \"chain\" c WHERE CAST(c.\"id\" AS TEXT) = t.\"assetId\""))
           + QStringLiteral(" UNION ALL ")
           + of("1", "tokenTrx",
                QStringLiteral("SELECT k.\"tokenChainId\" FROM \"token\" k WHERE CAST(k.\"id\" AS TEXT) = t.\"assetId\""));
}
} // namespace

// Finishes what a cancel or speed-up left open and answers the number of rows changed. Take a
// marked pending row at nonce 7: if another transaction of its group is confirmed, the row becomes
// cancelled; if one is still pending, nothing changes; otherwise only the mark is removed.
QCoro::Task<int> Database::settleInterruptedReplacements()
{
    return operation([this] {
        ensureOpen();
        // Every start runs this on the window's thread, so its statements
        // are plain and read straight on SQLite (Qt's preparing and reading
        // would cost more than SQLite's own work here); the marked rows'
        // groups are read only when there are any.
        QStringList nonces;
        for (SqliteStatement &read = rawStatement(kMarkedNonces); read.step();) {
            QString nonce;
            read.read(0, nonce);
            if (!nonces.contains(nonce))
                nonces << nonce;
        }
        if (nonces.isEmpty())
            return 0;
        QList<RowAtNonce> rows;
        SqliteStatement &read = rawStatement(rowsAtNonces(nonces.size()));
        // The list is bound twice, once for each half of the union: for the nonces 5 and 7 the
        // positions 0 to 3 get 5, 7, 5, 7.
        for (qsizetype i = 0; i < nonces.size() * 2; ++i)
            read.bind(int(i), nonces[i % nonces.size()]);
        while (read.step()) {
            RowAtNonce row;
            qint64 flag = 0;
            read.read(0, flag);
            row.isToken = flag == 1;
            read.read(1, row.id);
            read.read(2, row.hash);
            read.read(3, row.from);
            read.read(4, row.nonce);
            read.read(5, row.status);
            read.read(6, flag);
            row.marked = flag == 1;
            read.read(7, row.chainId);
            rows.append(row);
        }
        const auto groupOf = [&rows](const RowAtNonce &row) {
            QList<RowAtNonce> others;
            for (const RowAtNonce &other : std::as_const(rows))
                if (other.inGroupOf(row))
                    others << other;
            return others;
        };
        // A pending row whose replacement (another row of its group) is
        // confirmed: replaced on the user's request, never mined, so
        // Cancelled with no fee.
        QList<RowAtNonce> cancelled;
        for (const RowAtNonce &row : std::as_const(rows)) {
            const QList<RowAtNonce> others = groupOf(row);
            // An unmarked pending row is left alone here even when another one of its group is
            // confirmed, as no replacement of it was asked for.
            if (row.marked && row.status == 0
                && std::any_of(others.cbegin(), others.cend(), [](const RowAtNonce &m) { return m.status == 1; }))
                cancelled << row;
        }
        // Unless a replacement is still pending, the mark goes: the row
        // offers its buttons again.
        const auto isCancelled = [&cancelled](const RowAtNonce &row) {
            return std::any_of(cancelled.cbegin(), cancelled.cend(),
                               [&row](const RowAtNonce &c) { return c.isToken == row.isToken && c.id == row.id; });
        };
        QList<RowAtNonce> unmarked;
        for (const RowAtNonce &row : std::as_const(rows)) {
            const QList<RowAtNonce> others = groupOf(row);
            // A replacement that is about to be cancelled no longer counts as pending. So when a
            // marked row is itself confirmed and its marked rival is still pending, the rival is
            // cancelled and the confirmed row loses its mark in the same run.
            if (row.marked && !isCancelled(row) && std::none_of(others.cbegin(), others.cend(), [&](const RowAtNonce &m) {
                    return m.status == 0 && !isCancelled(m);
                }))
                unmarked << row;
        }
        if (cancelled.isEmpty() && unmarked.isEmpty())
            return 0;
        const auto table = [this](const RowAtNonce &row) -> const TableDescriptor & {
            return row.isToken ? static_cast<const TableDescriptor &>(tokenTrx())
                               : static_cast<const TableDescriptor &>(coinTrx());
        };
        const QString byId = QStringLiteral("\"id\" = ?");
        return inTransaction([&] {
            // No row is counted twice, since isCancelled() keeps the two lists apart.
            int count = 0;
            CoinTrxCompanion replaced;
            replaced.status = std::optional<qint64>(2);
            replaced.userAction = std::optional<qint64>(0);
            replaced.fee = QString();
            for (const RowAtNonce &row : std::as_const(cancelled))
                count += updateRows(table(row), replaced.toColumns(), byId, {code(row.id)});
            CoinTrxCompanion unmark;
            unmark.userAction = std::optional<qint64>(0);
            for (const RowAtNonce &row : std::as_const(unmarked))
                count += updateRows(table(row), unmark.toColumns(), byId, {code(row.id)});
            return count;
        });
    });
}

QCoro::Task<QString> Database::signedBytesOf(QString hash)
{
    return operation([this, hash] {
        ensureOpen();
        // Measured before it is read: longer than signed bytes can be, it is none.
        for (const TableDescriptor *table :
             {static_cast<const TableDescriptor *>(&coinTrx()), static_cast<const TableDescriptor *>(&tokenTrx())}) {
            // A NULL column fails the length test too, as the comparison gives NULL, so it brings
            // back no row.
            const QStringList found = selectSql<QString>(
                QStringLiteral("SELECT \"%1\" FROM %2 WHERE ").arg(kSignedBytesColumn, table->quotedName()) + kByHash
                    + QStringLiteral(" AND length(\"%1\") <= ? LIMIT 1").arg(kSignedBytesColumn),
                {hash, code(eth::kMaxSignedText)}, [](const QSqlQuery &q) { return q.value(0).toString(); });
            if (!found.isEmpty() && !found.first().isEmpty())
                return found.first();
        }
        return QString();
    });
}

// Answers whether a row with the hash exists, not whether the bytes were written: a row that has
// bytes keeps them and still gives true.
QCoro::Task<bool> Database::adoptSignedBytes(QString hash, QString signedBytes)
{
    return operation([this, hash, signedBytes] {
        ensureOpen();
        return inTransaction([&] {
            bool stored = false;
            for (const TableDescriptor *table :
                 {static_cast<const TableDescriptor *>(&coinTrx()), static_cast<const TableDescriptor *>(&tokenTrx())}) {
                // Looked up on its own, because the update matches no row when the bytes are
                // already there and so could not answer the question.
                if (selectSql<qint64>(QStringLiteral("SELECT \"id\" FROM %1 WHERE ").arg(table->quotedName()) + kByHash
                                          + QStringLiteral(" LIMIT 1"),
                                      {hash}, [](const QSqlQuery &q) { return q.value(0).toLongLong(); })
                        .isEmpty())
                    continue;
                stored = true;
                if (!signedBytes.isEmpty())
                    exec(storeSignedBytesSql(*table), {signedBytes, hash});
            }
            return stored;
        });
    });
}

// Ends a group of transactions that share a nonce, of which at most one is mined. Say A is mined,
// B was marked for replacement and C is pending and unmarked: A gets minedStatus, B gets 2, C gets
// 3, and all three lose their mark. With an empty `mined` there is no winner, and each pending row
// gets 3.
QCoro::Task<void> Database::settleSharedNonce(QStringList hashes, QString mined, qint64 minedStatus,
                                              std::optional<QString> minedFee, std::optional<QString> minedBlock)
{
    return operation([this, hashes, mined, minedStatus, minedFee, minedBlock] {
        ensureOpen();
        QVariantList all;
        QVariantList others;
        for (const QString &hash : hashes) {
            all << hash;
            // `mined` is compared letter for letter, so it must be written as it is in `hashes`;
            // otherwise the mined one would also be handled as one of the others.
            if (hash != mined)
                others << hash;
        }
        const auto in = [](qsizetype count) {
            return QStringLiteral("\"hash\" IN (") + QStringList(count, QStringLiteral("?")).join(QStringLiteral(", "))
                   + QLatin1Char(')');
        };
        const QString marked = QStringLiteral(" AND \"userAction\" IN (1, 2)");
        const auto status = [](qint64 code) {
            CoinTrxCompanion c;
            c.status = std::optional<qint64>(code);
            return c.toColumns();
        };
        const auto fee = [](const QString &text) {
            CoinTrxCompanion c;
            c.fee = text;
            return c.toColumns();
        };
        inTransaction([&] {
            // A nonce group's rows may be of either table.
            for (const TableDescriptor *table :
                 {static_cast<const TableDescriptor *>(&coinTrx()), static_cast<const TableDescriptor *>(&tokenTrx())}) {
                // What the chain charged: the mined one's fee, none for the others.
                if (!mined.isEmpty() && minedFee)
                    updateRows(*table, fee(*minedFee), kByHash, {mined});
                if (!others.isEmpty())
                    updateRows(*table, fee(QString()), in(others.size()), others);
                if (!mined.isEmpty()) {
                    // The order from here on matters. Marked rows get 2 while their mark is still
                    // there; the step to 3 then asks for status 0 and so passes them by; the marks
                    // are cleared last. Clearing them earlier would turn replaced pending rows
                    // into failed ones.
                    updateRows(*table, status(minedStatus), kByHash, {mined});
                    // Ended by the receipt the wallet read.
                    if (minedBlock)
                        exec(QStringLiteral("UPDATE %1 SET \"%2\" = ?, \"%3\" = NULL WHERE ")
                                     .arg(table->quotedName(), added_columns::kMinedBlock, added_columns::kLeftChain)
                                 + kByHash,
                             {*minedBlock, mined});
                    // Replaced on the user's request.
                    if (!others.isEmpty())
                        updateRows(*table, status(2), in(others.size()) + marked, others);
                }
                // Never to be mined now.
                if (!others.isEmpty())
                    updateRows(*table, status(3), in(others.size()) + QStringLiteral(" AND \"status\" = 0"), others);
                CoinTrxCompanion unmarked;
                unmarked.userAction = std::optional<qint64>(0);
                updateRows(*table, unmarked.toColumns(), in(all.size()), all);
            }
        });
    });
}

// The values 1 and 2 are the marks settleInterruptedReplacements() and settleSharedNonce() look
// for; 0 takes the mark away.
QCoro::Task<void> Database::updateCoinTrxUserAction(QString hash, qint64 userAction)
{
    return operation([this, hash, userAction] {
        ensureOpen();
        CoinTrxCompanion c;
        c.userAction = std::optional<qint64>(userAction);
        updateRows(coinTrx(), c.toColumns(), kByHash, {hash});
    });
}

// Reaches each token row of the hash, so several transfers of one transaction are marked together.
QCoro::Task<void> Database::updateTokenTrxUserAction(QString hash, qint64 userAction)
{
    return operation([this, hash, userAction] {
        ensureOpen();
        TokenTrxCompanion c;
        c.userAction = std::optional<qint64>(userAction);
        updateRows(tokenTrx(), c.toColumns(), kByHash, {hash});
    });
}

QCoro::Task<void> Database::deleteEverything()
{
    return operation([this] {
        ensureOpen();
        // One transaction: all five tables or none; watchers wake after commit.
        inTransaction([this] {
            // Without a condition deleteRows() empties the table. The chain and token tables are
            // not in this list and keep their rows.
            deleteRows(balance());
            deleteRows(transactions());
            deleteRows(coinTrx());
            deleteRows(tokenTrx());
            deleteRows(wallet());
        });
    });
}
