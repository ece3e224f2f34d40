/*
 * Opens an SQLite file under a connection name of its own and runs single statements on it.
 * query() does the work, and the other readers reshape its rows. A failed statement is noted as a
 * non-fatal test failure, so the caller carries on with an empty result.
 */
#include "support/RawDb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <atomic>

namespace testing_support {

namespace {
QString text(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("NULL") : value.toString();
}
} // namespace

RawDb::RawDb(const QString &path)
{
    // Numbered so that two objects alive at once, "raw-test-1" and "raw-test-2", do not replace
    // each other's connection.
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("raw-test-%1").arg(++counter);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
}

RawDb::~RawDb()
{
    // With false, a closed connection is not opened again just to close it. The handle is a
    // temporary that is gone before removeDatabase(), which needs the connection out of use.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QList<QVariantList> RawDb::query(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    QList<QVariantList> rows;
    bool ok = q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    ok = ok && q.exec();
    EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

QList<QStringList> RawDb::textRows(const QString &sql, const QVariantList &binds)
{
    QList<QStringList> out;
    for (const QVariantList &row : query(sql, binds)) {
        QStringList values;
        for (const QVariant &value : row)
            values << text(value);
        out << values;
    }
    return out;
}

QVariant RawDb::scalar(const QString &sql, const QVariantList &binds)
{
    const auto rows = query(sql, binds);
    // No row gives an invalid QVariant; otherwise the first value of the first row counts and the
    // rest is ignored.
    return rows.isEmpty() ? QVariant() : rows.first().value(0);
}

QStringList RawDb::column(const QString &sql, const QVariantList &binds)
{
    QStringList out;
    for (const auto &row : query(sql, binds))
        out << text(row.value(0));
    return out;
}

} // namespace testing_support
