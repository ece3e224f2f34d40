/*
 * Parses type texts and JSON parameters into a tree of types, and derives from that tree the
 * layout facts the codec needs and the text that signatures are hashed from. Both parsers build
 * the innermost type first, then wrap it once for each array suffix; tuple members are parsed by
 * recursion. Malformed text, bad sizes and oversized static types raise an AbiError during
 * construction. The layout and text queries walk the children again on each call and store
 * nothing.
 */
#include "core/abi/AbiType.h"

#include "core/abi/AbiError.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace ethabi {

namespace {

// A static type larger than this is surely a mistake and would only make the
// head arithmetic overflow.
constexpr qint64 kMaxStaticSize = 16 * 1024 * 1024;

// Splits "a,(b,c),d" at its top-level commas.
QStringList splitTopLevel(const QString &text)
{
    QStringList parts;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // Commas inside parentheses belong to a nested tuple, so "a,(b,c),d" gives three
            // parts, not four.
            --depth;
        } else if (c == u',' && depth == 0) {
            parts << text.mid(start, i - start);
            start = i + 1;
        }
    }
    // The last part has no comma after it. Empty parts are kept, so "a,,b" yields an empty middle
    // part that parse() then refuses.
    parts << text.mid(start);
    return parts;
}

// Finds the parenthesis that closes the first one opened, or -1 if it stays open: 6 for
// "(a,(b))[2]".
int findClosingParen(const QString &text)
{
    int depth = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'(')
            ++depth;
        else if (text.at(i) == u')' && --depth == 0)
            return i;
    }
    return -1;
}

int parseNumber(const QString &digits, const QString &whole)
{
    bool ok = false;
    const int n = digits.toInt(&ok);
    // toInt() accepts a sign, so the first character must be a digit. Leading zeros are refused to
    // leave one spelling per size: "uint08" fails. A plain "0" passes here and is left to the
    // callers' range checks.
    if (!ok || digits.isEmpty() || !digits.at(0).isDigit() || (digits.size() > 1 && digits.at(0) == u'0'))
        throw AbiError(QStringLiteral("malformed ABI type \"%1\"").arg(whole));
    return n;
}

// Applies array suffixes such as "[2][]" to an inner type, left to right.
Type applySuffixes(Type inner, const QString &suffixes, const QString &whole)
{
    int i = 0;
    while (i < suffixes.size()) {
        // Each round starts where the previous bracket pair ended, so stray text such as the "x"
        // in "[2]x" is caught here.
        if (suffixes.at(i) != u'[')
            throw AbiError(QStringLiteral("malformed ABI type \"%1\"").arg(whole));
        const int close = suffixes.indexOf(u']', i);
        if (close < 0)
            throw AbiError(QStringLiteral("malformed ABI type \"%1\"").arg(whole));
        const QString digits = suffixes.mid(i + 1, close - i - 1);
        if (digits.isEmpty()) {
            inner = Type::arrayOf(std::move(inner));
        } else {
            const int length = parseNumber(digits, whole);
            if (length < 1)
                throw AbiError(QStringLiteral("array length must be at least 1 in \"%1\"").arg(whole));
            // The type built so far becomes the element, which makes the last suffix the
            // outermost: "uint256[2][]" is a list of pairs.
            inner = Type::arrayOf(std::move(inner), length);
        }
        i = close + 1;
    }
    return inner;
}

} // namespace

Type::Type(Kind kind, int size, std::vector<Type> children) : m_kind(kind), m_size(size), m_children(std::move(children))
{
    // The children are already in place here, so the layout queries can be used. Dynamic types are
    // skipped because their head is a single offset word whatever they contain.
    if (m_kind == Kind::FixedArray || m_kind == Kind::Tuple) {
        if (!isDynamic() && qint64(headSize()) > kMaxStaticSize)
            throw AbiError(QStringLiteral("ABI type too large: %1").arg(canonical()));
    }
}

Type Type::tuple(std::vector<Type> members)
{
    return Type(Kind::Tuple, 0, std::move(members));
}

Type Type::arrayOf(Type element)
{
    return Type(Kind::Array, 0, {std::move(element)});
}

Type Type::arrayOf(Type element, int length)
{
    if (length < 1)
        throw AbiError(QStringLiteral("array length must be at least 1"));
    // Counted at a word per item at least, so that no length (even of empty
    // tuples) can make the decoder set up a huge list.
    if (qMax(qint64(element.headSize()), qint64(32)) * length > kMaxStaticSize)
        throw AbiError(QStringLiteral("ABI type too large: %1[%2]").arg(element.canonical()).arg(length));
    return Type(Kind::FixedArray, length, {std::move(element)});
}

