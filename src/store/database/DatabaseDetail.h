/*
 * Runs database work in turn, wraps it in transactions and turns typed table descriptions into
 * reads and watches. A caller's lambda enters through operation(), which waits while the
 * connection is held; inside it the synchronous helpers read rows or open units of work.
 * inTransaction() tracks nesting in m_transactionDepth, so one unit may contain another. The watch
 * functions build a query that can run again later and hand it to startWatch(), which registers it
 * with the database.
 */
#pragma once
// Template parts of Database (included at the end of Database.h only).
#include <QSqlError>
#include <QSqlQuery>

#include <exception>
#include <type_traits>
#include <utility>

// `fn` is taken by value, so it lives in the coroutine frame during the wait; what it captures by
// reference must last until the task ends. With nothing to wait for, QCoro's eager start runs `fn`
// before the call returns.
template <typename Fn>
auto Database::operation(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn &>>
{
    if (mustWait()) {
        Turn turn{this}; // named: GCC 12 mishandles temporaries in a co_await operand
        co_await turn;
    }
    if constexpr (std::is_void_v<std::invoke_result_t<Fn &>>)
        fn();
    else
        co_return fn();
}

template <typename Row, typename Reader>
QList<Row> Database::selectSql(const QString &sql, const QVariantList &binds, Reader reader)
{
    const std::shared_ptr<QSqlQuery> query = exec(sql, binds);
    QList<Row> out;
    while (query->next())
        out.append(reader(*query));
    query->finish();
    return out;
}

template <typename Row>
QList<Row> Database::selectRows(const TypedTable<Row> &table, const QString &where, const QVariantList &binds,
                                const QString &orderBy, qsizetype expected)
{
    // `where` and `orderBy` go into the statement as they are, so values belong in `binds`, one
    // for each placeholder. An empty `where` reads the whole table.
    QString sql = QStringLiteral("SELECT ") + table.selectList() + QStringLiteral(" FROM ") + table.quotedName();
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    // Straight on SQLite: a watched list of thousands of rows is read again
    // after every write, and Qt's reading by QVariant would be most of that.
    return rawStatement(sql).template readRows<Row>(binds, expected);
}

template <typename Row>
std::optional<Row> Database::selectAtMostOne(const TypedTable<Row> &table, const QString &where, const QVariantList &binds)
{
    // Reads all matches and not just the first, since a second row is the sign that the condition
    // is not unique.
    const QList<Row> rows = selectRows(table, where, binds);
    if (rows.size() > 1)
        throw StoreError(QStringLiteral("More than one %1 row matches").arg(table.tableName()));
    return rows.isEmpty() ? std::nullopt : std::optional<Row>(rows.first());
}

template <typename Fn>
auto Database::inTransaction(Fn fn) -> decltype(fn())
{
    if (m_transactionDepth > 0) {
        // Inside an outer transaction: a savepoint keeps this unit whole.
        const QString savepoint = QStringLiteral("unit%1").arg(m_transactionDepth);
        // Depth 1 makes unit1, and a unit nested in that one makes unit2. The depth rises only
        // after SAVEPOINT has succeeded, so a failure here leaves nothing to undo.
        exec(QStringLiteral("SAVEPOINT ") + savepoint);
        ++m_transactionDepth;
        bool inside = true;
        // Works once: the flag is cleared before anything runs, so if RELEASE throws after a
        // successful `fn`, the catch block's second call returns at once and the depth is not
        // lowered twice.
        auto leave = [this, &inside, &savepoint](bool keep) {
            if (!std::exchange(inside, false))
                return;
            --m_transactionDepth;
            if (!keep)
                exec(QStringLiteral("ROLLBACK TO ") + savepoint);
            // ROLLBACK TO undoes the writes but leaves the savepoint open, so RELEASE follows in
            // both cases.
            exec(QStringLiteral("RELEASE ") + savepoint);
        };
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                leave(true);
                return;
            } else {
                auto result = fn();
                leave(true);
                return result;
            }
        } catch (...) {
            leave(false);
            throw;
        }
    }
    beginTransaction();
    try {
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            commitTransaction();
        } else {
            // Kept until the commit is through: if that throws, the caller gets the exception and
            // no result.
            auto result = fn();
            commitTransaction();
            return result;
        }
    } catch (...) {
        if (m_transactionDepth > 0) // not when the commit itself failed
            rollbackTransaction();
        throw;
    }
}

template <typename Fn>
void Database::inOneCommit(Fn fn)
{
    if (mustWait())
        throw StoreError(QStringLiteral("A list is being stored"));
    ensureOpen();
    // An exception of `fn` is held back here so that inTransaction() sees a normal end and
    // commits. If `fn` itself writes two rows and then throws, both rows are stored and the caller
    // still gets the exception.
    std::exception_ptr failure;
    inTransaction([&fn, &failure] {
        try {
            fn();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}

template <typename Row>
WatchHandle<QList<Row>> Database::watchRows(const TypedTable<Row> &table, QString where, QVariantList binds, QString orderBy,
                                            typename Watch<QList<Row>>::Listener listener)
{
    const TypedTable<Row> *t = &table; // a member of this database: lives as long as it
    // Room is made for as many rows as the last delivery had (counted when
    // it had none): a watched history of thousands of rows is read again
    // after every write.
    return startWatch<QList<Row>>(
        {table.tableName()},
        [this, t, where, binds, orderBy, last = qsizetype(0)]() mutable {
            ensureOpen();
            const qsizetype expected = last > 0 ? last : countRows(*t, where, binds);
            QList<Row> rows = selectRows(*t, where, binds, orderBy, expected);
            last = rows.size();
            return rows;
        },
        std::move(listener));
}

template <typename Row>
WatchHandle<std::optional<Row>> Database::watchAtMostOne(const TypedTable<Row> &table, QString where, QVariantList binds,
                                                         typename Watch<std::optional<Row>>::Listener listener)
{
    const TypedTable<Row> *t = &table;
    return startWatch<std::optional<Row>>(
        {table.tableName()},
        [this, t, where, binds] {
            ensureOpen();
            return selectAtMostOne(*t, where, binds);
        },
        std::move(listener));
}

template <typename T>
WatchHandle<T> Database::startWatch(QStringList tables, std::function<T()> query, typename Watch<T>::Listener listener)
{
    auto watch = std::make_unique<Watch<T>>(this, std::move(tables), std::move(query), std::move(listener));
    // The database is given a plain pointer; the returned handle owns the watch.
    addWatch(watch.get());
    return watch;
}

template <typename Row>
QCoro::Task<QList<Row>> JoinedQuery<Row>::get() const
{
    // The lambda holds a copy, since the task may wait past the life of this query object.
    return m_db->operation([q = *this] { return q.run(); });
}

template <typename Row>
WatchHandle<QList<Row>> JoinedQuery<Row>::watch(typename Watch<QList<Row>>::Listener listener) const
{
    return m_db->template startWatch<QList<Row>>(
        readsTables(), [q = *this] { return q.run(); }, std::move(listener));
}
