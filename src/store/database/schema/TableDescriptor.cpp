/*
 * Derives from a table's column specs the SQL that creates and extends it, the select list, and
 * the check of values before a write. The constructor works out constraints and the quoted column
 * list once, and the other methods read them. Database and the schema code run the statements;
 * nothing here touches the file.
 */
#include "store/database/schema/TableDescriptor.h"

#include <QHash>

QString ColumnDescriptor::definition() const
{
    QString out = QLatin1Char('"') + name + QStringLiteral("\" ") + sqlType();
    if (!constraint.isEmpty())
        out += QLatin1Char(' ') + constraint;
    return out;
}

TableDescriptor::TableDescriptor(Database *db, QString ownName, const QList<rows::ColumnSpec> &specs, QString alias)
    : m_db(db), m_name(std::move(ownName)), m_alias(std::move(alias))
{
    for (const auto &spec : specs) {
        ColumnDescriptor c;
        c.name = spec.name;
        c.tableName = nameInStatements();
        c.nullable = spec.nullable;
        c.integer = spec.integer;
        // The constraint decides what an omitted value becomes: a nullable integer is stored as 0,
        // a nullable text as NULL. An explicit NULL stays NULL in both.
        if (spec.name == QLatin1String("id"))
            c.constraint = QStringLiteral("NOT NULL PRIMARY KEY");
        else if (!spec.nullable)
            c.constraint = QStringLiteral("NOT NULL");
        else
            c.constraint = spec.integer ? QStringLiteral("DEFAULT 0") : QStringLiteral("DEFAULT NULL");
        m_columns.append(c);
    }
    QStringList quoted;
    for (const auto &c : std::as_const(m_columns))
        quoted << QLatin1Char('"') + c.name + QLatin1Char('"');
    m_selectList = quoted.join(QStringLiteral(", "));
}

// The pointer leads into m_columns, so it is valid only while this descriptor lives; null means no
// such column.
const ColumnDescriptor *TableDescriptor::column(const QString &name) const
{
    for (const auto &c : m_columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

QStringList TableDescriptor::requiredColumns() const
{
    QStringList out;
    for (const auto &c : m_columns)
        if (!c.nullable && c.name != QLatin1String("id"))
            out << c.name;
    return out;
}

// Collects every refusal instead of stopping at the first; an empty list lets the write pass. An
// insert giving only an unknown "foo" to a table that requires chainName is refused twice:
// chainName as missing, foo as no such column.
QList<WriteRefusal> TableDescriptor::checkWrite(const ColumnMap &values, WriteKind kind) const
{
    QList<WriteRefusal> refused;
    for (const auto &c : m_columns) {
        const SqlValue *value = nullptr;
        // The search does not stop at a match, so with a name given twice the last entry is the
        // one checked.
        for (const auto &entry : values)
            if (entry.first == c.name)
                value = &entry.second;
        if (value) {
            // Applies to updates as well: a column may be left out of an update, but not set to
            // NULL where that is not allowed.
            if (!c.nullable && value->isNull())
                refused.append({c.name, QStringLiteral("NULL is not allowed")});
        } else if (kind == WriteKind::Insert && !c.nullable && c.name != QLatin1String("id")) {
            // Only an insert must be complete, and even there id may be left out.
            refused.append({c.name, QStringLiteral("missing value")});
        }
    }
    for (const auto &entry : values)
        if (!column(entry.first))
            refused.append({entry.first, QStringLiteral("no such column")});
    return refused;
}

QString TableDescriptor::refusalText(const QList<WriteRefusal> &refusals)
{
    QStringList parts;
    for (const auto &r : refusals)
        parts << r.column + QStringLiteral(": ") + r.reason;
    return QStringLiteral("Invalid data: ") + parts.join(QStringLiteral("; "));
}

QString TableDescriptor::createStatement() const
{
    QStringList defs;
    for (const auto &c : m_columns)
        defs << c.definition();
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quotedName() + QStringLiteral(" (")
           + defs.join(QStringLiteral(", ")) + QStringLiteral(");");
}

// Suits nullable columns, whose DEFAULT serves the rows already stored; SQLite refuses to add a
// NOT NULL column that has no default. An unknown name is added without type or constraint.
QString TableDescriptor::addColumnStatement(const QString &name) const
{
    const ColumnDescriptor *c = column(name);
    return QStringLiteral("ALTER TABLE ") + quotedName() + QStringLiteral(" ADD COLUMN ")
           + (c ? c->definition() : QLatin1Char('"') + name + QLatin1Char('"')) + QLatin1Char(';');
}

TableDescriptor TableDescriptor::aliased(QString alias) const
{
    TableDescriptor copy = *this;
    copy.m_alias = std::move(alias);
    // The columns carry the name used in statements, so they are renamed after the alias is set.
    // The select list holds bare column names and needs no change.
    for (auto &c : copy.m_columns)
        c.tableName = copy.nameInStatements();
    return copy;
}

QString TableDescriptor::qualified(const QString &name) const
{
    return quotedName() + QStringLiteral(".\"") + name + QLatin1Char('"');
}

// Both names enter the hash, so that two aliases of one table can be told apart as keys.
size_t qHash(const TableDescriptor &table, size_t seed)
{
    return qHashMulti(seed, table.nameInStatements(), table.tableName());
}
