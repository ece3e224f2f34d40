// Storing a fetched list of transactions in one pass: one read of the stored
// rows the list can match, the decision per item in memory, and writes only
// for new or changed rows, all in one transaction that pauses for the event
// loop after each slice of work.
#include "store/database/Database.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QSqlError>

#include <tuple>
#include <type_traits>
#include <utility>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/decimal/NumberText.h"
#include "core/utils/Web3Utils.h"

namespace {

// Each column's row field and companion slot, walked together in table order.
template <typename Row, typename Companion, typename Fn>
void forEachColumn(Row &row, const Companion &companion, Fn fn)
{
    constexpr auto rowFields = std::remove_const_t<Row>::fields();
    constexpr auto slotFields = Companion::fields();
    constexpr std::size_t count = std::tuple_size_v<decltype(rowFields)>;
    static_assert(count == std::tuple_size_v<decltype(slotFields)>);
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (fn(row.*(std::get<I>(rowFields).member), companion.*(std::get<I>(slotFields).member)), ...);
    }
    (std::make_index_sequence<count>{});
}

// Whether the stored row already holds every value the companion sets.
template <typename Row, typename Companion>
bool holds(const Row &row, const Companion &companion)
{
    bool same = true;
    forEachColumn(row, companion, [&](const auto &stored, const auto &slot) {
        if (slot.present() && !(slot.value() == stored))
            same = false;
    });
    return same;
}

// What a Pending item writes over a row the chain ended: never its status
// and stamp (the rule of Database::insertCoinTrx).
template <typename Row, typename Companion>
Companion overStored(const Row &row, const Companion &item)
{
    if (!item.status.present() || item.status.value().value_or(0) != 0 || row.status.value_or(0) == 0)
        return item;
    Companion kept = item;
    kept.status = decltype(kept.status)();
    kept.createdAT = decltype(kept.createdAT)();
    return kept;
}

// The row as the write leaves it: the companion's values over `row`.
template <typename Row, typename Companion>
void apply(Row &row, const Companion &companion)
{
    forEachColumn(row, companion, [](auto &stored, const auto &slot) {
        if (slot.present())
            stored = slot.value();
    });
}

// The row an insert of the companion makes: absent columns take their
// defaults (0 for the INTEGER columns that have one, NULL for TEXT).
template <typename Row, typename Companion>
Row insertedRow(const Companion &companion, qint64 id)
{
    Row row;
    forEachColumn(row, companion, [](auto &stored, const auto &) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(stored)>, std::optional<qint64>>)
            stored = 0;
    });
    apply(row, companion);
    row.id = id;
    return row;
}

// Which columns the companion sets, one bit per column in table order.
template <typename Companion>
quint32 columnSet(const Companion &companion)
{
    quint32 set = 0;
    quint32 bit = 1;
    rows::forEachField(Companion::fields(), [&](const auto &f) {
        if ((companion.*(f.member)).present())
            set |= bit;
        bit <<= 1;
    });
    return set;
}

// Binds the set columns' values from position 0 on, in table order (the
// order of toColumns()); answers the next position.
template <typename Companion>
int bindSet(SqliteStatement &statement, const Companion &companion)
{
    int at = 0;
    rows::forEachField(Companion::fields(), [&](const auto &f) {
        const auto &slot = companion.*(f.member);
        if (slot.present())
            statement.bind(at++, slot.value());
    });
    return at;
}

// A row from a result whose table columns start at position 1, sharing the
// texts it has in common with `like`.
template <typename Row, typename Companion>
Row readRowLike(const SqliteStatement &statement, const Companion &like)
{
    Row row;
    int column = 1;
    forEachColumn(row, like, [&](auto &stored, const auto &slot) {
        if (slot.present())
            statement.readLike(column++, stored, slot.value());
        else
            statement.read(column++, stored);
    });
    return row;
}

// One turn of the event loop; whether the database still exists after it.
QCoro::Task<bool> turnOfTheLoop(QPointer<Database> db)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return !db.isNull();
}

