#pragma once
// An ordered map of text keys to values for the records' toJson: keys keep the
// order in which the record lists its fields (QVariantMap and QJsonObject sort
// them, which would scramble the logged and compared forms).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class JsonFields
{
public:
    void insert(const QString &key, const QVariant &value);

    QStringList keys() const;
    QVariant value(const QString &key) const; // invalid QVariant when missing
    bool contains(const QString &key) const;
    qsizetype size() const { return m_fields.size(); }
    const QList<std::pair<QString, QVariant>> &fields() const { return m_fields; }

    // Compact JSON text with the keys in their order; a null QVariant is null.
    QString toJsonText() const;
    static QString toJsonText(const QList<JsonFields> &list);

    bool operator==(const JsonFields &other) const = default;

private:
    QList<std::pair<QString, QVariant>> m_fields;
};
