/*
 * Runs a single SQL statement through SQLite's C API on the sqlite3 handle borrowed from a
 * QSqlDatabase. A use goes in a cycle: bind the values, call step() until it is false (or run()),
 * then bind again. That last step() has already reset the statement, while a run left early needs
 * reset() first. Failures of preparing, binding and stepping meet in fail(), which turns the
 * connection's current error into a StoreError. The object owns the prepared statement but not the
 * connection, which must stay open while the object lives.
 */
#include "store/database/SqliteStatement.h"

#include <QSqlDriver>
#include <QStringEncoder>
#include <QVariant>

#include <sqlite3.h>

#include "store/database/SqliteFailure.h"
#include "store/database/StoreError.h"

SqliteStatement::SqliteStatement(const QSqlDatabase &connection, const QString &sql)
{
    // The driver hands its connection out as a QVariant; the type name is compared before the cast
    // because another driver's handle would be a different pointer type. A mismatch leaves m_db
    // null and ends in the throw below.
    const QVariant handle = connection.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_db = *static_cast<sqlite3 *const *>(handle.constData());
    if (!m_db)
        throw StoreError(QStringLiteral("The database is not open"));
    // The length is given in bytes, not characters: a text of 8 UTF-16 units is passed as 16. The
    // persistent flag tells SQLite that the statement will be kept and run many times.
    if (sqlite3_prepare16_v3(m_db, sql.utf16(), int(sql.size() * sizeof(char16_t)), SQLITE_PREPARE_PERSISTENT, &m_statement,
                             nullptr)
        != SQLITE_OK)
        fail();
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bind(int at, const QString &value)
{
    // Bound as UTF-8, the file's encoding (SQLite's own conversion from
    // UTF-16 is slower than Qt's), in a buffer kept per position so that a
    // statement run thousands of times does not allocate per value. A null
    // QString is bound as "", as the Qt path does for text columns.
    if (at >= int(m_texts.size()))
        m_texts.resize(at + 1);
    QByteArray &text = m_texts[at];
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    // requiredSpace() is an upper bound, so the buffer is cut afterwards to what the encoder
    // wrote: "é" is one UTF-16 unit and ends as 2 bytes.
    text.resize(toUtf8.requiredSpace(value.size()));
    text.truncate(toUtf8.appendToBuffer(text.data(), value) - text.constData());
    bindUtf8(at, text);
}

void SqliteStatement::bindUtf8(int at, const QByteArray &value)
{
    // SQLite counts parameters from 1 and this class from 0, hence at + 1. Result columns count
    // from 0 in both, so the read methods shift nothing. SQLITE_STATIC makes SQLite keep the
    // pointer, so the bytes must not change or go before the run is over.
    if (sqlite3_bind_text(m_statement, at + 1, value.isNull() ? "" : value.constData(), int(value.size()), SQLITE_STATIC)
        != SQLITE_OK)
        fail();
}

void SqliteStatement::bind(int at, qint64 value)
{
    if (sqlite3_bind_int64(m_statement, at + 1, value) != SQLITE_OK)
        fail();
}

void SqliteStatement::bindNull(int at)
{
    if (sqlite3_bind_null(m_statement, at + 1) != SQLITE_OK)
        fail();
}

void SqliteStatement::reset()
{
    // The returned code is ignored: it only repeats a failure step() has already thrown. Bound
    // values survive a reset.
    sqlite3_reset(m_statement);
}

void SqliteStatement::bind(int at, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_statement, at + 1);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_statement, at + 1, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_statement, at + 1, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // Copied by SQLite (SQLITE_TRANSIENT), since `bytes` is gone at the end of this case,
            // before the statement runs.
            rc = bytes.isNull()
                     ? sqlite3_bind_null(m_statement, at + 1)
                     : sqlite3_bind_blob(m_statement, at + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        // Types not listed above, ULongLong among them, are bound as their text.
        default: { // a null text is NULL, as with Qt's driver
            const QString text = value.toString();
            rc = text.isNull() ? sqlite3_bind_null(m_statement, at + 1)
                               : sqlite3_bind_text16(m_statement, at + 1, text.utf16(), int(text.size() * sizeof(char16_t)),
                                                     SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        fail();
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // Reset before the result is judged, so the statement is reusable after a failure too. The
    // reset leaves the failed step's error on the connection, where fail() reads it.
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

void SqliteStatement::run()
{
    while (step()) {}
}

qint64 SqliteStatement::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteStatement::changes() const
{
    return sqlite3_changes(m_db);
}

void SqliteStatement::read(int column, QString &out) const
{
    // The text is fetched before its length: this call may convert the value to UTF-8, and the
    // byte count then refers to the converted form.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    const int bytes = sqlite3_column_bytes(m_statement, column);
    out = text ? QString::fromUtf8(text, bytes) : QString::fromLatin1("");
}

void SqliteStatement::readLike(int column, QString &out, const QString &like) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    const int bytes = sqlite3_column_bytes(m_statement, column);
    if (!text) {
        out = QString::fromLatin1("");
        return;
    }
    // Texts here are mostly ASCII, where the Latin-1 comparison is exact and
    // much quicker than decoding UTF-8.
    const QLatin1StringView latin1(text, bytes);
    // Only pure ASCII may be compared as Latin-1: "é" is stored as two bytes, which Latin-1 would
    // read as two characters and never find equal.
    const bool same = QtPrivate::isAscii(latin1) ? latin1 == like
                                                 : QAnyStringView::equal(QUtf8StringView(text, bytes), like);
    out = same ? like : QString::fromUtf8(text, bytes);
}

void SqliteStatement::read(int column, qint64 &out) const
{
    out = sqlite3_column_int64(m_statement, column);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

void SqliteStatement::fail() const
{
    throw StoreError(sqlite_failure::text(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)),
                                          QString::fromUtf8(sqlite3_db_filename(m_db, "main"))));
}