// Hashes looked up by one run of the read of known rows.
constexpr qsizetype kHashesPerRead = 1000;

StoreError gone()
{
    return StoreError(QStringLiteral("The database is gone"));
}

// The hashes as one JSON array text (UTF-8), bound to a single parameter.
// Only transaction hashes ("0x" and hex digits) come here: nothing to escape.
QByteArray hashList(const QStringList &hashes)
{
    QByteArray out;
    out.reserve(hashes.size() * 69 + 2);
    out += '[';
    for (qsizetype i = 0; i < hashes.size(); ++i) {
        if (i)
            out += ',';
        out += '"';
        out += hashes[i].toLatin1();
        out += '"';
    }
    out += ']';
    return out;
}

} // namespace

// `table` is a member of this database: used only while `self` lives.
template <typename Row, typename Companion>
QCoro::Task<Database::ImportCounts> Database::importList(TypedTable<Row> &table, QList<Companion> rows, bool matchAmount)
{
    for (const Companion &row : std::as_const(rows))
        if (!row.hash.present() || (matchAmount && !row.value.present()))
            throw StoreError(QStringLiteral("An imported transaction needs its hash and value"));
    if (mustWait()) {
        Turn turn{this};
        co_await turn;
    }
    if (m_transactionDepth > 0)
        throw StoreError(QStringLiteral("A list is stored in a transaction of its own"));
    ensureOpen();

    // One transaction for the list. Once the work has held the UI thread for
    // a slice, it pauses for one turn of the event loop; the connection stays
    // held, so no other statement enters the transaction meanwhile.
    QPointer<Database> self(this);
    QElapsedTimer slice;
    const auto sliceUsed = [&] { return slice.elapsed() >= m_importSlice.count(); };
    // One turn of the event loop, starting a new slice.
    const auto pause = [&]() -> QCoro::Task<void> {
        if (!co_await turnOfTheLoop(self))
            throw gone();
        slice.restart();
    };
    hold();
    slice.start();
    ImportCounts counts;
    // The list's commit skips the disk sync (the log stays whole; the next
    // commit's sync covers it): the rows are a copy of the explorer's, which
    // a power loss could only take back until the next run fetches them
    // again, and the sync of a few megabytes stalls the window.
    const auto syncCommits = [&](bool sync) {
        rawStatement(sync ? QStringLiteral("PRAGMA synchronous = FULL") : QStringLiteral("PRAGMA synchronous = NORMAL"))
            .run();
    };
    try {
        syncCommits(false);
        beginTransaction();

        // The one read: every stored row that shares a hash with the list
        // (the list's hashes drive the join, each found through the hash index).
        // Each hash's rows, in id order, sit at the hash's place in the list
        // of hashes; the first item with that hash lends its texts to the
        // rows that hold the same, so an unchanged row is read without a copy.
        struct Known
        {
            const Companion *first;
            QList<Row> rows;
        };
        QHash<QString, qsizetype> placeOf; // hash -> place in `known`
        placeOf.reserve(rows.size());
        QList<Known> known;
        QStringList hashes;
        for (const Companion &row : std::as_const(rows)) {
            const QString &hash = row.hash.value();
            if (!placeOf.contains(hash) && isTransactionHash(hash)) {
                placeOf.insert(hash, known.size());
                known.append(Known{&row, {}});
                hashes << hash;
            }
        }
        if (!hashes.isEmpty()) {
            QStringList columns;
            for (const ColumnDescriptor &column : table.columns())
                columns << QStringLiteral("t.\"") + column.name + QLatin1Char('"');
            const QString sql = QStringLiteral("SELECT j.key, ") + columns.join(QStringLiteral(", "))
                                + QStringLiteral(" FROM json_each(?) AS j JOIN ") + table.quotedName()
                                + QStringLiteral(" AS t ON t.\"hash\" = j.value");
            // In parts, so that no single step (one that finds nothing
            // walks a whole part) holds the UI thread long.
            SqliteStatement *stored = &rawStatement(sql);
            for (qsizetype from = 0; from < hashes.size(); from += kHashesPerRead) {
                const QByteArray list = hashList(hashes.mid(from, kHashesPerRead));
                stored->bindUtf8(0, list);
                while (stored->step()) {
                    qint64 key = -1;
                    stored->read(0, key);
                    const qint64 place = from + key;
                    if (key < 0 || key >= kHashesPerRead || place >= known.size())
                        throw StoreError(QStringLiteral("A stored row does not match the list"));
                    Known &entry = known[place];
                    entry.rows.append(readRowLike<Row>(*stored, *entry.first));
                    if (sliceUsed())
                        co_await pause();
                }
                if (sliceUsed())
                    co_await pause();
            }
        }

        // One INSERT and one UPDATE per set of columns the items set, prepared
        // and checked once: the write check depends only on that set, since
        // no companion slot of a NOT NULL column can hold NULL.
        // The statements belong to the database's cache; this table of them
        // is emptied at every pause, when the database may go.
        struct Writes
        {
            SqliteStatement *insert;
            SqliteStatement *update;
        };
        QHash<quint32, Writes> writes;
        const auto writesFor = [&](const Companion &item) -> const Writes & {
            const quint32 set = columnSet(item);
            auto found = writes.find(set);
            if (found == writes.end()) {
                const ColumnMap columns = item.toColumns();
                QVariantList unused;
                found = writes.insert(
                    set, {&rawStatement(insertStatement(table, columns, unused)),
                          &rawStatement(updateStatement(table, columns, QStringLiteral("\"id\" = ?"), unused))});
            }
            return *found;
        };
        const auto insert = [&](const Companion &item) {
            SqliteStatement &write = *writesFor(item).insert;
            bindSet(write, item);
            write.run();
            return write.lastInsertId();
        };
        const auto update = [&](const Companion &item, qint64 id) {
            SqliteStatement &write = *writesFor(item).update;
            write.bind(bindSet(write, item), id);
            write.run();
        };

        for (const Companion &item : std::as_const(rows)) {
            // `known` holds every transaction hash of the list. A failed own
            // send's error text is no hash: never matched.
            const auto place = placeOf.constFind(item.hash.value());
            QList<Row> *found = place == placeOf.cend() ? nullptr : &known[*place].rows;
            if (!found) {
                insert(item);
                ++counts.inserted;
            } else {
                bool matched = false;
                bool written = false;
                for (Row &row : *found) {
                    if (matchAmount && !sameDecimalValue(row.value, item.value.value()))
                        continue;
                    matched = true;
                    const Companion over = overStored(row, item);
                    if (holds(row, over))
                        continue;
                    update(over, row.id);
                    apply(row, over);
                    written = true;
                }
                if (!matched) {
                    found->append(insertedRow<Row>(item, insert(item)));
                    ++counts.inserted;
                } else if (written) {
                    ++counts.updated;
                } else {
                    ++counts.unchanged;
                }
            }
            if (sliceUsed()) {
                writes.clear();
                co_await pause();
            }
        }
        if (counts.inserted + counts.updated > 0)
            changed(table.tableName());
        commitTransaction();
        syncCommits(true);
        // The watchers' deliveries wait for one more turn, apart from the
        // commit's own work.
        if (!co_await turnOfTheLoop(self))
            co_return counts;
    } catch (...) {
        if (self) {
            for (const auto &statement : std::as_const(m_rawStatements))
                statement->reset();     // a read left halfway
            if (m_transactionDepth > 0) // not when the commit itself failed
                rollbackTransaction();
            try {
                syncCommits(true);
            } catch (const std::exception &error) {
                Log::write(QStringLiteral("Store Sync Setting Error == ") + errorText(error));
            }
            release();
        }
        throw;
    }
    release();
    co_return counts;
}

QCoro::Task<Database::ImportCounts> Database::importCoinTrx(QList<CoinTrxCompanion> rows)
{
    return importList(coinTrx(), std::move(rows), false);
}

QCoro::Task<Database::ImportCounts> Database::importTokenTrx(QList<TokenTrxCompanion> rows)
{
    return importList(tokenTrx(), std::move(rows), true);
}
