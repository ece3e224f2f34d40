// Storing a fetched list of transactions in one pass: one read of the stored
// rows the list can match, the decision per item in memory, and writes only
// for new or changed rows, all in one transaction.
#include "store/Database.h"

#include <QSqlError>

#include <tuple>
#include <type_traits>
#include <utility>

#include "core/utils/Web3Utils.h"
#include "store/DecimalText.h"

using store_detail::asTask;

namespace {

// Each column's row field and companion slot, walked together in table order.
template <typename Row, typename Companion, typename Fn>
void forEachColumn(Row &row, const Companion &companion, Fn fn)
{
    constexpr auto rowFields = std::remove_const_t<Row>::fields();
    constexpr auto slotFields = Companion::fields();
    constexpr std::size_t count = std::tuple_size_v<decltype(rowFields)>;
    static_assert(count == std::tuple_size_v<decltype(slotFields)>);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (fn(row.*(std::get<I>(rowFields).member), companion.*(std::get<I>(slotFields).member)), ...);
    }(std::make_index_sequence<count>{});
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

// Binds the set columns' values from position `at` on, in table order (the
// order of toColumns()); answers the next position.
template <typename Companion>
int bindSet(QSqlQuery &query, const Companion &companion, int at = 0)
{
    rows::forEachField(Companion::fields(), [&](const auto &f) {
        const auto &slot = companion.*(f.member);
        if (slot.present())
            query.bindValue(at++, rows::toVariant(slot.value()));
    });
    return at;
}

// The hashes as one JSON array text, bound to a single parameter. Only
// transaction hashes ("0x" and hex digits) come here: nothing to escape.
QString hashList(const QStringList &hashes)
{
    QString out;
    out.reserve(hashes.size() * 69 + 2);
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < hashes.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QLatin1Char('"') + hashes[i] + QLatin1Char('"');
    }
    out += QLatin1Char(']');
    return out;
}

} // namespace

template <typename Row, typename Companion>
Database::ImportCounts Database::importList(const TypedTable<Row> &table, const QList<Companion> &rows, bool matchAmount)
{
    for (const Companion &row : rows)
        if (!row.hash.present() || (matchAmount && !row.value.present()))
            throw StoreError(QStringLiteral("An imported transaction needs its hash and value"));
    ensureOpen();
    return inTransaction([&] {
        // The one read: every stored row that shares a hash with the list
        // (the hash index serves the lookups).
        QStringList hashes;
        for (const Companion &row : rows)
            if (isTransactionHash(row.hash.value()))
                hashes << row.hash.value();
        QHash<QString, QList<Row>> known;
        known.reserve(rows.size());
        if (!hashes.isEmpty()) {
            const QString sql = QStringLiteral("SELECT ") + table.selectList() + QStringLiteral(" FROM ") + table.quotedName()
                + QStringLiteral(" WHERE \"hash\" IN (SELECT value FROM json_each(?)) ORDER BY \"id\"");
            const QList<Row> stored =
                selectSql<Row>(sql, {hashList(hashes)}, [&table](const QSqlQuery &q) { return table.readRow(q); });
            for (const Row &row : stored)
                known[row.hash].append(row);
        }

        // One INSERT and one UPDATE per set of columns the items set, prepared
        // and checked once: the write check depends only on that set, since
        // no companion slot of a NOT NULL column can hold NULL.
        struct Writes
        {
            std::shared_ptr<QSqlQuery> insert;
            std::shared_ptr<QSqlQuery> update;
        };
        QHash<quint32, Writes> writes;
        const auto writesFor = [&](const Companion &item) -> const Writes & {
            const quint32 set = columnSet(item);
            auto found = writes.constFind(set);
            if (found == writes.cend()) {
                const ColumnMap columns = item.toColumns();
                QVariantList unused;
                found = writes.insert(set, {prepared(insertStatement(table, columns, unused)),
                                            prepared(updateStatement(table, columns, QStringLiteral("\"id\" = ?"), unused))});
            }
            return *found;
        };
        const auto insert = [&](const Companion &item) {
            QSqlQuery &query = *writesFor(item).insert;
            bindSet(query, item);
            if (!query.exec())
                throw StoreError(query.lastError().text());
            return query.lastInsertId().toLongLong();
        };
        const auto update = [&](const Companion &item, qint64 id) {
            QSqlQuery &query = *writesFor(item).update;
            query.bindValue(bindSet(query, item), QVariant::fromValue<qlonglong>(id));
            if (!query.exec())
                throw StoreError(query.lastError().text());
        };

        ImportCounts counts;
        for (const Companion &item : rows) {
            const QString &hash = item.hash.value();
            // A failed own send's error text is no hash: never matched.
            if (!isTransactionHash(hash)) {
                insert(item);
                ++counts.inserted;
                continue;
            }
            QList<Row> &sameHash = known[hash];
            bool matched = false;
            bool written = false;
            for (Row &row : sameHash) {
                if (matchAmount && !decimal_text::sameValue(row.value, item.value.value()))
                    continue;
                matched = true;
                if (holds(row, item))
                    continue;
                update(item, row.id);
                apply(row, item);
                written = true;
            }
            if (!matched) {
                sameHash.append(insertedRow<Row>(item, insert(item)));
                ++counts.inserted;
            } else if (written) {
                ++counts.updated;
            } else {
                ++counts.unchanged;
            }
        }
        if (counts.inserted + counts.updated > 0)
            changed(table.tableName());
        return counts;
    });
}

QCoro::Task<Database::ImportCounts> Database::importCoinTrx(QList<CoinTrxCompanion> rows)
{
    return asTask([this, rows] { return importList(coinTrx(), rows, false); });
}

QCoro::Task<Database::ImportCounts> Database::importTokenTrx(QList<TokenTrxCompanion> rows)
{
    return asTask([this, rows] { return importList(tokenTrx(), rows, true); });
}
