/*
 * Compares two sets of ports and rewrites the loopback addresses stored in an SQLite file to
 * match. movedPorts() gives the map from old to new; moveLoopbackPorts() opens a connection of its
 * own and, in one transaction, has moveIn() go through the tables column by column and moved()
 * rewrite each text found. An error rolls the transaction back and is thrown on only after the
 * connection is removed.
 */
#include "support/ProfileData.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>

#include <exception>
#include <stdexcept>

namespace testing_support {

QHash<quint16, quint16> movedPorts(const LocalNetwork::Ports &before, const LocalNetwork::Ports &now)
{
    QHash<quint16, quint16> moved;
    const auto note = [&moved](quint16 old, quint16 current) {
        // A port that is 0 on either side, or unchanged, is left out, so an empty map means there
        // is nothing to rewrite.
        if (old != 0 && current != 0 && old != current)
            moved.insert(old, current);
    };
    note(before.chain, now.chain);
    note(before.polygon, now.polygon);
    note(before.explorer, now.explorer);
    note(before.polygonExplorer, now.polygonExplorer);
    note(before.makerApi, now.makerApi);
    note(before.tokenServer, now.tokenServer);
    note(before.priceApi, now.priceApi);
    note(before.ipInfo, now.ipInfo);
    note(before.webHost, now.webHost);
    return moved;
}

namespace {
std::runtime_error failure(const QString &what, const QSqlError &error)
{
    return std::runtime_error((what + QStringLiteral(": ") + error.text()).toStdString());
}

// The text with each moved port put right; the port is the whole number
// after the address (a port 4613 is not the start of 46131).
QString moved(const QString &text, const QHash<quint16, quint16> &ports)
{
    static const QRegularExpression address(QStringLiteral("127\\.0\\.0\\.1:(\\d+)(?!\\d)"));
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const auto port = ports.constFind(quint16(match.captured(1).toUInt()));
        if (port == ports.cend())
            continue;
        out += QStringView(text).mid(last, match.capturedStart(1) - last);
        out += QString::number(*port);
        last = match.capturedEnd(1);
    }
    // A replaced port ends past the address before it, so 0 here means that none was replaced.
    if (last == 0)
        return text;
    out += QStringView(text).mid(last);
    return out;
}

int moveIn(QSqlDatabase &db, const QHash<quint16, quint16> &ports)
{
    int changed = 0;
    for (const QString &table : db.tables(QSql::Tables)) {
        const QSqlRecord columns = db.record(table);
        for (int i = 0; i < columns.count(); ++i) {
            const QString column = columns.fieldName(i);
            QSqlQuery read(db);
            // LIKE only narrows the rows down, moved() decides which of them change. The rowid is
            // read along to name the row in the update below.
            if (!read.exec(
                    QStringLiteral("SELECT rowid, \"%2\" FROM \"%1\" WHERE \"%2\" LIKE '%127.0.0.1:%'").arg(table, column)))
                throw failure(QStringLiteral("cannot read %1.%2").arg(table, column), read.lastError());
            while (read.next()) {
                const QString before = read.value(1).toString();
                const QString after = moved(before, ports);
                if (after == before)
                    continue;
                QSqlQuery write(db);
                write.prepare(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE rowid = ?").arg(table, column));
                write.addBindValue(after);
                write.addBindValue(read.value(0));
                if (!write.exec())
                    throw failure(QStringLiteral("cannot write %1.%2").arg(table, column), write.lastError());
                // Counts values, not addresses: a text with two moved ports adds 1.
                ++changed;
            }
        }
    }
    return changed;
}
} // namespace

int moveLoopbackPorts(const QString &databaseFile, const QHash<quint16, quint16> &moved)
{
    if (moved.isEmpty())
        return 0;
    // A connection name is shared by the whole process, and adding one that exists replaces it,
    // hence the unique part.
    const QString name = QStringLiteral("profile-ports-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    int changed = 0;
    // The error is kept here instead of leaving the block at once, because removeDatabase() has to
    // run on failure too, and only after the block has destroyed the last handle and query of the
    // connection.
    std::exception_ptr error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databaseFile);
        try {
            if (!db.open())
                throw failure(QStringLiteral("cannot open ") + databaseFile, db.lastError());
            if (!db.transaction())
                throw failure(QStringLiteral("cannot write ") + databaseFile, db.lastError());
            changed = moveIn(db, moved);
            if (!db.commit())
                throw failure(QStringLiteral("cannot write ") + databaseFile, db.lastError());
        } catch (...) {
            error = std::current_exception();
            db.rollback();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (error)
        std::rethrow_exception(error);
    return changed;
}

} // namespace testing_support
