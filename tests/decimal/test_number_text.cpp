/*
 * Checks three helpers that work on numbers as text, each through its own table of inputs and
 * expected outputs. A double is written in the shortest form that reads back as the same double,
 * two amounts are compared by value whatever their spelling, and zeros that carry no value are
 * dropped from the end of a fraction. The tables share no state, so a row can be added or moved
 * freely.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/decimal/NumberText.h"

TEST(NumberText, ShortestRoundTripInPlainOrExponentialForm)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The rows around 1e-6 / 1e-7 and 1e20 / 1e21 pin where the plain form turns exponential;
    // whole numbers in plain form keep ".0".
    const std::vector<std::pair<double, const char *>> cases = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {12.0, "12.0"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {123.456, "123.456"},
        {0.000021, "0.000021"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {-1.5e-7, "-1.5e-7"},
        {1e20, "100000000000000000000.0"},
        {123456789012345680000.0, "123456789012345680000.0"},
        {1e21, "1e+21"},
        {1.5e21, "1.5e+21"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::nan(""), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
    };
    for (const auto &[value, text] : cases) {
        EXPECT_EQ(doubleText(value), text) << text;
        // NaN equals nothing, itself included, so the way back is checked for finite values only.
        // Since -0.0 == 0.0, the sign of zero is held by the text check alone.
        if (std::isfinite(value))
            EXPECT_EQ(doubleText(value).toDouble(), value) << text;
    }
}

TEST(NumberText, ComparesAmountsExactly)
{
    // The row 1.500000000000000001 against 1.5 rules out comparing through double, where both
    // would become the same value.
    const struct
    {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"1.5", "1.500000000000000000", true},
        {"1.5", "1.5", true},
        {"01.50", "1.5", true},
        {".5", "0.5", true},
        {"2", "2.000", true},
        {"2.", "2", true},
        {"0", "0.000000000000000000", true},
        {"-0", "0", true},
        {"1e-7", "0.0000001", true},
        {"1.5", "1.05", false},
        {"1.5", "15", false},
        {"1.500000000000000001", "1.5", false},
        {"-1.5", "1.5", false},
        {"", "0", false},
        {"abc", "abc", true}, // no number: text comparison
        {"abc", "ABC", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sameDecimalValue(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(NumberText, WithoutTrailingZeros)
{
    // Zeros go only after a decimal point: 1200 stays whole, while 2.000 loses its point as well.
    const struct
    {
        const char *text, *trimmed;
    } cases[] = {
        {"0.000200000000000000", "0.0002"},
        {"1.2345", "1.2345"},
        {"2.000", "2"},
        {"5.", "5"},
        {"1200", "1200"},
        {" 0.50 ", "0.5"},
        {"0.0", "0"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withoutTrailingZeros(c.text), c.trimmed) << c.text;
}
