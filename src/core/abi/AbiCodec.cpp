/*
 * Converts between typed values and the Ethereum contract ABI's byte layout, and derives the
 * topics of indexed event values. Encoder and Decoder mirror each other: sequence() lays out or
 * walks the items of a tuple or an array, value() handles one item by its type, and the two call
 * each other for nested types. Encoder keeps no state, while Decoder reads from one byte array and
 * checks each position against its end. A path such as "value 2[0]" is passed down so that an
 * AbiError can say which item was wrong.
 */
#include "core/abi/AbiCodec.h"

#include "core/abi/AbiError.h"
#include "core/crypto/Digest.h"
#include "core/eth/Address.h"

#include <iterator>

namespace ethabi {

namespace {

constexpr int kWord = 32;

using TypeRefs = std::vector<const Type *>;

const BigInt &twoTo256()
{
    static const BigInt value = BigInt(1) << 256;
    return value;
}

// Being [[noreturn]], it lets functions that return a value end in a call to it, and code after a
// failed check can rely on the check having held.
[[noreturn]] void fail(const QString &path, const Type &type, const QString &problem)
{
    throw AbiError(QStringLiteral("%1 (%2): %3").arg(path, type.canonical(), problem));
}

QString bigText(const BigInt &v)
{
    return QString::fromStdString(v.str());
}

// Big-endian 32-byte word of 0 <= v < 2^256.
QByteArray wordOf(const BigInt &v)
{
    // export_bits gives the most significant byte first and no leading zeros, so the bytes are set
    // against the right end: 0x1234 fills positions 30 and 31 and leaves the rest zero. Callers
    // must have brought a negative number into range before.
    std::vector<unsigned char> bytes;
    boost::multiprecision::export_bits(v, std::back_inserter(bytes), 8);
    QByteArray word(kWord, '\0');
    const int n = int(bytes.size());
    for (int i = 0; i < n && i < kWord; ++i)
        word[kWord - n + i] = char(bytes[i]);
    return word;
}

BigInt unsignedOf(const char *word)
{
    BigInt v;
    const auto *begin = reinterpret_cast<const unsigned char *>(word);
    boost::multiprecision::import_bits(v, begin, begin + kWord, 8);
    return v;
}

QByteArray padRight(QByteArray bytes)
{
    // 33 bytes grow to 64, while 32 bytes and an empty array stay as they are.
    const int rest = bytes.size() % kWord;
    if (rest != 0)
        bytes.append(kWord - rest, '\0');
    return bytes;
}

// Stores addresses only, so `types` must outlive the result. Pointers also let an array repeat its
// one element type for each item without copying it.
TypeRefs refsOf(const std::vector<Type> &types)
{
    TypeRefs refs;
    refs.reserve(types.size());
    for (const Type &t : types)
        refs.push_back(&t);
    return refs;
}

// Where an item sits, for messages: "value 2" at the top (counted from 1),
// then "[i]" for array items and ".i" for tuple members.
QString itemPath(const QString &path, QChar mark, int i)
{
    if (mark == u'#')
        return QStringLiteral("value %1").arg(i + 1);
    if (mark == u'[')
        return QStringLiteral("%1[%2]").arg(path).arg(i);
    return QStringLiteral("%1.%2").arg(path).arg(i);
}

// ---------------------------------------------------------------- encoding

class Encoder
{
public:
    QByteArray value(const Type &type, const Value &v, const QString &path)
    {
        switch (type.kind()) {
        case Type::Kind::Uint:
        case Type::Kind::Int:
        case Type::Kind::Address:
        case Type::Kind::Bool:
        case Type::Kind::FixedBytes:
            return elementary(type, v, path);
        case Type::Kind::Bytes:
            // Dynamic types return their content alone; the offset that leads to it is written by
            // the enclosing sequence().
            return lengthAndBytes(bytesOf(type, v, path));
        case Type::Kind::String:
            return lengthAndBytes(stringOf(type, v, path).toUtf8());
        case Type::Kind::FixedArray: {
            const Value::List &items = listOf(type, v, path, type.size());
            return sequence(TypeRefs(items.size(), &type.element()), items, path, u'[');
        }
        case Type::Kind::Array: {
            const Value::List &items = listOf(type, v, path, -1);
            // The count stands before the sequence, so offsets inside the array are counted from
            // the word after it. A fixed array has no such word, its length being part of the
            // type.
            return wordOf(BigInt(items.size())) + sequence(TypeRefs(items.size(), &type.element()), items, path, u'[');
        }
        case Type::Kind::Tuple: {
            const Value::List &items = listOf(type, v, path, int(type.members().size()));
            return sequence(refsOf(type.members()), items, path, u'.');
        }
        }
        fail(path, type, QStringLiteral("unsupported type"));
    }

