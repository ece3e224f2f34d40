/*
 * Reads loosely typed values as doubles, 64-bit integers or big integers, and shapes amount texts
 * for the screen. The three parsers take one path: the value is taken out of its JSON wrapper,
 * sorted into a kind, and a text is tried as an integer before it is tried as a number. They part
 * only at the end, where each narrows the result in its own way, and parseBigInt alone refuses
 * input by throwing. The display helpers work on the text itself and cut digits instead of
 * rounding them. No state is kept between calls.
 */
#include "core/utils/CUtil.h"

#include <QJsonValue>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "core/decimal/IntegerText.h"

namespace {

constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
constexpr qint64 kInt64Min = std::numeric_limits<qint64>::min();

// The parsers branch on these instead of on Qt's many type ids. `none` and `other` both end in
// zero; a bool falls under `other`, so true also parses as 0.
enum class Kind { none, text, signedInt, unsignedInt, real, other };

// JSON values arrive wrapped in a QVariant; look at what they hold.
QVariant unwrap(const QVariant &value)
{
    if (value.typeId() == QMetaType::QJsonValue)
        return value.toJsonValue().toVariant();
    return value;
}

Kind kindOf(const QVariant &value)
{
    switch (value.typeId()) {
    // A default-constructed QVariant has the unknown type, while a JSON null unwraps to Nullptr;
    // both count as no value.
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return Kind::none;
    case QMetaType::QString:
        return Kind::text;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        return Kind::signedInt;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return Kind::unsignedInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::real;
    default:
        return Kind::other;
    }
}

// Optional sign, then decimal digits or "0x" and hex digits (text already
// trimmed), read by the one bounded integer reader.
bool readInteger(const QString &text, BigInt &out)
{
    QStringView body(text);
    const bool negative = body.startsWith(u'-');
    if (negative || body.startsWith(u'+'))
        body = body.mid(1);
    // The sign is already off, so "-0x10" reads as -16. A bare "0x" has no digits after the prefix
    // and is handed on as decimal text.
    const bool hex = body.size() > 2 && body[0] == u'0' && (body[1] == u'x' || body[1] == u'X');
    const std::optional<BigInt> value = integer_text::read(hex ? body.mid(2) : body, hex);
    if (!value)
        return false;
    // `out` is written on success only. The explicit BigInt gives both arms of the conditional the
    // same type.
    out = negative ? BigInt(-*value) : *value;
    return true;
}

// A decimal floating-point literal, "NaN" or "Infinity", with an optional sign.
bool readNumber(const QString &text, double &out)
{
    const bool negative = text.startsWith(u'-');
    const QString body = (negative || text.startsWith(u'+')) ? text.mid(1) : text;
    // The sign is multiplied in after the conversion, so that a negative zero such as "-0.0" keeps
    // it.
    const double sign = negative ? -1.0 : 1.0;
    if (body == QLatin1String("NaN")) {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (body == QLatin1String("Infinity")) {
        out = sign * std::numeric_limits<double>::infinity();
        return true;
    }
    // A number text is bounded as an integer's digits are.
    if (body.startsWith(u'-') || body.size() > integer_text::kMaxDigits)
        return false;
    try {
        out = Big(body).toNumber() * sign;
        return true;
    } catch (const BigError &) {
        return false;
    } catch (const std::out_of_range &) {
        // A literal whose exponent does not fit 64 bits: a zero or an infinity.
        const qsizetype ePos = body.indexOf(u'e', 0, Qt::CaseInsensitive);
        // Only the mantissa and the exponent's sign decide here: "1e-99999999999999999999" gives
        // 0, "1e99999999999999999999" infinity, and "0e99999999999999999999" 0, because a zero
        // mantissa outweighs any exponent.
        const QString mantissa = body.left(ePos);
        const bool zeroMantissa = std::all_of(mantissa.begin(), mantissa.end(),
                                              [](QChar ch) { return ch == u'0' || ch == u'.'; });
        const bool tiny = zeroMantissa || body.mid(ePos + 1).startsWith(u'-');
        out = sign * (tiny ? 0.0 : std::numeric_limits<double>::infinity());
        return true;
    }
}

// `kind` tells which of the two value fields holds the result; the other one is not to be read.
struct TextValue
{
    enum { unreadable, integer, number } kind = unreadable;
    BigInt integerValue;
    double numberValue = 0;
};

// The integer reading must come first: an integer text would pass as a number too, and large
// values would then lose digits in the double.
TextValue readText(const QString &raw)
{
    const QString text = raw.trimmed();
    TextValue v;
    if (readInteger(text, v.integerValue))
        v.kind = TextValue::integer;
    else if (readNumber(text, v.numberValue))
        v.kind = TextValue::number;
    return v;
}

// Truncated toward zero and clamped; no integer value (NaN, infinities) gives 0.
qint64 truncateToInt64(double value)
{
    // Casting a NaN or an infinity to an integer is undefined behaviour, so they leave before the
    // cast.
    if (!std::isfinite(value))
        return 0;
    const double t = std::trunc(value);
    // The bound is 2^63, one above the largest qint64, which a double cannot hold exactly; hence
    // >= here. The lower bound, -2^63, is itself a valid qint64, so that test is a strict <.
    if (t >= 9223372036854775808.0)
        return kInt64Max;
    if (t < -9223372036854775808.0)
        return kInt64Min;
    return static_cast<qint64>(t);
}

} // namespace

double CUtil::bigIntToDouble(const BigInt &value)
{
    return Big(value).toNumber();
}

qint64 CUtil::clampToInt64(const BigInt &value)
{
    // Both range checks come before the conversion, which therefore only sees values that fit.
    if (value > kInt64Max)
        return kInt64Max;
    if (value < kInt64Min)
        return kInt64Min;
    return value.convert_to<qint64>();
}

double CUtil::parseDouble(const QVariant &raw)
{
    const QVariant value = unwrap(raw);
    switch (kindOf(value)) {
    case Kind::text: {
        const TextValue t = readText(value.toString());
        if (t.kind == TextValue::integer)
            return bigIntToDouble(t.integerValue);
        // An unreadable text gives 0.0 and no error, so a caller cannot tell it from a real zero.
        return t.kind == TextValue::number ? t.numberValue : 0.0;
    }
    case Kind::signedInt:
        // Integers beyond 2^53 in magnitude may be rounded to the nearest double here.
        return static_cast<double>(value.toLongLong());
    case Kind::unsignedInt:
        return static_cast<double>(value.toULongLong());
    case Kind::real:
        return value.toDouble();
    case Kind::none:
    case Kind::other:
        break;
    }
    return 0.0;
}

qint64 CUtil::parseInt(const QVariant &raw)
{
    const QVariant value = unwrap(raw);
    switch (kindOf(value)) {
    case Kind::text: {
        const TextValue t = readText(value.toString());
        if (t.kind == TextValue::integer)
            return clampToInt64(t.integerValue);
        // "3.9" gives 3 and "-3.9" gives -3; "1e30" is finite but too large and gives the qint64
        // maximum.
        return t.kind == TextValue::number ? truncateToInt64(t.numberValue) : 0;
    }
    case Kind::signedInt:
        return value.toLongLong();
    case Kind::unsignedInt: {
        const qulonglong u = value.toULongLong();
        // The comparison is made unsigned; a plain cast would turn values above the qint64 maximum
        // negative.
        return u > static_cast<qulonglong>(kInt64Max) ? kInt64Max : static_cast<qint64>(u);
    }
    case Kind::real:
        return truncateToInt64(value.toDouble());
    case Kind::none:
    case Kind::other:
        break;
    }
    return 0;
}

BigInt CUtil::parseBigInt(const QVariant &raw)
{
    const QVariant value = unwrap(raw);
    switch (kindOf(value)) {
    case Kind::text: {
        const TextValue t = readText(value.toString());
        // Stricter than the other two parsers: "1.5" and "NaN" are readable numbers but still
        // throw, as does an empty text.
        if (t.kind != TextValue::integer)
            throw std::invalid_argument("Not an integer text");
        return t.integerValue;
    }
    case Kind::signedInt:
        return BigInt(value.toLongLong());
    case Kind::unsignedInt:
        return BigInt(value.toULongLong());
    case Kind::real: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            throw std::invalid_argument("Not a finite number");
        // The integer is the double's exact value, so above 2^53 its last digits may differ from
        // the literal the double came from.
        return BigInt(std::trunc(d));
    }
    case Kind::none:
    case Kind::other:
        break;
    }
    // A missing value is no error here, unlike a bad text: it gives zero.
    return BigInt(0);
}

