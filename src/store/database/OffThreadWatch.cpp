/*
 * Opens and closes read-only SQLite connections, each registered with Qt under a name of its own
 * for as long as its object lives.
 */
#include "store/database/OffThreadWatch.h"

#include <QSqlError>

#include <atomic>

namespace off_thread_read {

namespace {
QString nextName()
{
    // Atomic, since readers on several worker threads may ask for a name at once.
    static std::atomic<quint64> next{0};
    return QStringLiteral("offThreadRead%1").arg(next++);
}
} // namespace

ReadConnection::ReadConnection(const QString &path) : m_name(nextName())
{
    m_connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_connection.setDatabaseName(path);
    m_connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!m_connection.open()) {
        const QString error = m_connection.lastError().text();
        // The destructor does not run after a throwing constructor, so the name is removed here,
        // once the member has let go of the connection.
        m_connection = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw StoreError(QStringLiteral("Could not open the database to read: ") + error);
    }
}

ReadConnection::~ReadConnection()
{
    m_connection.close();
    m_connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

} // namespace off_thread_read
