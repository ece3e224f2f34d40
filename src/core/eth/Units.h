#pragma once
// Exact conversions between decimal amount texts and integer chain units.
#include <QString>

#include "core/common/BigInt.h"

namespace eth {

// The exact value of a decimal text ("1.5", "-.5", "2e-3", "5.") times
// 10^decimals, truncated towards zero (digits past `decimals` are dropped,
// never rounded). Throws FormatError: "<text> is not a valid format" when the
// text is not such a number, "<text> has no digits" for "", ".", "+" and the
// like, and "<text> is out of range" for more than a few thousand digits or an
// exponent that would need them. A long text is quoted by its first
// characters and its length (outside_text::excerpt).
BigInt parseUnits(const QString &text, int decimals);
inline BigInt parseEther(const QString &text)
{
    return parseUnits(text, 18);
}

// Decimal text of units with exactly `decimals` fraction digits (no point for
// 0): the integer quotient, then the remainder zero-padded. Never a double.
QString formatUnits(const BigInt &units, int decimals);

// Whole coins as a double: q + r / 10^decimals, with q and r the integer
// quotient and remainder (for fees, which are shown as numbers).
double unitsToWholeCoinsDouble(const BigInt &units, int decimals = 18);

} // namespace eth
