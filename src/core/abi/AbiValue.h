#pragma once
// A value to encode or a decoded value. Integers are BigInt, addresses are
// text ("0x" and 40 hex digits; decoded ones lower-case), bytes and bytes<M>
// are QByteArray, strings are QString, and arrays and tuples are lists.
#include "core/common/BigInt.h"

#include <QByteArray>
#include <QString>

#include <concepts>
#include <variant>
#include <vector>

namespace ethabi {

class Value
{
public:
    using List = std::vector<Value>;

    Value() : m_data(List{}) {}
    Value(const BigInt &v) : m_data(v) {}
    Value(const U256 &v) : m_data(BigInt(v)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Value(T v) : m_data(BigInt(v)) {}
    Value(bool v) : m_data(v) {}
    Value(const QByteArray &v) : m_data(v) {}
    Value(const QString &v) : m_data(v) {}
    // Without this a string literal would turn into a bool.
    Value(const char *v) : m_data(QString::fromUtf8(v)) {}
    Value(List v) : m_data(std::move(v)) {}

    bool isInteger() const { return std::holds_alternative<BigInt>(m_data); }
    bool isBool() const { return std::holds_alternative<bool>(m_data); }
    bool isBytes() const { return std::holds_alternative<QByteArray>(m_data); }
    bool isString() const { return std::holds_alternative<QString>(m_data); }
    bool isList() const { return std::holds_alternative<List>(m_data); }

    // Each throws AbiError when the value holds something else.
    const BigInt &toInteger() const;
    bool toBool() const;
    const QByteArray &toBytes() const;
    const QString &toString() const; // strings and addresses
    const List &toList() const;

    // What the value holds, for messages: "integer", "bool", "bytes", "text", "list".
    QString kindName() const;
    // A readable form for logs and test output.
    QString debugText() const;

    bool operator==(const Value &other) const { return m_data == other.m_data; }

private:
    std::variant<BigInt, bool, QByteArray, QString, List> m_data;
};

} // namespace ethabi
