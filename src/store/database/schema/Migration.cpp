/*
 * Turns the table, index and seed descriptions held by Database into statements and runs them
 * through Database::exec. createAll() fills a new file, while addMissingColumns() compares an
 * existing table with a list and adds only what it lacks, so it can be repeated.
 */
#include "store/database/schema/Migration.h"

#include "store/database/Database.h"
#include "store/database/schema/SeedRows.h"

void SchemaBuilder::createAll()
{
    for (const SchemaEntity &entity : m_db.allSchemaEntities()) {
        switch (entity.kind) {
        case SchemaEntity::Kind::Table:
            // Matched by name: a table entity without a descriptor of that name creates nothing.
            for (const TableDescriptor *table : m_db.allTables())
                if (table->tableName() == entity.name)
                    createTable(*table);
            break;
        case SchemaEntity::Kind::Index:
            // Any name other than the token contract's selects the second index, so a third index
            // needs a branch of its own here; the seed rows below work the same way.
            createIndex(entity.name == m_db.tokenContract().name ? m_db.tokenContract() : m_db.trxHashAssetId());
            break;
        case SchemaEntity::Kind::SeedRow:
            insertSeedRow(entity.name == QLatin1String("Mainnet") ? seed_rows::mainnet() : seed_rows::testnet());
            break;
        }
    }
}

void SchemaBuilder::createTable(const TableDescriptor &table)
{
    m_db.exec(table.createStatement());
}

void SchemaBuilder::addColumn(const TableDescriptor &table, const QString &column)
{
    m_db.exec(table.addColumnStatement(column));
}

void SchemaBuilder::addMissingColumns(const TableDescriptor &table, const QList<added_columns::AddedColumn> &added)
{
    const auto columns = m_db.exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table.tableName()});
    bool tableExists = false;
    QStringList present;
    while (columns->next()) {
        tableExists = true;
        present << columns->value(0).toString();
    }
    // Ends the read before ALTER TABLE changes the same table.
    columns->finish();
    // An existing table has at least one column, so no rows means no table.
    if (!tableExists)
        return;
    // Order matters: the backfill of minedBlock reads rawTx, which trxColumns() lists before it.
    for (const added_columns::AddedColumn &column : added) {
        if (present.contains(column.name))
            continue;
        m_db.exec(
            QStringLiteral("ALTER TABLE %1 ADD COLUMN \"%2\" %3").arg(table.quotedName(), column.name, column.declaration));
        if (!column.backfill.isEmpty())
            m_db.exec(column.backfill.arg(table.quotedName()));
    }
}

void SchemaBuilder::createIndex(const IndexDescriptor &index)
{
    m_db.exec(index.statement);
}

void SchemaBuilder::insertSeedRow(const ChainCompanion &row)
{
    // Every value is bound; the statement names the eleven columns in order.
    QStringList names;
    // Names, marks and binds grow in the same pass, so the nth mark receives the value of the nth
    // name.
    QStringList marks;
    QVariantList binds;
    for (const auto &[name, value] : row.toColumns()) {
        names << name;
        marks << QStringLiteral("?");
        binds << value.value;
    }
    m_db.exec(QStringLiteral("INSERT INTO chain (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                  + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
              binds);
}
