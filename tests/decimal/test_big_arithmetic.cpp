/*
 * Checks addition, subtraction, multiplication and division of Big values, the sign of zero
 * results and the errors raised. Table rows go through apply, which picks the operation from a
 * character, and the result is compared as text and then by its fields. Sums, differences and
 * products are expected to be exact, whereas quotients are rounded to 20 decimal places. The last
 * two tests cover operands that must not change, other types converted on the way in, and divisors
 * or texts that must be refused.
 */
#include <gtest/gtest.h>

#include "Printing.h"
#include "core/decimal/Big.h"

namespace {

struct Case
{
    const char *x;
    char op;
    const char *y;
    const char *expected; // toString of the result
};

// Any character other than plus, minus and star divides, so a mistyped operator in a table would
// run as a division.
Big apply(const Big &x, char op, const Big &y)
{
    switch (op) {
    case '+':
        return x + y;
    case '-':
        return x - y;
    case '*':
        return x * y;
    default:
        return x.div(y);
    }
}

} // namespace

TEST(BigArithmetic, ResultsAreExactAndNormalised)
{
    // Quotients stop at 20 places after the point, with ties going up, whatever their size. So
    // 1e-6 / 3 keeps only 14 digits, 5e-21 / 1 becomes 1e-20 and 4e-21 / 1 becomes 0. Dividing by
    // 1 rounds as well: the long run of nines ending in 5 carries up to 100.
    const std::vector<Case> cases = {
        {"0.1", '+', "0.2", "0.3"},
        {"999", '+', "1", "1000"},
        {"9.99", '+', "0.01", "10"},
        {"12.5", '+', "0.005", "12.505"},
        {"-5", '+', "3", "-2"},
        {"5", '+', "-3", "2"},
        {"-0", '+', "5", "5"},
        {"-1.5", '+', "-2.25", "-3.75"},
        {"1", '-', "0.9", "0.1"},
        {"1000", '-', "1", "999"},
        {"0", '-', "5", "-5"},
        {"1", '-', "2", "-1"},
        {"-1", '-', "-2", "1"},
        {"-3", '-', "2", "-5"},
        {"0.001", '-', "1", "-0.999"},
        {"100", '-', "0.01", "99.99"},
        {"1.2345", '-', "1.2344", "0.0001"},
        {"0.1", '*', "3", "0.3"},
        {"-7", '*', "6", "-42"},
        {"12.5", '*', "0.04", "0.5"},
        {"99", '*', "99", "9801"},
        {"-1.5", '*', "-2", "3"},
        {"1e20", '*', "1e20", "1e+40"},
        {"123456789", '*', "987654321", "121932631112635269"},
        {"1", '/', "3", "0.33333333333333333333"},
        {"2", '/', "3", "0.66666666666666666667"},
        {"1", '/', "8", "0.125"},
        {"10", '/', "4", "2.5"},
        {"100", '/', "1", "100"},
        {"22", '/', "7", "3.14285714285714285714"},
        {"2", '/', "7", "0.28571428571428571429"},
        {"1", '/', "0.3", "3.33333333333333333333"},
        {"123456789", '/', "0.001", "123456789000"},
        {"0.000001", '/', "3", "3.3333333333333e-7"},
        {"6e-21", '/', "1", "1e-20"},
        {"5e-21", '/', "1", "1e-20"},
        {"4e-21", '/', "1", "0"},
        {"2e-20", '/', "3", "1e-20"},
        {"1e-20", '/', "3", "0"},
        {"1", '/', "3e21", "0"},
        {"99.999999999999999999995", '/', "1", "100"},
        {"-7", '/', "2", "-3.5"},
        {"7", '/', "-2", "-3.5"},
        {"-1", '/', "-3", "0.33333333333333333333"},
        {"1e30", '/', "1e-10", "1e+40"},
    };
    for (const auto &tc : cases) {
        const Big result = apply(Big(tc.x), tc.op, Big(tc.y));
        const std::string label = std::string(tc.x) + " " + tc.op + " " + tc.y;
        EXPECT_EQ(result.toString(), tc.expected) << label;
        const auto &c = result.c();
        // Zero is the single digit 0. Anything longer must neither start nor end with a zero,
        // which subtractions such as 1.2345 - 1.2344 and carries such as 999 + 1 would leave
        // behind without clean-up.
        EXPECT_TRUE(c.size() == 1 || (c.front() != 0 && c.back() != 0)) << label << ": not normalised";
        if (c.front() == 0)
            EXPECT_EQ(result.e(), 0) << label;
    }

    const Big thousand = Big("999") + 1;
    EXPECT_EQ(thousand.c(), std::vector<int>{1});
    EXPECT_EQ(thousand.e(), 3);
    EXPECT_EQ((Big("1e30") + 1).toStringAsFixed(0), "1" + QString(29, u'0') + "1");
    // The operands lie 60 powers of ten apart, so the exact sum needs 61 digits, far more than the
    // 20 places that limit a quotient.
    EXPECT_EQ((Big("1e-30") + Big("1e30")).toStringAsFixed(30), "1" + QString(30, u'0') + "." + QString(29, u'0') + "1");
}

