/*
 * Turns trees of items into RLP bytes and back, recursing along the nesting of lists in both
 * directions. encode() builds a list's payload before its prefix, which needs the finished length.
 * decode() runs a Reader over a view of the input, and each list gets an inner Reader confined to
 * its own payload, so a child cannot read past its parent's end. Input that fails a check throws
 * FormatError instead of yielding a partial item.
 */
#include "core/eth/Rlp.h"

#include <string>

#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"

namespace eth::rlp {

Item Item::bytes(QByteArray data)
{
    Item it;
    it.m_data = std::move(data);
    return it;
}

Item Item::uint(const BigInt &value)
{
    return bytes(toBigEndian(value));
}

Item Item::list(QList<Item> items)
{
    Item it;
    it.m_isList = true;
    it.m_items = std::move(items);
    return it;
}

BigInt Item::toUint() const
{
    if (m_isList)
        throw FormatError("RLP list where an integer was expected");
    return fromBigEndian(m_data);
}

namespace {
// Up to 55 bytes the length sits in the prefix byte itself; beyond that the byte counts the length
// bytes that follow. A string of 1024 bytes gets b9 04 00: 0xb7 + 2, then 0x0400.
QByteArray lengthPrefix(qsizetype length, unsigned char shortBase, unsigned char longBase)
{
    if (length <= 55)
        return QByteArray(1, char(shortBase + length));
    const QByteArray len = toBigEndian(BigInt(length));
    return QByteArray(1, char(longBase + len.size())) + len;
}

struct Reader
{
    QByteArrayView in;
    qsizetype pos = 0;
    int depth = 0; // lists around `in`

    unsigned char byte()
    {
        if (pos >= in.size())
            throw FormatError("RLP input is truncated");
        return static_cast<unsigned char>(in[pos++]);
    }

    qsizetype longLength(int lengthOfLength)
    {
        if (lengthOfLength > 8)
            throw FormatError("RLP length too large");
        const unsigned char first = byte();
        if (first == 0)
            throw FormatError("RLP length with leading zero");
        quint64 len = first;
        for (int i = 1; i < lengthOfLength; ++i)
            len = (len << 8) | byte();
        if (len <= 55)
            throw FormatError("RLP long form for a short length");
        // Compared unsigned before the cast, so a length above the range of qsizetype is refused
        // rather than turning negative.
        if (len > quint64(in.size() - pos))
            throw FormatError("RLP input is truncated");
        return qsizetype(len);
    }

    QByteArrayView take(qsizetype n)
    {
        // Compares with what remains, since pos + n could overflow.
        if (n > in.size() - pos)
            throw FormatError("RLP input is truncated");
        QByteArrayView v = in.sliced(pos, n);
        pos += n;
        return v;
    }

    Item item()
    {
        const unsigned char p = byte();
        if (p < 0x80)
            return Item::bytes(QByteArray(1, char(p)));
        if (p <= 0xb7) {
            const QByteArrayView v = take(p - 0x80);
            // 81 05 is refused because 5 is encoded as plain 05; 81 80 passes.
            if (v.size() == 1 && static_cast<unsigned char>(v[0]) < 0x80)
                throw FormatError("RLP single byte not encoded as itself");
            return Item::bytes(v.toByteArray());
        }
        if (p <= 0xbf)
            return Item::bytes(take(longLength(p - 0xb7)).toByteArray());
        if (depth >= kMaxDepth)
            throw FormatError("RLP lists nested deeper than " + std::to_string(kMaxDepth) + " levels");
        // c0 is the empty list, c2 01 02 holds two items, and f8 announces one length byte.
        const qsizetype len = p <= 0xf7 ? qsizetype(p - 0xc0) : longLength(p - 0xf7);
        Reader inner{take(len), 0, depth + 1};
        QList<Item> items;
        while (inner.pos < inner.in.size())
            items.append(inner.item());
        return Item::list(std::move(items));
    }
};
} // namespace

QByteArray encode(const Item &item)
{
    if (!item.isList()) {
        const QByteArray &d = item.data();
        if (d.size() == 1 && static_cast<unsigned char>(d[0]) < 0x80)
            return d;
        return lengthPrefix(d.size(), 0x80, 0xb7) + d;
    }
    QByteArray payload;
    for (const Item &child : item.items())
        payload += encode(child);
    return lengthPrefix(payload.size(), 0xc0, 0xf7) + payload;
}

Item decode(QByteArrayView encoded)
{
    Reader r{encoded};
    Item it = r.item();
    // 01 02 fails here: the first item ends at position 1 of 2.
    if (r.pos != encoded.size())
        throw FormatError("RLP input has trailing bytes");
    return it;
}

} // namespace eth::rlp
