/*
 * Keeps key and value pairs in a plain list and writes them as compact JSON in that order. Lookups
 * walk the list from the front, and insert() keeps each key unique, so the first match is the only
 * one.
 */
#include "core/models/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {
// QJsonDocument writes only arrays and objects, so a scalar goes through a
// one-element array whose brackets are cut off.
QString scalarText(const QVariant &value)
{
    const QJsonValue json = value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(value);
    // This step also quotes and escapes texts, which is why toJsonText() sends its keys through
    // here too.
    const QByteArray text = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}
} // namespace

void JsonFields::insert(const QString &key, const QVariant &value)
{
    // A key set again takes the new value but keeps its old place in the order.
    for (auto &field : m_fields) {
        if (field.first == key) {
            field.second = value;
            return;
        }
    }
    m_fields.append({key, value});
}

QStringList JsonFields::keys() const
{
    QStringList out;
    for (const auto &field : m_fields)
        out << field.first;
    return out;
}

QVariant JsonFields::value(const QString &key) const
{
    for (const auto &field : m_fields)
        if (field.first == key)
            return field.second;
    // Same result as for a key stored with an invalid value; contains() tells the two apart.
    return {};
}

bool JsonFields::contains(const QString &key) const
{
    for (const auto &field : m_fields)
        if (field.first == key)
            return true;
    return false;
}

QString JsonFields::toJsonText() const
{
    QString out = QStringLiteral("{");
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += scalarText(m_fields[i].first) + QLatin1Char(':') + scalarText(m_fields[i].second);
    }
    return out + QLatin1Char('}');
}

QString JsonFields::toJsonText(const QList<JsonFields> &list)
{
    QStringList items;
    for (const auto &fields : list)
        items << fields.toJsonText();
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}