Type Type::parseElementary(const QString &text)
{
    // Exact names come before the sized forms: "bytes", "uint" and "int" are also prefixes there,
    // and parseNumber() would refuse the empty rest. The bare integer names become 256 bits at
    // once, so they compare equal to and print as the full form.
    if (text == u"address")
        return Type(Kind::Address, 0);
    if (text == u"bool")
        return Type(Kind::Bool, 0);
    if (text == u"string")
        return Type(Kind::String, 0);
    if (text == u"bytes")
        return Type(Kind::Bytes, 0);
    if (text == u"uint")
        return Type(Kind::Uint, 256);
    if (text == u"int")
        return Type(Kind::Int, 256);
    // An empty result means another prefix and lets the next one be tried; a matching prefix with
    // a bad size throws. "uint24" passes, while "uint12" (not a multiple of 8) and "bytes33" (over
    // 32) do not.
    auto sized = [&](const QString &prefix, Kind kind) -> std::optional<Type> {
        if (!text.startsWith(prefix))
            return std::nullopt;
        const int n = parseNumber(text.mid(prefix.size()), text);
        const bool ok = kind == Kind::FixedBytes ? (n >= 1 && n <= 32) : (n >= 8 && n <= 256 && n % 8 == 0);
        if (!ok)
            throw AbiError(QStringLiteral("invalid ABI type size \"%1\"").arg(text));
        return Type(kind, n);
    };
    if (auto t = sized(QStringLiteral("uint"), Kind::Uint))
        return *t;
    if (auto t = sized(QStringLiteral("int"), Kind::Int))
        return *t;
    if (auto t = sized(QStringLiteral("bytes"), Kind::FixedBytes))
        return *t;
    throw AbiError(QStringLiteral("unsupported ABI type \"%1\"").arg(text));
}

Type Type::parse(const QString &input)
{
    // Spaces carry no meaning in a type ("address payable" stays refused).
    QString text = input;
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    if (text.startsWith(u'(')) {
        const int close = findClosingParen(text);
        if (close < 0)
            throw AbiError(QStringLiteral("malformed ABI type \"%1\"").arg(text));
        const QString inside = text.mid(1, close - 1);
        std::vector<Type> members;
        // splitTopLevel() returns one empty part for an empty text, which parse() would refuse;
        // skipping it lets "()" stand for the empty tuple.
        if (!inside.trimmed().isEmpty()) {
            for (const QString &part : splitTopLevel(inside))
                members.push_back(parse(part));
        }
        // Whatever follows the closing parenthesis has to be array suffixes.
        return applySuffixes(tuple(std::move(members)), text.mid(close + 1), text);
    }
    const int bracket = text.indexOf(u'[');
    // The first bracket ends the elementary name. Without one the suffixes are empty and
    // applySuffixes() returns the type unchanged.
    const QString base = bracket < 0 ? text : text.left(bracket);
    const QString suffixes = bracket < 0 ? QString() : text.mid(bracket);
    return applySuffixes(parseElementary(base), suffixes, text);
}

Type Type::fromJson(const QJsonObject &param)
{
    const QString text = param.value(QStringLiteral("type")).toString().trimmed();
    if (text.isEmpty())
        throw AbiError(QStringLiteral("ABI parameter without a type"));
    // The JSON form writes a tuple as the word "tuple" plus suffixes and lists its members apart,
    // so the text alone is not enough for parse().
    if (!text.startsWith(QStringLiteral("tuple")))
        return parse(text);
    const QJsonValue components = param.value(QStringLiteral("components"));
    if (!components.isArray())
        throw AbiError(QStringLiteral("ABI tuple parameter without components"));
    std::vector<Type> members;
    for (const QJsonValue &c : components.toArray()) {
        if (!c.isObject())
            throw AbiError(QStringLiteral("malformed ABI tuple component"));
        // Components have the shape of parameters themselves, so nested tuples recurse. Their
        // names are not kept in the type.
        members.push_back(fromJson(c.toObject()));
    }
    // Cutting the 5 letters of "tuple" leaves the suffixes: "tuple[2][]" gives "[2][]".
    return applySuffixes(tuple(std::move(members)), text.mid(5), text);
}

// A dynamic type has its contents in the tail. T[k] follows its element, and a tuple is dynamic as
// soon as one member is, so an empty tuple is static.
bool Type::isDynamic() const
{
    switch (m_kind) {
    case Kind::Bytes:
    case Kind::String:
    case Kind::Array:
        return true;
    case Kind::FixedArray:
        return element().isDynamic();
    case Kind::Tuple:
        for (const Type &m : m_children) {
            if (m.isDynamic())
                return true;
        }
        return false;
    default:
        return false;
    }
}

int Type::headSize() const
{
    // The head holds just the offset of the contents. This comes first because a dynamic array or
    // tuple must not be summed below.
    if (isDynamic())
        return 32;
    // Static arrays and tuples lie inline: (uint256,bool)[3] takes 64 * 3 = 192 bytes.
    if (m_kind == Kind::FixedArray)
        return element().headSize() * m_size;
    if (m_kind == Kind::Tuple) {
        int total = 0;
        for (const Type &m : m_children)
            total += m.headSize();
        return total;
    }
    // Elementary static values are padded to a full word, even a bool.
    return 32;
}

// Signature hashes depend on this exact text. Tuples are written as their member list without the
// word "tuple", and parse() reads the result back to an equal type.
QString Type::canonical() const
{
    switch (m_kind) {
    case Kind::Uint:
        return QStringLiteral("uint%1").arg(m_size);
    case Kind::Int:
        return QStringLiteral("int%1").arg(m_size);
    case Kind::Address:
        return QStringLiteral("address");
    case Kind::Bool:
        return QStringLiteral("bool");
    case Kind::FixedBytes:
        return QStringLiteral("bytes%1").arg(m_size);
    case Kind::Bytes:
        return QStringLiteral("bytes");
    case Kind::String:
        return QStringLiteral("string");
    case Kind::Array:
        return element().canonical() + QStringLiteral("[]");
    case Kind::FixedArray:
        return element().canonical() + QStringLiteral("[%1]").arg(m_size);
    case Kind::Tuple: {
        QStringList parts;
        for (const Type &m : m_children)
            parts << m.canonical();
        return u'(' + parts.join(u',') + u')';
    }
    }
    return {};
}

} // namespace ethabi
