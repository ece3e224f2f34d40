/*
 * Converts between decimal text and whole-number units, where one coin is 10^decimals units.
 * Parsing and formatting stay in big-integer arithmetic, so no floating-point rounding enters an
 * amount; only the conversion to double is approximate. Parsing drops digits finer than one unit,
 * so formatting its result need not give back the original text.
 */
#include "core/eth/Units.h"

#include <QRegularExpression>

#include <optional>

#include "core/common/OutsideText.h"
#include "core/decimal/IntegerText.h"
#include "core/eth/EthErrors.h"

namespace eth {

namespace {
// Largest power of ten a conversion may build: no more than the digits a
// text may have, so "1e999999999" cannot exhaust memory.
constexpr qint64 kMaxPower = integer_text::kMaxDigits;

// `n` must not be negative: the cast to unsigned would turn it into a huge power.
BigInt pow10(qint64 n)
{
    return boost::multiprecision::pow(BigInt(10), static_cast<unsigned>(n));
}
} // namespace

BigInt parseUnits(const QString &text, int decimals)
{
    // Each part of the pattern is optional, so "", "." and "e5" match too; the check for digits
    // below rejects them.
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("([+-]?[0-9]*)(\\.[0-9]*)?([eE][+-]?[0-9]+)?")));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        throw FormatError((outside_text::excerpt(text) + QStringLiteral(" is not a valid format")).toStdString());

    QString whole = m.captured(1);
    const QString fraction = m.captured(2).mid(1);
    const QString exponent = m.captured(3).mid(1);

    bool negative = false;
    if (whole.startsWith(u'-') || whole.startsWith(u'+')) {
        negative = whole.startsWith(u'-');
        whole.remove(0, 1);
    }
    // The point is dropped here and made up for in the power: "1.25e3" with 2 decimals gives
    // digits 125 and power 2 + 3 - 2 = 3, so 125000 units.
    const QString digits = whole + fraction;
    if (digits.isEmpty())
        throw FormatError((u'"' + outside_text::excerpt(text) + QStringLiteral("\" has no digits")).toStdString());

    qint64 exp = 0;
    if (!exponent.isEmpty()) {
        const bool expNegative = exponent.startsWith(u'-');
        QString expDigits = exponent;
        if (expNegative || expDigits.startsWith(u'+'))
            expDigits.remove(0, 1);
        // Leading zeros go first, so that only significant digits count towards the length limit;
        // one digit stays for an exponent of zero.
        while (expDigits.size() > 1 && expDigits.startsWith(u'0'))
            expDigits.remove(0, 1);
        // Anything with more than 12 digits is out of every useful range.
        exp = expDigits.size() > 12 ? (kMaxPower * 1000) : expDigits.toLongLong();
        if (expNegative)
            exp = -exp;
    }

    // A digit text far longer than any amount is refused before it is read.
    const std::optional<BigInt> read = integer_text::read(digits);
    if (!read)
        throw FormatError((outside_text::excerpt(text) + QStringLiteral(" is out of range")).toStdString());
    const BigInt &numerator = *read;
    // Zero returns before the power is checked, so "0e999999999" is 0 and not out of range.
    if (numerator == 0)
        return 0;
    // value = numerator * 10^(decimals + exp - fraction digits)
    const qint64 power = qint64(decimals) + exp - fraction.size();
    BigInt result;
    if (power >= 0) {
        if (power > kMaxPower)
            throw FormatError((outside_text::excerpt(text) + QStringLiteral(" is out of range")).toStdString());
        result = numerator * pow10(power);
    } else if (-power > qint64(digits.size())) {
        result = 0; // |numerator| < 10^digits <= 10^-power
    } else {
        // "1.239" with 2 decimals is 1239 / 10 = 123 units.
        result = numerator / pow10(-power); // cpp_int truncates towards zero
    }
    return negative ? BigInt(-result) : result;
}

QString formatUnits(const BigInt &units, int decimals)
{
    const bool negative = units < 0;
    const BigInt magnitude = negative ? BigInt(-units) : units;
    const BigInt scale = pow10(decimals);
    const BigInt q = magnitude / scale;
    const BigInt r = magnitude % scale;
    QString out = QString::fromStdString(q.str());
    // The padding keeps the remainder's leading zeros: 1205 units with 2 decimals leave 5, written
    // "05", giving "12.05".
    if (decimals > 0)
        out += u'.' + QString::fromStdString(r.str()).rightJustified(decimals, u'0');
    // The sign is added last because the whole part may be 0: -5 units with 2 decimals must read
    // "-0.05".
    return negative ? u'-' + out : out;
}

double unitsToWholeCoinsDouble(const BigInt &units, int decimals)
{
    const BigInt scale = pow10(decimals);
    const BigInt q = units / scale;
    const BigInt r = units % scale;
    // Quotient and remainder carry the same sign, so negative amounts add up: -150 units with 2
    // decimals give -1 + -0.5 = -1.5.
    return q.convert_to<double>() + r.convert_to<double>() / scale.convert_to<double>();
}

} // namespace eth