bool CUtil::hashOnlyZero(const QString &text)
{
    for (QChar ch : text) {
        if (ch != u'0')
            return false;
    }
    return true;
}

AmountDisplay CUtil::amountDisplay(const QString &amount)
{
    AmountDisplay shown;
    const QStringList segments = amount.split(u'.');
    // split returns at least one segment, even for an empty text, so at(0) exists. Segments after
    // a second point are ignored.
    const QString integer = segments.at(0);
    // "5", "5." and "5.000" all become "5.00"; the segment after a trailing point is empty and
    // counts as only zeros.
    if (segments.size() < 2 || hashOnlyZero(segments.at(1))) {
        shown.text = integer + QStringLiteral(".00");
        return shown;
    }
    const QString fraction = segments.at(1);
    qsizetype zeros = 0;
    // Needs no bounds check: the return above has ruled out a fraction without a nonzero
    // character.
    while (fraction.at(zeros) == u'0')
        ++zeros;
    // Up to two leading zeros stay plain: "1.00123" has two and is cut to "1.0012".
    if (zeros <= 2) {
        shown.text = integer + u'.' + fraction.left(4);
        return shown;
    }
    // "0.00012345" has three leading zeros: the parts are "0.", 3 and "1234". `text` stays empty,
    // so callers must look at `compressed` first.
    shown.compressed = true;
    shown.integerWithPoint = integer + u'.';
    shown.zeroCount = static_cast<int>(zeros);
    shown.digits = fraction.mid(zeros, 4);
    return shown;
}

