#pragma once
// The migration strategy of the database: what a new file gets, how an older
// file is brought to the current version, and what every opening ensures.
// The steps run synchronously inside the opening, under its transaction.
#include <QString>

#include <functional>

#include "store/database/schema/AddedColumns.h"
#include "store/rows/Chain.h"

class Database;
class TableDescriptor;
struct IndexDescriptor;

// Creates schema pieces on the open connection; each method throws
// StoreError when its statement fails.
class SchemaBuilder
{
public:
    explicit SchemaBuilder(Database &db) : m_db(db) {}

    // Every table, index and seed row, in creation order.
    void createAll();
    // "CREATE TABLE IF NOT EXISTS ..." for one table.
    void createTable(const TableDescriptor &table);
    // "ALTER TABLE ... ADD COLUMN ..." for one column as the table declares it.
    void addColumn(const TableDescriptor &table, const QString &column);
    // The columns of `added` the table lacks, each with its backfill, in
    // their order; a table the file lacks (of a later version) is left as it
    // is. One read of the table's columns.
    void addMissingColumns(const TableDescriptor &table, const QList<added_columns::AddedColumn> &added);
    void createIndex(const IndexDescriptor &index);
    // A seed row of `chain`, written by a plain INSERT with bound values.
    void insertSeedRow(const ChainCompanion &row);

private:
    Database &m_db;
};

struct MigrationStrategy
{
    std::function<void(SchemaBuilder &)> onCreate;
    // from: the earlier version (1 or above 2), to: the current version.
    std::function<void(SchemaBuilder &, int from, int to)> onUpgrade;
    // from: the earlier version, 0 for a new file.
    std::function<void(int from, int to)> beforeOpen;
};
