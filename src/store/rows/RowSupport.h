#pragma once
// The hand-written typed layer under the row types and their companions.
// A row type lists its columns once, as (name, member) pairs in table order;
// everything else (column maps, JSON, text form, hash, reading a result row,
// the column descriptors) is derived from that list and the member types:
//   qint64                 INTEGER "NOT NULL"   (id: "NOT NULL PRIMARY KEY")
//   QString                TEXT    "NOT NULL"
//   std::optional<qint64>  INTEGER "DEFAULT 0"
//   std::optional<QString> TEXT    "DEFAULT NULL"
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <concepts>
#include <optional>
#include <tuple>
#include <utility>

#include "core/models/JsonFields.h"

// A value written into a column: a plain value (a null QVariant is NULL) or
// an SQL expression taken as it is (the upserts' "excluded"."column").
struct SqlValue
{
    QVariant value;
    QString expression;

    SqlValue() = default;
    SqlValue(QVariant v) : value(std::move(v)) {}
    static SqlValue sql(QString expr)
    {
        SqlValue s;
        s.expression = std::move(expr);
        return s;
    }
    bool isExpression() const { return !expression.isEmpty(); }
    bool isNull() const { return !isExpression() && value.isNull(); }
    bool operator==(const SqlValue &other) const = default;
};

// Column name to value, in column order.
using ColumnMap = QList<std::pair<QString, SqlValue>>;

template <typename Owner, typename T>
struct Field
{
    const char *name;
    T Owner::*member;
};

template <typename Owner, typename T>
constexpr Field<Owner, T> field(const char *name, T Owner::*member)
{
    return {name, member};
}

// A companion slot: absent, or present with a value. For an optional column
// (T = std::optional<...>) a present std::nullopt writes NULL.
template <typename T>
class Slot
{
public:
    Slot() = default;
    template <typename U>
    requires(!std::same_as<std::remove_cvref_t<U>, Slot> && std::constructible_from<T, U &&>) Slot(U &&value)
        : m_value(std::in_place, std::forward<U>(value)) // std::nullopt stays a present NULL
    {
    }
    static Slot absent() { return {}; }

    bool present() const { return m_value.has_value(); }
    const T &value() const { return *m_value; }
    bool operator==(const Slot &other) const = default;

private:
    std::optional<T> m_value;
};

namespace rows {

template <typename T>
struct ColumnKind;
template <>
struct ColumnKind<qint64>
{
    static constexpr bool integer = true, nullable = false;
};
template <>
struct ColumnKind<QString>
{
    static constexpr bool integer = false, nullable = false;
};
template <>
struct ColumnKind<std::optional<qint64>>
{
    static constexpr bool integer = true, nullable = true;
};
template <>
struct ColumnKind<std::optional<QString>>
{
    static constexpr bool integer = false, nullable = true;
};

inline QVariant toVariant(qint64 v)
{
    return QVariant::fromValue<qlonglong>(v);
}
// The SQLite driver binds a null QString as NULL; a text column's value is
// never meant as NULL, so an unset text is written as "".
inline QVariant toVariant(const QString &v)
{
    return QVariant(v.isNull() ? QString::fromLatin1("") : v);
}
template <typename T>
QVariant toVariant(const std::optional<T> &v)
{
    return v ? toVariant(*v) : QVariant();
}

inline QString toText(qint64 v)
{
    return QString::number(v);
}
inline QString toText(const QString &v)
{
    return v;
}
template <typename T>
QString toText(const std::optional<T> &v)
{
    return v ? toText(*v) : QStringLiteral("null");
}

inline void fromVariant(const QVariant &v, qint64 &out)
{
    out = v.toLongLong();
}
inline void fromVariant(const QVariant &v, QString &out)
{
    out = v.isNull() ? QString::fromLatin1("") : v.toString();
}
template <typename T>
void fromVariant(const QVariant &v, std::optional<T> &out)
{
    if (v.isNull()) {
        out.reset();
        return;
    }
    T value{};
    fromVariant(v, value);
    out = std::move(value);
}

inline size_t hashOf(qint64 v, size_t seed)
{
    return qHash(v, seed);
}
inline size_t hashOf(const QString &v, size_t seed)
{
    return qHash(v, seed);
}
template <typename T>
size_t hashOf(const std::optional<T> &v, size_t seed)
{
    return v ? hashOf(*v, seed) : qHash(quintptr(0x6e756c6c), seed);
}

template <typename Tuple, typename Fn>
void forEachField(const Tuple &fields, Fn &&fn)
{
    std::apply([&](const auto &...f) { (fn(f), ...); }, fields);
}

// Name, kind and optionality of one column, as the table layer needs it.
struct ColumnSpec
{
    QString name;
    bool integer;
    bool nullable;
};

template <typename Owner>
QList<ColumnSpec> columnSpecs()
{
    QList<ColumnSpec> out;
    forEachField(Owner::fields(), [&](const auto &f) {
        using T = std::remove_cvref_t<decltype(std::declval<Owner>().*(f.member))>;
        out.append({QString::fromLatin1(f.name), ColumnKind<T>::integer, ColumnKind<T>::nullable});
    });
    return out;
}

} // namespace rows

