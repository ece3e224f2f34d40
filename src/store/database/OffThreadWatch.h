#pragma once
// A watched list read off the UI thread: each delivery's read runs on a
// worker with a read-only connection of its own to the database file (write-
// ahead-log mode lets it read beside the UI thread's connection, seeing the
// last commit), and the listener is called back on the UI thread. For lists
// of tens of thousands of rows, whose read would hold the UI thread.
//
// Deliveries keep the rules of Watch.h; a change committed while a read is
// under way is delivered by one more read after it. The database is opened on
// the UI thread first, so a failed opening is delivered as Watch delivers it.
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <utility>

#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "store/database/Database.h"
#include "store/database/SqliteStatement.h"
#include "store/database/Watch.h"

namespace off_thread_read {

// A read-only connection to `path` for the current thread, open while it
// lives; throws StoreError when the file cannot be opened.
class ReadConnection
{
public:
    explicit ReadConnection(const QString &path);
    ~ReadConnection();
    ReadConnection(const ReadConnection &) = delete;
    ReadConnection &operator=(const ReadConnection &) = delete;
    const QSqlDatabase &connection() const { return m_connection; }

private:
    QString m_name;
    QSqlDatabase m_connection;
};

// The rows of `sql` on a read-only connection to `path`, room made for
// `expected` rows; each row shares the texts it has in common with the one
// before it.
template <typename Row>
QList<Row> readRows(const QString &path, const QString &sql, const QVariantList &binds, qsizetype expected)
{
    ReadConnection reader(path);
    SqliteStatement query(reader.connection(), sql);
    return query.template readRows<Row>(binds, expected);
}

} // namespace off_thread_read

template <typename Row>
class OffThreadWatch final : public WatchBase
{
public:
    using Listener = typename Watch<QList<Row>>::Listener;

    // `sql` selects the table's columns in table order.
    OffThreadWatch(Database *db, QString table, QString sql, QVariantList binds, Listener listener)
        : WatchBase(db, {std::move(table)}), m_sql(std::move(sql)), m_binds(std::move(binds)),
          m_listener(std::move(listener))
    {
    }

private:
    void deliver() override
    {
        if (!database() || !m_listener || deferred())
            return;
        if (m_reading) {
            m_again = true;
            return;
        }
        async::startDetached(read(), QStringLiteral("Watched Read"));
    }

    QCoro::Task<void> read()
    {
        QPointer<OffThreadWatch> self(this);
        WatchEvent<QList<Row>> event;
        m_reading = true;
        try {
            auto work = [path = database()->openedFilePath(), sql = m_sql, binds = m_binds, expected = m_last] {
                return off_thread_read::readRows<Row>(path, sql, binds, expected);
            };
            event.value.emplace(co_await async::offThread(std::move(work)));
        } catch (const std::exception &e) {
            event.error = errorText(e);
        }
        if (!self)
            co_return;
        m_reading = false;
        if (event.value)
            m_last = event.value->size();
        if (std::exchange(m_again, false))
            scheduleDelivery();
        callListener(m_listener, event);
    }

    QString m_sql;
    QVariantList m_binds;
    Listener m_listener;
    qsizetype m_last = 0;
    bool m_reading = false;
    bool m_again = false;
};