    // Head/tail layout of a tuple; `mark` shapes the paths of its items.
    QByteArray sequence(const TypeRefs &types, const Value::List &items, const QString &path, QChar mark)
    {
        // The heads' total size must be known first, because offsets count from the start of the
        // head. headSize() has to match what the loop adds to the head: one word for a dynamic
        // item, the whole encoding for a static one.
        qint64 headTotal = 0;
        for (const Type *t : types)
            headTotal += t->headSize();
        QByteArray head;
        QByteArray tail;
        for (size_t i = 0; i < types.size(); ++i) {
            const QByteArray encoded = value(*types[i], items[i], itemPath(path, mark, int(i)));
            if (types[i]->isDynamic()) {
                // For (uint256, string) with 7 and "hi" the head is 64 bytes, the words 7 and 64,
                // as the tail is still empty. The tail is the length 2 and the padded text, giving
                // 128 bytes in all.
                head += wordOf(BigInt(headTotal + tail.size()));
                tail += encoded;
            } else {
                head += encoded;
            }
        }
        return head + tail;
    }

    // The packed form hashed for indexed arrays and tuples: every item in
    // place, padded to words, without offsets or lengths.
    QByteArray inPlace(const Type &type, const Value &v, const QString &path)
    {
        switch (type.kind()) {
        case Type::Kind::Bytes:
            return padRight(bytesOf(type, v, path));
        case Type::Kind::String:
            return padRight(stringOf(type, v, path).toUtf8());
        case Type::Kind::FixedArray:
        case Type::Kind::Array: {
            // Unlike value(), no count is written for a dynamic array: a uint8[] holding 1 and 2
            // gives 64 bytes here and 96 there.
            const Value::List &items = listOf(type, v, path, type.kind() == Type::Kind::FixedArray ? type.size() : -1);
            QByteArray out;
            for (size_t i = 0; i < items.size(); ++i)
                out += inPlace(type.element(), items[i], itemPath(path, u'[', int(i)));
            return out;
        }
        case Type::Kind::Tuple: {
            const Value::List &items = listOf(type, v, path, int(type.members().size()));
            QByteArray out;
            for (size_t i = 0; i < items.size(); ++i)
                out += inPlace(type.members()[i], items[i], itemPath(path, u'.', int(i)));
            return out;
        }
        default:
            return elementary(type, v, path);
        }
    }

    QByteArray elementary(const Type &type, const Value &v, const QString &path)
    {
        switch (type.kind()) {
        case Type::Kind::Uint: {
            const BigInt &n = integerOf(type, v, path);
            if (n < 0)
                fail(path, type, QStringLiteral("negative value %1 for an unsigned type").arg(bigText(n)));
            // For 8 bits the bound is 256, so 255 passes and 256 is refused.
            if (n >= (BigInt(1) << type.size()))
                fail(path, type, QStringLiteral("value %1 does not fit in %2 bits").arg(bigText(n)).arg(type.size()));
            return wordOf(n);
        }
        case Type::Kind::Int: {
            const BigInt &n = integerOf(type, v, path);
            // Two's complement has one more negative value: 8 bits allow -128 to 127.
            const BigInt limit = BigInt(1) << (type.size() - 1);
            if (n < -limit || n >= limit)
                fail(path, type, QStringLiteral("value %1 is out of range").arg(bigText(n)));
            // Adding 2^256 gives the sign-extended word, so -1 becomes 32 bytes of 0xff whatever
            // the type's width.
            return wordOf(n < 0 ? BigInt(n + twoTo256()) : n);
        }
        case Type::Kind::Address: {
            if (!v.isString())
                fail(path, type, QStringLiteral("expected an address text but the value is %1").arg(v.kindName()));
            if (!eth::Address::isValidPrefixedText(v.toString()))
                fail(path, type,
                     QStringLiteral("malformed address (needs \"0x\" and 40 hex digits, one case or checksummed)"));
            // 12 zero bytes and the 20 bytes from 40 hex digits make one word. The check above
            // matters here because fromHex() skips characters that are not hex digits.
            return QByteArray(12, '\0') + QByteArray::fromHex(v.toString().mid(2).toLatin1());
        }
        case Type::Kind::Bool:
            if (!v.isBool())
                fail(path, type, QStringLiteral("expected a bool but the value is %1").arg(v.kindName()));
            return wordOf(BigInt(v.toBool() ? 1 : 0));
        case Type::Kind::FixedBytes: {
            const QByteArray &b = bytesOf(type, v, path);
            // A shorter value is refused and not filled up, so a bytes4 needs all four bytes from
            // the caller.
            if (b.size() != type.size())
                fail(path, type, QStringLiteral("needs exactly %1 bytes, has %2").arg(type.size()).arg(b.size()));
            // Fixed bytes stand at the left of their word, whereas numbers, bools and addresses
            // stand at the right.
            return padRight(b);
        }
        default:
            fail(path, type, QStringLiteral("not an elementary type"));
        }
    }

