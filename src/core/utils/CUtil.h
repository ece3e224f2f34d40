#pragma once
// Value helpers that need no screen: loose number parsing, the amount display
// rule, fixed-width texts, percentages, time checks and the input patterns.
#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

#include <concepts>
#include <type_traits>

#include "core/common/BigInt.h"
#include "core/decimal/Big.h"
#include "core/models/Enums.h"

// How one amount text is shown. Plain: `text`. Compressed (three or more
// zeros open the fraction): `integerWithPoint`, then the fixed text "0", then
// `zeroCount` in a smaller style, then `digits` (0.0001 -> "0.", "0", 3, "1").
struct AmountDisplay
{
    bool compressed = false;
    QString text;
    QString integerWithPoint;
    int zeroCount = 0;
    QString digits;

    bool operator==(const AmountDisplay &) const = default;
};

class CUtil
{
public:
    // The parsers take any value: none, a text, an integer, a double, a JSON
    // value (wrapped in the QVariant) or a BigInt. A text reads as an integer
    // when it is, after trimming, an optional sign and decimal digits or "0x"
    // and hex digits; as a number when it is an integer or a decimal literal
    // (also "NaN" and "Infinity"). Values of other kinds give 0.
    //
    // parseDouble: integer texts give their nearest double, number texts
    // their value, other texts 0.
    [[nodiscard]] static double parseDouble(const QVariant &value = QVariant());
    // parseInt: integers unchanged; doubles and number texts truncated toward
    // zero; everything beyond the 64-bit range clamped to it. Values without
    // an integer value (NaN, infinities) give 0.
    [[nodiscard]] static qint64 parseInt(const QVariant &value = QVariant());
    // parseBigInt: integer texts exactly; doubles truncated toward zero. Any
    // other text, and a non-finite double, throws std::invalid_argument.
    [[nodiscard]] static BigInt parseBigInt(const QVariant &value = QVariant());

    template <typename T>
    requires std::is_arithmetic_v<T>
    [[nodiscard]] static double parseDouble(T value) { return parseDouble(QVariant::fromValue(value)); }
    template <typename T>
    requires std::is_arithmetic_v<T>
    [[nodiscard]] static qint64 parseInt(T value) { return parseInt(QVariant::fromValue(value)); }
    template <typename T>
    requires std::is_arithmetic_v<T>
    [[nodiscard]] static BigInt parseBigInt(T value) { return parseBigInt(QVariant::fromValue(value)); }
    template <std::same_as<BigInt> T>
    [[nodiscard]] static double parseDouble(const T &value)
    {
        return bigIntToDouble(value);
    }
    template <std::same_as<BigInt> T>
    [[nodiscard]] static qint64 parseInt(const T &value)
    {
        return clampToInt64(value);
    }
    template <std::same_as<BigInt> T>
    [[nodiscard]] static BigInt parseBigInt(const T &value)
    {
        return value;
    }

    // True when every character is "0" (also for the empty text).
    [[nodiscard]] static bool hashOnlyZero(const QString &text);

    // The one display rule for amount texts; the text is split at "." and
    // not otherwise checked.
    [[nodiscard]] static AmountDisplay amountDisplay(const QString &amount);

    // "7" -> "7.00"; otherwise at most four fraction characters, truncated.
    [[nodiscard]] static QString getFixedValue(const QString &text);

    // amount / 100 * percent, in Big arithmetic.
    [[nodiscard]] static Big calculatePer(const Big &amount, const Big &percent);

    // True when the current local time is later than `time`.
    [[nodiscard]] static bool isPassed(const QDateTime &time);

    // The input pattern, character for character.
    static QString regXPattern(RegXType type);
    static QRegularExpression getRegX(RegXType type);

private:
    static double bigIntToDouble(const BigInt &value);
    static qint64 clampToInt64(const BigInt &value);
};

struct ToFixedAuto
{
    // 18 decimals, then the fraction cut after its first three significant
    // digits (12.3456 -> 12.345, 0.000123456 -> 0.000123); fewer than four
    // significant fraction digits keep the full 18-decimal text.
    [[nodiscard]] static QString toFixedAuto(const Big &value);
};