// Base of every row type: an immutable value with one field per column.
template <typename Derived>
struct DataRow
{
    // Every column in order; an absent optional field is left out, so that an
    // insert of the whole row lets that column take its default.
    ColumnMap toColumns() const
    {
        ColumnMap out;
        rows::forEachField(Derived::fields(), [&](const auto &f) {
            const auto &v = self().*(f.member);
            if constexpr (rows::ColumnKind<std::remove_cvref_t<decltype(v)>>::nullable) {
                if (!v)
                    return;
            }
            out.append({QString::fromLatin1(f.name), SqlValue(rows::toVariant(v))});
        });
        return out;
    }

    // Column name to value in column order; integers as integers, absent as null.
    JsonFields toJson() const
    {
        JsonFields out;
        rows::forEachField(Derived::fields(), [&](const auto &f) {
            out.insert(QString::fromLatin1(f.name), rows::toVariant(self().*(f.member)));
        });
        return out;
    }

    // "Wallet(id: 1, walletName: Main, ...)"; debugging only.
    QString toString() const
    {
        QStringList parts;
        rows::forEachField(Derived::fields(), [&](const auto &f) {
            parts << QString::fromLatin1(f.name) + QStringLiteral(": ") + rows::toText(self().*(f.member));
        });
        return QString::fromLatin1(Derived::typeName) + QLatin1Char('(') + parts.join(QStringLiteral(", "))
               + QLatin1Char(')');
    }

    size_t hash(size_t seed = 0) const
    {
        size_t h = seed;
        rows::forEachField(Derived::fields(), [&](const auto &f) { h = rows::hashOf(self().*(f.member), h * 31 + 17); });
        return h;
    }

    // Builds the row from one result row; each column is looked up under
    // prefix + "." + name when a prefix is given.
    static Derived fromRecord(const QSqlRecord &record, const QString &prefix = {})
    {
        Derived row;
        const QString lead = prefix.isEmpty() ? QString() : prefix + QLatin1Char('.');
        rows::forEachField(Derived::fields(), [&](const auto &f) {
            rows::fromVariant(record.value(lead + QString::fromLatin1(f.name)), row.*(f.member));
        });
        return row;
    }

    // Builds the row from the current result of a query that selects this
    // row's columns in table order, from column `first` on: no lookup by name.
    static Derived fromQuery(const QSqlQuery &query, int first = 0)
    {
        Derived row;
        int column = first;
        rows::forEachField(Derived::fields(),
                           [&](const auto &f) { rows::fromVariant(query.value(column++), row.*(f.member)); });
        return row;
    }

    bool operator==(const DataRow &) const = default;

private:
    const Derived &self() const { return static_cast<const Derived &>(*this); }
};

template <typename R>
requires std::derived_from<R, DataRow<R>> size_t qHash(const R &row,
                                                       size_t seed) // no default seed: Qt adds the one-argument form
{
    return row.hash(seed);
}

// Base of every companion: one slot per column, id included, in column order.
template <typename Derived>
struct UpdateCompanion
{
    // Exactly the present slots, in column order; a present empty optional is NULL.
    ColumnMap toColumns() const
    {
        ColumnMap out;
        rows::forEachField(Derived::fields(), [&](const auto &f) {
            const auto &slot = self().*(f.member);
            if (slot.present())
                out.append({QString::fromLatin1(f.name), SqlValue(rows::toVariant(slot.value()))});
        });
        return out;
    }

    // "WalletCompanion(id: absent, walletName: Value(Main), ...)"; debugging only.
    QString toString() const
    {
        QStringList parts;
        rows::forEachField(Derived::fields(), [&](const auto &f) {
            const auto &slot = self().*(f.member);
            parts << QString::fromLatin1(f.name) + QStringLiteral(": ")
                         + (slot.present() ? QStringLiteral("Value(") + rows::toText(slot.value()) + QLatin1Char(')')
                                           : QStringLiteral("absent"));
        });
        return QString::fromLatin1(Derived::typeName) + QLatin1Char('(') + parts.join(QStringLiteral(", "))
               + QLatin1Char(')');
    }

    bool operator==(const UpdateCompanion &) const = default;

private:
    const Derived &self() const { return static_cast<const Derived &>(*this); }
};