    // An empty value is just the zero length word, since padRight() adds nothing to it.
    static QByteArray lengthAndBytes(const QByteArray &bytes) { return wordOf(BigInt(bytes.size())) + padRight(bytes); }

    static const BigInt &integerOf(const Type &type, const Value &v, const QString &path)
    {
        if (!v.isInteger())
            fail(path, type, QStringLiteral("expected an integer but the value is %1").arg(v.kindName()));
        return v.toInteger();
    }

    static const QByteArray &bytesOf(const Type &type, const Value &v, const QString &path)
    {
        if (!v.isBytes())
            fail(path, type, QStringLiteral("expected bytes but the value is %1").arg(v.kindName()));
        return v.toBytes();
    }

    static const QString &stringOf(const Type &type, const Value &v, const QString &path)
    {
        if (!v.isString())
            fail(path, type, QStringLiteral("expected text but the value is %1").arg(v.kindName()));
        return v.toString();
    }

private:
    static const Value::List &listOf(const Type &type, const Value &v, const QString &path, int wanted)
    {
        if (!v.isList())
            fail(path, type, QStringLiteral("expected a list but the value is %1").arg(v.kindName()));
        const Value::List &items = v.toList();
        // A negative `wanted` accepts a list of any length, as dynamic arrays need. For the others
        // this check keeps types and items equally long, which sequence() relies on when it
        // indexes both.
        if (wanted >= 0 && int(items.size()) != wanted)
            fail(path, type, QStringLiteral("needs %1 items, has %2").arg(wanted).arg(items.size()));
        return items;
    }
};

// ---------------------------------------------------------------- decoding

class Decoder
{
public:
    explicit Decoder(const QByteArray &data) : m_data(data) {}

    // A tuple whose encoding starts at `base`.
    Value::List sequence(const TypeRefs &types, qint64 base, const QString &path, QChar mark)
    {
        // `pos` walks the heads while `base` stays put, because offsets are relative to the start
        // of this sequence and not to the whole data.
        Value::List out;
        out.reserve(types.size());
        qint64 pos = base;
        for (size_t i = 0; i < types.size(); ++i) {
            const Type &t = *types[i];
            const QString p = itemPath(path, mark, int(i));
            if (t.isDynamic()) {
                // With base 32 and an offset word of 64, the item is read at position 96. The
                // offset is at most the data's size, and word() checks the resulting position
                // again.
                const qint64 offset = size(pos, t, p, "offset");
                out.push_back(value(t, base + offset, p));
            } else {
                out.push_back(value(t, pos, p));
            }
            // Moves on by the item's head: a dynamic item takes one word here, a static tuple or
            // fixed array its full length.
            pos += t.headSize();
        }
        return out;
    }

    Value value(const Type &type, qint64 at, const QString &path)
    {
        switch (type.kind()) {
        case Type::Kind::Uint: {
            const BigInt n = unsignedOf(word(at, type, path));
            // Higher bytes must be zero, so a uint8 word holding 256 is an error and is not cut to
            // 0.
            if (n >= (BigInt(1) << type.size()))
                fail(path, type, QStringLiteral("value does not fit in %1 bits").arg(type.size()));
            return n;
        }
        case Type::Kind::Int: {
            BigInt n = unsignedOf(word(at, type, path));
            // Words from 2^255 up stand for negative numbers, so 32 bytes of 0xff become -1. A
            // narrow type must be sign-extended over the whole word: an int8 word holding 128
            // stays 128 and is refused below, where a proper -128 passes.
            if (n >= (BigInt(1) << 255))
                n -= twoTo256();
            const BigInt limit = BigInt(1) << (type.size() - 1);
            if (n < -limit || n >= limit)
                fail(path, type, QStringLiteral("value is out of range"));
            return n;
        }
        case Type::Kind::Address: {
            const char *w = word(at, type, path);
            if (!allZero(w, 12))
                fail(path, type, QStringLiteral("address word has non-zero high bytes"));
            // The result is lower-case hex without checksum capitals, a form the encoder's address
            // check accepts.
            return QStringLiteral("0x") + QString::fromLatin1(QByteArray(w + 12, 20).toHex());
        }
        case Type::Kind::Bool: {
            const BigInt n = unsignedOf(word(at, type, path));
            if (n > 1)
                fail(path, type, QStringLiteral("bool word is neither 0 nor 1"));
            return n == 1;
        }
        case Type::Kind::FixedBytes: {
            const char *w = word(at, type, path);
            // A bytes4 must be followed by 28 zero bytes; for bytes32 there is nothing left to
            // check.
            if (!allZero(w + type.size(), kWord - type.size()))
                fail(path, type, QStringLiteral("non-zero bytes after the value"));
            return QByteArray(w, type.size());
        }
        case Type::Kind::Bytes:
            return lengthPrefixed(at, type, path);
        case Type::Kind::String:
            // Bytes that are not valid UTF-8 become replacement characters, so such a text does
            // not encode back to the same bytes.
            return QString::fromUtf8(lengthPrefixed(at, type, path));
        case Type::Kind::FixedArray:
            return sequence(TypeRefs(size_t(type.size()), &type.element()), at, path, u'[');
        case Type::Kind::Array: {
            // A count of 3 for uint256 elements asks for at least 96 bytes after the length word.
            const qint64 count = size(at, type, path, "length");
            const qint64 start = at + kWord;
            // Every item needs at least its head; refusing here keeps a forged
            // length from making us loop or allocate far beyond the data.
            if (count * type.element().headSize() > m_data.size() - start)
                fail(path, type, QStringLiteral("array length %1 exceeds the data").arg(count));
            // The base is the word after the length, matching where the encoder counts an array's
            // offsets from.
            return sequence(TypeRefs(size_t(count), &type.element()), start, path, u'[');
        }
        case Type::Kind::Tuple:
            return sequence(refsOf(type.members()), at, path, u'.');
        }
        fail(path, type, QStringLiteral("unsupported type"));
    }

private:
    const char *word(qint64 at, const Type &type, const QString &path)
    {
        // Word reads come through here, so a returned pointer has 32 readable bytes behind it. It
        // points into m_data and is valid only as long as that is.
        if (at < 0 || at + kWord > m_data.size())
            fail(path, type,
                 QStringLiteral("data too short: needs 32 bytes at position %1, has %2 bytes").arg(at).arg(m_data.size()));
        return m_data.constData() + at;
    }

