#pragma once
// Texts of numbers. Big lays out every decimal text, so a double's text and an
// amount's text follow one rule.
#include <QString>

// The text of a double: the shortest decimal text that reads back as the same
// double. From 1e-6 up to below 1e21 in magnitude it is plain with at least
// one fraction digit (12.0, 0.000021); outside that range a mantissa and a
// signed exponent (1e-7, 1.5e+21). Non-finite values give "NaN", "Infinity"
// and "-Infinity".
[[nodiscard]] QString doubleText(double value);

// A decimal text without the zeros that end its fraction, nor its point when
// nothing follows it ("0.000200000000000000" -> "0.0002", "2.000" -> "2",
// "5." -> "5"); a text without a point comes back as it is, trimmed.
[[nodiscard]] QString withoutTrailingZeros(const QString &decimal);

// Exact comparison of two decimal texts ("1.5" and "1.500000000000000000" are
// the same amount), used to match an own token send with the explorer's
// record of it. Texts that are not numbers compare as texts.
[[nodiscard]] bool sameDecimalValue(const QString &a, const QString &b);
