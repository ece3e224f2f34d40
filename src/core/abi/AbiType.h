#pragma once
// A parsed ABI type: elementary (uint<M>, int<M>, address, bool, bytes<M>,
// bytes, string), arrays (T[], T[k]) and tuples.
#include <QJsonObject>
#include <QString>

#include <vector>

namespace ethabi {

class Type
{
public:
    enum class Kind { Uint, Int, Address, Bool, FixedBytes, Bytes, String, Array, FixedArray, Tuple };

    // Parses a canonical type text such as "uint256", "bytes3[2]" or
    // "(uint256,address[])[]"; "uint" and "int" stand for their 256-bit forms.
    static Type parse(const QString &text);
    // Reads one entry of an ABI's inputs or outputs: "type" with, for tuples,
    // "components".
    static Type fromJson(const QJsonObject &param);

    static Type tuple(std::vector<Type> members);
    static Type arrayOf(Type element);
    static Type arrayOf(Type element, int length);

    Kind kind() const { return m_kind; }
    // Bits of uint<M>/int<M>, bytes of bytes<M>, length of T[k]; 0 otherwise.
    int size() const { return m_size; }
    // The element type of an array.
    const Type &element() const { return m_children.front(); }
    // The members of a tuple.
    const std::vector<Type> &members() const { return m_children; }

    bool isDynamic() const;
    // Bytes this type takes in the head of an enclosing tuple.
    int headSize() const;
    // The form used in signatures: "uint256", "(address,bool)[2]".
    QString canonical() const;

    bool operator==(const Type &other) const = default;

private:
    Type(Kind kind, int size, std::vector<Type> children = {});
    static Type parseElementary(const QString &text);

    Kind m_kind = Kind::Bool;
    int m_size = 0;
    std::vector<Type> m_children;
};

} // namespace ethabi
