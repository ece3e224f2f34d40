#pragma once
// One statement prepared straight on the SQLite connection Qt's driver holds.
// The bulk history import uses it: per value, Qt's QVariant binding and
// reading cost more than SQLite's own work. Values are bound by position
// (from 0, as QSqlQuery counts) and read by position.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

#include "store/rows/RowSupport.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement
{
public:
    // Prepares `sql` on the open connection; throws StoreError on failure.
    SqliteStatement(const QSqlDatabase &connection, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // The value must stay alive until the next step() (it is not copied).
    void bind(int at, const QString &value);
    void bind(int at, qint64 value);
    // UTF-8 text, kept alive by the caller until the next step().
    void bindUtf8(int at, const QByteArray &value);
    void bindNull(int at);
    // A value of a general statement, bound as Qt's driver binds it (copied).
    void bind(int at, const QVariant &value);
    template <typename T>
    void bind(int at, const std::optional<T> &value)
    {
        if (value)
            bind(at, *value);
        else
            bindNull(at);
    }

    // Ends a run left unfinished, so that the statement can be bound anew.
    void reset();
    // Advances to the next result row; false once done (then reset for reuse).
    bool step();
    // Runs a statement without results to its end and makes it reusable.
    void run();
    qint64 lastInsertId() const;
    // The rows the last statement run on the connection changed.
    int changes() const;

    // Builds a row type from a result that selects its columns in table order.
    template <typename Row>
    Row readRow() const
    {
        Row row;
        int column = 0;
        rows::forEachField(Row::fields(), [&](const auto &f) { read(column++, row.*(f.member)); });
        return row;
    }

    // As readRow(), sharing the texts it has in common with `like` (the row
    // read before it, say): long lists repeat the same asset and addresses.
    template <typename Row>
    Row readRowLike(const Row &like) const
    {
        Row row;
        int column = 0;
        rows::forEachField(Row::fields(), [&](const auto &f) { readLike(column++, row.*(f.member), like.*(f.member)); });
        return row;
    }

    // Binds `binds` from position 0 and reads every result row, room made
    // for `expected`; each row shares the texts it has in common with the
    // one before it (readRowLike).
    template <typename Row>
    QList<Row> readRows(const QVariantList &binds, qsizetype expected)
    {
        for (qsizetype i = 0; i < binds.size(); ++i)
            bind(int(i), binds[i]);
        QList<Row> out;
        out.reserve(expected);
        while (step())
            out.append(out.isEmpty() ? readRow<Row>() : readRowLike(out.last()));
        return out;
    }

    void read(int column, QString &out) const; // NULL reads as ""
    void read(int column, qint64 &out) const;
    template <typename T>
    void read(int column, std::optional<T> &out) const
    {
        if (isNull(column)) {
            out.reset();
            return;
        }
        T value{};
        read(column, value);
        out = std::move(value);
    }

    // As read(), but where the column holds `like`'s value, `out` shares
    // like's data instead of a copy.
    void readLike(int column, QString &out, const QString &like) const;
    void readLike(int column, qint64 &out, qint64) const { read(column, out); }
    template <typename T>
    void readLike(int column, std::optional<T> &out, const std::optional<T> &like) const
    {
        if (!like || isNull(column)) {
            read(column, out);
            return;
        }
        T value{};
        readLike(column, value, *like);
        out = std::move(value);
    }

private:
    bool isNull(int column) const;
    [[noreturn]] void fail() const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    std::vector<QByteArray> m_texts; // bound text values, by position
};
