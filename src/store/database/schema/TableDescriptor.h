#pragma once
// Descriptors of the tables and indexes: names, columns with their types and
// constraint texts, the CREATE/ALTER statements, the write check and the row
// reader. Hand-written over the row types' column lists (rows/).
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include "store/rows/Balance.h"
#include "store/rows/Chain.h"
#include "store/rows/RowSupport.h"
#include "store/rows/Token.h"
#include "store/rows/TrxRows.h"
#include "store/rows/Wallet.h"

class Database;

struct ColumnDescriptor
{
    QString name;
    QString tableName; // the owning descriptor's name in statements
    bool nullable = false;
    bool integer = false;
    QString constraint; // "NOT NULL PRIMARY KEY", "NOT NULL", "DEFAULT 0" or "DEFAULT NULL"

    QString sqlType() const { return integer ? QStringLiteral("INTEGER") : QStringLiteral("TEXT"); }
    // "\"name\" TYPE constraint", as CREATE TABLE and ADD COLUMN write it.
    QString definition() const;
};

enum class WriteKind { Insert, Update };

struct WriteRefusal
{
    QString column;
    QString reason;
    bool operator==(const WriteRefusal &) const = default;
};

class TableDescriptor
{
public:
    TableDescriptor(Database *db, QString ownName, const QList<rows::ColumnSpec> &specs, QString alias = {});

    Database *database() const { return m_db; }
    const QString &tableName() const { return m_name; }
    const QString &alias() const { return m_alias; }
    QString nameInStatements() const { return m_alias.isEmpty() ? m_name : m_alias; }
    QString quotedName() const { return QLatin1Char('"') + nameInStatements() + QLatin1Char('"'); }

    const QList<ColumnDescriptor> &columns() const { return m_columns; }
    const ColumnDescriptor *column(const QString &name) const;
    QStringList primaryKey() const { return {QStringLiteral("id")}; }
    // Every column in table order as a SELECT names them, so rows can be read
    // by position whatever order an upgraded file keeps them in.
    const QString &selectList() const { return m_selectList; }
    // The "NOT NULL" columns other than id: an insert must set each.
    QStringList requiredColumns() const;

    // Refuses a plain NULL for a column that may not hold NULL, and, for an
    // insert, every required column without a value. Expressions pass as
    // they are. Empty when the write may run.
    QList<WriteRefusal> checkWrite(const ColumnMap &values, WriteKind kind) const;
    static QString refusalText(const QList<WriteRefusal> &refusals);

    QString createStatement() const;
    QString addColumnStatement(const QString &column) const;
    // A copy under another name in statements (only "excluded" is used).
    TableDescriptor aliased(QString alias) const;
    // The column as seen from this descriptor: "\"excluded\".\"tokenName\"".
    QString qualified(const QString &column) const;

    bool operator==(const TableDescriptor &other) const
    {
        return m_name == other.m_name && nameInStatements() == other.nameInStatements();
    }

private:
    Database *m_db;
    QString m_name;
    QString m_alias;
    QList<ColumnDescriptor> m_columns;
    QString m_selectList;
};

size_t qHash(const TableDescriptor &table, size_t seed = 0);

template <typename Row>
class TypedTable : public TableDescriptor
{
public:
    using RowType = Row;
    explicit TypedTable(Database *db, QString alias = {})
        : TableDescriptor(db, QString::fromLatin1(Row::tableName), rows::columnSpecs<Row>(), std::move(alias))
    {
    }
    Row readRow(const QSqlRecord &record, const QString &prefix = {}) const { return Row::fromRecord(record, prefix); }
    // The current result of a query that selects selectList().
    Row readRow(const QSqlQuery &query) const { return Row::fromQuery(query); }
    TypedTable withAlias(QString alias) const { return TypedTable(database(), std::move(alias)); }
};

using WalletTable = TypedTable<Wallet>;
using ChainTable = TypedTable<Chain>;
using TokenTable = TypedTable<Token>;
using BalanceTable = TypedTable<Balance>;
using CoinTrxTable = TypedTable<CoinTrx>;
using TokenTrxTable = TypedTable<TokenTrx>;
using TransactionsTable = TypedTable<Transactions>;

struct IndexDescriptor
{
    QString name;
    QString statement; // run as it is
    QString table;     // the table it indexes
};

struct SchemaEntity
{
    enum class Kind { Table, Index, SeedRow };
    Kind kind;
    QString name; // table or index name, or the seed row's chainName
    bool operator==(const SchemaEntity &) const = default;
};