// Unlike amountDisplay this neither pads nor compresses: "7.5" stays "7.5", and "1.00001" becomes
// "1.0000".
QString CUtil::getFixedValue(const QString &text)
{
    const QStringList segments = text.split(u'.');
    if (segments.size() < 2)
        return text + QStringLiteral(".00");
    return segments.at(0) + u'.' + segments.at(1).left(4);
}

// For an amount of 250 and 4 percent: 250 / 100 = 2.5, times 4 = 10.
Big CUtil::calculatePer(const Big &amount, const Big &percent)
{
    return amount.div(Big(100)).times(percent);
}

// The comparison is strict, so the exact moment itself does not count as passed. QDateTime
// compares instants, whatever time zone `time` is given in.
bool CUtil::isPassed(const QDateTime &time)
{
    return QDateTime::currentDateTime() > time;
}

QString CUtil::regXPattern(RegXType type)
{
    // The email pattern limits each domain label to 63 characters (1 + 61 + 1) and needs no dot in
    // the domain, so "user@host" matches. A refer code looks like "AB12CD-0042", capitals only.
    switch (type) {
    case RegXType::email:
        return QStringLiteral(
            R"(^[a-zA-Z0-9.!#$%&'*+=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?(?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$)");
    case RegXType::referCode:
        return QStringLiteral("^[A-Z0-9]{6}-[0-9]{4}$");
    }
    // Reached for a type without a case above; getRegX then builds an expression that matches only
    // the empty text.
    return {};
}

QRegularExpression CUtil::getRegX(RegXType type)
{
    // Anchored to the very end of the text: a bare "$" would also accept a
    // text that ends in a line break.
    return QRegularExpression(QRegularExpression::anchoredPattern(regXPattern(type)));
}

// Digits before the point do not count as significant here. 0.05 becomes "0.050000000000000000";
// its first nonzero fraction digit is at index 1, so 1 + 3 = 4 digits stay: "0.0500". A whole
// number has no such digit and keeps all 18 zeros.
QString ToFixedAuto::toFixedAuto(const Big &value)
{
    const QString text = value.toStringAsFixed(18);
    const qsizetype point = text.indexOf(u'.');
    const QString fraction = text.mid(point + 1);
    qsizetype first = 0;
    while (first < fraction.size() && fraction.at(first) == u'0')
        ++first;
    // Fewer than four digits from the first significant one: keep everything.
    if (fraction.size() - first < 4)
        return text;
    const qsizetype keep = std::max<qsizetype>(first + 3, 1);
    return text.left(point + 1 + keep);
}