    // A word read as an offset or a length; anything beyond the data is malformed.
    qint64 size(qint64 at, const Type &type, const QString &path, const char *what)
    {
        const char *w = word(at, type, path);
        // Compared while still a big integer: a word such as 2^64 + 32 is refused, where narrowing
        // it first could have turned it into a plausible 32.
        const BigInt n = unsignedOf(w);
        if (n > m_data.size())
            fail(
                path, type,
                QStringLiteral("%1 %2 exceeds the data (%3 bytes)").arg(QLatin1String(what), bigText(n)).arg(m_data.size()));
        return qint64(n);
    }

    QByteArray lengthPrefixed(qint64 at, const Type &type, const QString &path)
    {
        const qint64 length = size(at, type, path, "length");
        const qint64 start = at + kWord;
        // Only the bytes themselves must be there. The padding after them is neither required nor
        // looked at, so a 3-byte value may end the data.
        if (start + length > m_data.size())
            fail(path, type,
                 QStringLiteral("data too short: needs %1 bytes at position %2, has %3 bytes")
                     .arg(length)
                     .arg(start)
                     .arg(m_data.size()));
        return m_data.mid(start, length);
    }

    static bool allZero(const char *p, int n)
    {
        for (int i = 0; i < n; ++i) {
            if (p[i] != 0)
                return false;
        }
        return true;
    }

    // A reference, so the data must outlive the decoder; decode() uses it only within one
    // expression.
    const QByteArray &m_data;
};

} // namespace

QByteArray encode(const std::vector<Type> &types, const Value::List &values)
{
    // Checked here because the top level does not pass through listOf(), and sequence() indexes
    // both lists by the number of types.
    if (values.size() != types.size())
        throw AbiError(QStringLiteral("expected %1 values, got %2").arg(types.size()).arg(values.size()));
    return Encoder().sequence(refsOf(types), values, {}, u'#');
}

Value::List decode(const std::vector<Type> &types, const QByteArray &data)
{
    // Bytes that no head or offset leads to are ignored, so an empty type list gives an empty
    // result for whatever data comes.
    return Decoder(data).sequence(refsOf(types), 0, {}, u'#');
}

// Gives the 32-byte topic of an indexed event value. A value of one word is its own topic; for
// longer kinds only the hash is kept, so the value cannot be read back from it.
QByteArray topicFor(const Type &type, const Value &value)
{
    Encoder encoder;
    const QString path = QStringLiteral("topic");
    switch (type.kind()) {
    case Type::Kind::Bytes:
        // Hashed without length or padding when it is the value itself. The same bytes inside an
        // array or tuple are padded to whole words by inPlace().
        return crypto::keccak256(encoder.bytesOf(type, value, path));
    case Type::Kind::String:
        return crypto::keccak256(encoder.stringOf(type, value, path).toUtf8());
    case Type::Kind::Array:
    case Type::Kind::FixedArray:
    case Type::Kind::Tuple:
        return crypto::keccak256(encoder.inPlace(type, value, path));
    default:
        return encoder.elementary(type, value, path);
    }
}

} // namespace ethabi
