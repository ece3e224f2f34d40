#pragma once
// Recursive Length Prefix encoding: a byte string or a list of items.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include "core/common/BigInt.h"

namespace eth::rlp {

class Item
{
public:
    Item() = default; // the empty byte string
    static Item bytes(QByteArray data);
    // A non-negative integer as big-endian bytes without leading zeros (0 is
    // the empty string). Throws FormatError for a negative value.
    static Item uint(const BigInt &value);
    static Item list(QList<Item> items);

    bool isList() const { return m_isList; }
    const QByteArray &data() const { return m_data; }
    const QList<Item> &items() const { return m_items; }

    // The byte string read as an unsigned big-endian integer. Throws
    // FormatError for a list.
    BigInt toUint() const;

    bool operator==(const Item &other) const = default;

private:
    bool m_isList = false;
    QByteArray m_data;
    QList<Item> m_items;
};

QByteArray encode(const Item &item);

// The deepest nesting of lists decode() reads: a transaction needs four (a
// typed one's access list: list, entries, entry, storage keys), and each
// level costs a frame of the stack, so stored or outside bytes cannot
// exhaust it.
inline constexpr int kMaxDepth = 16;

// Decodes exactly one item spanning the whole input; rejects truncated input,
// trailing bytes, non-canonical length forms and lists nested deeper than
// kMaxDepth with FormatError.
Item decode(QByteArrayView encoded);

} // namespace eth::rlp