TEST(BigArithmetic, SignsOfZeroResults)
{
    struct ZeroCase
    {
        const char *x;
        char op;
        const char *y;
        int sign;
    };
    // Equal values cancel to a positive zero, even -5 minus -5. Adding two negative zeros, or
    // taking 0 from -0, stays negative. Products and quotients are negative when the operand signs
    // differ, including -1e-30 / 1, which only becomes zero by rounding.
    const std::vector<ZeroCase> cases = {
        {"5", '-', "5", 1},   {"-5", '-', "-5", 1}, {"1.5", '+', "-1.5", 1},  {"-0", '+', "-0", -1},
        {"0", '+', "-0", 1},  {"-0", '-', "0", -1}, {"0", '*', "-5", -1},     {"-0", '*', "-5", 1},
        {"-0", '/', "5", -1}, {"0", '/', "-5", -1}, {"-1e-30", '/', "1", -1},
    };
    for (const auto &tc : cases) {
        const Big result = apply(Big(tc.x), tc.op, Big(tc.y));
        const std::string label = std::string(tc.x) + " " + tc.op + " " + tc.y;
        EXPECT_EQ(result.c(), std::vector<int>{0}) << label;
        EXPECT_EQ(result.e(), 0) << label;
        EXPECT_EQ(result.s(), tc.sign) << label;
        // The text hides the sign, so the field check before it is the one that tells the two
        // zeros apart.
        EXPECT_EQ(result.toString(), "0") << label;
    }
}

TEST(BigArithmetic, OperandsStayUnchangedAndOtherKindsConvert)
{
    const Big a("1.5");
    const Big b("-2");
    (void)(a + b);
    (void)(a - b);
    (void)(a * b);
    (void)a.div(b);
    // The results above are thrown away on purpose; only the operands matter, since an operation
    // that aligned or negated digits in place would show here.
    EXPECT_EQ(a.toString(), "1.5");
    EXPECT_EQ(b.toString(), "-2");

    EXPECT_EQ(a.add(2).toString(), "3.5");
    EXPECT_EQ(a.sub("0.25").toString(), "1.25");
    // The double is taken as its shortest text, "0.1", so the product is exactly 0.15 and not a
    // long binary expansion.
    EXPECT_EQ(a.times(0.1).toString(), "0.15");
    EXPECT_EQ(a.div(BigInt(3)).toString(), "0.5");
}

TEST(BigArithmetic, Failures)
{
    // The divisor is judged by value, so its sign and its written zeros make no difference.
    for (const char *divisor : {"0", "-0", "0.000"})
        EXPECT_EQ(errorCodeOf([&] { (void)Big("1").div(divisor); }), BigErrorCode::divByZero) << divisor;
    // Zero divided by zero reports the same code and is not treated as an unreadable number.
    EXPECT_EQ(errorCodeOf([] { (void)Big("0").div(0); }), BigErrorCode::divByZero);
    EXPECT_EQ(BigError(BigErrorCode::divByZero).toString(), "BigError(code:BigErrorCode.divByZero)");

    // The other operand is converted first, so a bad text raises the constructor's type error from
    // each of the four methods.
    EXPECT_EQ(errorCodeOf([] { (void)Big("1").add("abc"); }), BigErrorCode::type);
    EXPECT_EQ(errorCodeOf([] { (void)Big("1").sub(""); }), BigErrorCode::type);
    EXPECT_EQ(errorCodeOf([] { (void)Big("1").times("1,5"); }), BigErrorCode::type);
    EXPECT_EQ(errorCodeOf([] { (void)Big("1").div("x"); }), BigErrorCode::type);
}
