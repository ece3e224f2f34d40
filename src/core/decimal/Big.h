#pragma once
// Signed decimal number of arbitrary precision for amounts: exact digits, so
// sums and comparisons of balances never pick up binary rounding noise.
#include <QHashFunctions>
#include <QString>

#include <concepts>
#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

#include "core/common/BigInt.h"

enum class RoundingMode { roundDown, roundHalfUp, roundHalfEven, roundUp };

enum class BigErrorCode { type, divByZero, dp };

// The one error type of Big. Its text is "BigError(code:BigErrorCode.<name>)".
class BigError : public std::exception
{
public:
    explicit BigError(BigErrorCode code) : m_code(code) {}

    BigErrorCode code() const { return m_code; }
    [[nodiscard]] QString toString() const;
    const char *what() const noexcept override;

    bool operator==(const BigError &other) const { return m_code == other.m_code; }

private:
    BigErrorCode m_code;
};

// Value = s * 0.c[0]c[1]... * 10^(e+1): c[0] is the digit of 10^e. Non-zero
// values carry no leading or trailing zero digits; zero is [0] with e = 0 and
// may be negative (it still compares equal to zero and shows no sign).
//
// Construction from a text that is no number fails with BigError type; an
// exponent beyond the 64-bit range fails with std::out_of_range, as integer
// parsing does.
class Big
{
public:
    static constexpr RoundingMode rm = RoundingMode::roundHalfUp;
    static constexpr qint64 ne = -7;          // toString is exponential at e <= ne ...
    static constexpr qint64 pe = 21;          // ... or at e >= pe
    static constexpr int divPlaces = 20;      // decimal places kept by div
    static constexpr int maxPlaces = 1000000; // largest dp of toStringAsFixed

    Big(const Big &other) = default;
    Big(Big &&other) noexcept = default;
    Big &operator=(const Big &other) = default;
    Big &operator=(Big &&other) noexcept = default;

    Big(const QString &text);
    Big(const char *text); // a null pointer is the absent value: BigError type
    Big(const BigInt &value);
    Big(double value); // shortest round-trip digits; NaN and infinities: BigError type
    template <std::integral T>
    requires(!std::same_as<T, bool>) Big(T value) : Big(integerText(value)) {}
    Big(bool) = delete;

    static Big zero();

    // Reads `text` into target's sign, exponent and digits; returns target.
    static Big &parse(Big &target, const QString &text);

    // Keeps `sd` significant digits of x, in place. `more` tells that non-zero
    // digits beyond c were already dropped.
    static Big &_round(Big &x, qint64 sd, RoundingMode mode = rm, bool more = false);

    const std::vector<int> &c() const { return m_c; }
    qint64 e() const { return m_e; }
    int s() const { return m_s; }

    [[nodiscard]] int cmp(const Big &other) const;
    [[nodiscard]] int compareTo(const Big &other) const { return cmp(other); }
    [[nodiscard]] bool eq(const Big &other) const { return cmp(other) == 0; }
    [[nodiscard]] bool gt(const Big &other) const { return cmp(other) > 0; }
    [[nodiscard]] bool gte(const Big &other) const { return cmp(other) >= 0; }
    [[nodiscard]] bool lt(const Big &other) const { return cmp(other) < 0; }
    [[nodiscard]] bool lte(const Big &other) const { return cmp(other) <= 0; }

    // Compares by value; a text that is no number throws BigError type.
    bool operator==(const Big &other) const { return this == &other || eq(other); }
    // Against the absent value: false. (A template, so that a literal 0 still
    // compares as a number.)
    template <typename T>
    requires std::same_as<T, std::nullptr_t>
    bool operator==(T) const { return false; }

    [[nodiscard]] Big add(const Big &other) const;
    [[nodiscard]] Big sub(const Big &other) const;
    [[nodiscard]] Big times(const Big &other) const;
    // Rounded half-up to divPlaces decimals; a zero divisor throws BigError divByZero.
    [[nodiscard]] Big div(const Big &other) const;

    Big operator+(const Big &other) const { return add(other); }
    Big operator-(const Big &other) const { return sub(other); }
    Big operator*(const Big &other) const { return times(other); }

    // Plain notation for ne < e < pe, else mantissa and exponent (1e-7, 1e+21).
    [[nodiscard]] QString toString() const;
    // Plain notation with exactly dp decimals, rounded half-up; dp outside
    // 0..maxPlaces throws BigError dp.
    [[nodiscard]] QString toStringAsFixed(int dp) const;
    // Nearest double; beyond the double range an infinity (or a signed zero).
    [[nodiscard]] double toNumber() const;

private:
    Big() = default;

    template <std::integral T>
    static QString integerText(T value)
    {
        if constexpr (std::is_signed_v<T>)
            return QString::number(static_cast<qlonglong>(value));
        else
            return QString::number(static_cast<qulonglong>(value));
    }

    bool isZero() const { return m_c.front() == 0; }
    [[nodiscard]] Big negated() const;

    std::vector<int> m_c{0};
    qint64 m_e = 0;
    int m_s = 1;
};

size_t qHash(const Big &value, size_t seed = 0) noexcept;

template <>
struct std::hash<Big>
{
    size_t operator()(const Big &value) const noexcept { return qHash(value); }
};
