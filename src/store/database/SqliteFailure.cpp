#include "store/database/SqliteFailure.h"

#include <QDir>
#include <QSqlError>

#include <sqlite3.h>

namespace sqlite_failure {

QString text(int code, const QString &detail, const QString &path)
{
    const QString where = QDir::toNativeSeparators(path);
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("The disk is full: the database %1 cannot be written. Free some space and try again.")
            .arg(where);
    case SQLITE_IOERR:
        return QStringLiteral("The database %1 cannot be written or read (the disk may be full or failing): %2")
            .arg(where, detail);
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("The database %1 cannot be written: %2").arg(where, detail);
    case SQLITE_CANTOPEN:
        return QStringLiteral("The database %1 cannot be opened: %2").arg(where, detail);
    default:
        return detail;
    }
}

QString text(const QSqlError &error, const QString &path)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    if (!numeric)
        return error.text();
    // For the failures named here SQLite's own words go with the message; the
    // driver's ("Unable to fetch row") say nothing more. Other errors keep
    // their text as it was.
    const QString own = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QString named = text(code, own, path);
    return named == own ? error.text() : named;
}

} // namespace sqlite_failure
