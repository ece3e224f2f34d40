/*
 * Checks how Big reads texts and numbers, compares, hashes, prints, converts to double and rounds
 * in place, and how BigError describes itself. Most tests are tables run through one loop, with
 * the input streamed into the message so that a failing row can be found. The fields c, e and s
 * are compared directly where printing would hide a difference, such as the sign of zero. Wrong
 * input is checked by its error code through errorCodeOf, except for exponents outside 64 bits,
 * which surface as std::out_of_range.
 */
#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "Printing.h"
#include "core/decimal/Big.h"

namespace {

// The value of a row is s times the digits c, with a point after the first one, times ten to the
// power e. For "123.45" that is 1.2345 times 10^2, so c is {1, 2, 3, 4, 5} and e is 2.
struct Parsed
{
    const char *text;
    std::vector<int> c;
    // Counts from the first nonzero digit, not from the point as written: "0.00012" gives -4. Zero
    // has no such digit and keeps 0, even when the text says "0e99".
    qint64 e;
    int s;
};

// The checks are EXPECT rather than ASSERT, so one bad row reports all three fields and the loop
// goes on to the next row.
void expectFields(const Big &value, const std::vector<int> &c, qint64 e, int s, const std::string &label)
{
    EXPECT_EQ(value.c(), c) << label;
    EXPECT_EQ(value.e(), e) << label;
    EXPECT_EQ(value.s(), s) << label;
}

} // namespace

// Zeros at either end leave the digits and only move the exponent: "-5000" becomes {5} with e 3,
// and "012.340" becomes {1, 2, 3, 4} with e 1. Inner zeros stay, as in "100.001". The sign of
// "-0.000" is kept, and a long run of zeros in an exponent does not matter, because its value
// counts and not its length.
TEST(BigParse, AcceptedTextsGiveNormalisedFields)
{
    const std::vector<Parsed> cases = {
        {"5", {5}, 0, 1},
        {"-5", {5}, 0, -1},
        {"5.", {5}, 0, 1},
        {".5", {5}, -1, 1},
        {"1.", {1}, 0, 1},
        {".1", {1}, -1, 1},
        {"5.25e-3", {5, 2, 5}, -3, 1},
        {"-.5E+2", {5}, 1, -1},
        {"1E-2", {1}, -2, 1},
        {"123.45", {1, 2, 3, 4, 5}, 2, 1},
        {"0.00012", {1, 2}, -4, 1},
        {"-5000", {5}, 3, -1},
        {"012.340", {1, 2, 3, 4}, 1, 1},
        {".5e3", {5}, 2, 1},
        {"0", {0}, 0, 1},
        {"-0.000", {0}, 0, -1},
        {"0e99", {0}, 0, 1},
        {"1e0000000000000000000000005", {1}, 5, 1},
        {"100.001", {1, 0, 0, 0, 0, 1}, 2, 1},
    };
    for (const auto &tc : cases)
        expectFields(Big(tc.text), tc.c, tc.e, tc.s, tc.text);
}

TEST(BigParse, RejectedTextsThrowTypeError)
{
    // Nothing is trimmed or skipped: spaces, a line break, a thousands comma and a leading plus
    // are all refused, though a plus inside the exponent is allowed. A mantissa needs at least one
    // digit, so "." and "-.e1" fail while "5." and ".5" are read. Non-ASCII characters do not
    // count as digits.
    const QStringList cases = {
        "",      ".",    "-",    "+5",  " 5",       "5 ",  "5\n",   "1,000", "1e",
        "1e+",   "e5",   "0x10", "NaN", "Infinity", "--5", "1.2.3", "-.e1",  QString::fromUtf8("\xEF\xBC\x91"),
        "1e2.5", "1 e2",
    };
    // The braces matter: "Big(text);" would declare a new variable named text instead of
    // converting the existing one.
    for (const QString &text : cases)
        EXPECT_EQ(errorCodeOf([&] { Big{text}; }), BigErrorCode::type) << text.toStdString();
}

TEST(BigParse, ExponentBeyond64BitsFailsAsIntegerParsing)
{
    // Only the first exponent is too large as written. In the other two the exponent fits, but
    // moving the point to the first digit pushes it over the edge: "12e..." adds one to the
    // maximum and "0.1e-..." takes one from the minimum.
    for (const char *text : {"1e9223372036854775808", "12e9223372036854775807", "0.1e-9223372036854775808"}) {
        EXPECT_THROW(Big{text}, std::out_of_range) << text;
    }
    // The largest exponent itself is accepted, because a single leading digit needs no shift.
    EXPECT_EQ(Big("1e9223372036854775807").e(), std::numeric_limits<qint64>::max());
}

TEST(BigConstruct, NumbersBecomeTheirTextForms)
{
    expectFields(Big(0), {0}, 0, 1, "0");
    expectFields(Big(-42), {4, 2}, 1, -1, "-42");
    // Twenty digits give e 19. The value lies above the signed range, so a conversion through
    // qint64 would turn it into -1.
    expectFields(Big(std::numeric_limits<quint64>::max()), {1, 8, 4, 4, 6, 7, 4, 4, 0, 7, 3, 7, 0, 9, 5, 5, 1, 6, 1, 5}, 19,
                 1, "uint64 max");
    // This minimum has no positive counterpart in qint64, so taking its absolute value before
    // reading the digits would overflow.
    EXPECT_EQ(Big(std::numeric_limits<qint64>::min()).toString(), "-9223372036854775808");
    // Printed with toStringAsFixed, because toString would switch to the exponential form at this
    // size.
    EXPECT_EQ(Big(BigInt("1000000000000000000000000000001")).toStringAsFixed(0), "1000000000000000000000000000001");

    // Doubles take the shortest text that reads back to the same double.
    EXPECT_EQ(Big(0.1).toString(), "0.1");
    EXPECT_EQ(Big(1.0 / 3).toString(), "0.3333333333333333");
    expectFields(Big(5.0), {5}, 0, 1, "5.0");
    expectFields(Big(1e21), {1}, 21, 1, "1e21");
    EXPECT_EQ(Big(1e-7).toString(), "1e-7");
    // The sign has to be checked in the field, since toString prints a negative zero as plain "0".
    expectFields(Big(-0.0), {0}, 0, -1, "-0.0");

    EXPECT_EQ(Big::zero().s(), 1);
    EXPECT_TRUE(Big::zero().eq(0));
}

TEST(BigConstruct, NonNumbersThrowTypeError)
{
    // These doubles have no digits to store, so they get the same code as unreadable text.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(errorCodeOf([&] { Big{bad}; }), BigErrorCode::type) << bad;
    // The cast selects the text pointer type. A null pointer has to be caught before any character
    // is read from it, and it also ends in the type code.
    EXPECT_EQ(errorCodeOf([] { Big{static_cast<const char *>(nullptr)}; }), BigErrorCode::type);
}

TEST(BigCompare, CmpAndTheDerivedComparisons)
{
    struct Case
    {
        const char *x;
        const char *y;
        // Exactly -1, 0 or 1, because cmp and compareTo are compared with it for equality and not
        // just by sign.
        int expected;
    };
    // Magnitude order turns round below zero, so -2 is greater than -10 and -0.001 greater than
    // -0.01. The two zeros are equal in both directions. When one number's digits begin the
    // other's, the longer one has the larger magnitude, as in 1.23 against 1.234.
    const std::vector<Case> cases = {
        {"1.50", "1.5", 0},     {"1.5", "1.05", 1},     {"-2", "-10", 1},
        {"0", "-0", 0},         {"-0", "0", 0},         {"0", "5", -1},
        {"0", "-5", 1},         {"5", "0", 1},          {"-5", "-0", -1},
        {"-1", "1", -1},        {"1", "-1", 1},         {"100", "99", 1},
        {"0.001", "0.01", -1},  {"-0.001", "-0.01", 1}, {"1.23", "1.234", -1},
        {"-1.23", "-1.234", 1}, {"12", "12", 0},        {"1e21", "999999999999999999999", 1},
    };
    for (const auto &tc : cases) {
        const Big x(tc.x);
        const Big y(tc.y);
        const std::string label = std::string(tc.x) + " vs " + tc.y;
        EXPECT_EQ(x.cmp(y), tc.expected) << label;
        EXPECT_EQ(x.compareTo(y), tc.expected) << label;
        // The five derived comparisons are checked against the sign of the same expected number,
        // so none of them can drift from cmp.
        EXPECT_EQ(x.eq(y), tc.expected == 0) << label;
        EXPECT_EQ(x.gt(y), tc.expected > 0) << label;
        EXPECT_EQ(x.gte(y), tc.expected >= 0) << label;
        EXPECT_EQ(x.lt(y), tc.expected < 0) << label;
        EXPECT_EQ(x.lte(y), tc.expected <= 0) << label;
    }
    // Other values are converted as the constructor does.
    EXPECT_EQ(Big("2.5").cmp(2.5), 0);
    EXPECT_EQ(Big("2.5").cmp(3), -1);
    EXPECT_EQ(Big("2.5").cmp("2.4"), 1);
}

TEST(BigCompare, EqualityOperatorAndHash)
{
    const Big one("1");
    EXPECT_TRUE(one == one);
    EXPECT_TRUE(Big("1.0") == one);
    EXPECT_TRUE(one == 1);
    EXPECT_TRUE(Big("0.1") == 0.1);
    EXPECT_TRUE(Big("-0") == 0);
    EXPECT_TRUE(one != 2);
    // A null pointer is simply unequal, while a text that is no number throws, as the next check
    // shows.
    EXPECT_FALSE(one == nullptr);
    EXPECT_EQ(errorCodeOf([&] { (void)(one == "abc"); }), BigErrorCode::type);

    // Values that compare equal must hash alike or the hash containers would hold duplicates. As 0
    // equals -0, the hash has to leave out the sign of zero.
    EXPECT_EQ(qHash(Big("1.50")), qHash(Big("1.5")));
    EXPECT_EQ(qHash(Big("0")), qHash(Big("-0")));
    EXPECT_EQ(qHash(Big("0")), qHash(Big("0.000")));
    const QSet<Big> set{Big("1"), Big("1.0"), Big("-0"), Big("0"), Big("-1")};
    // The five entries collapse to 1, 0 and -1.
    EXPECT_EQ(set.size(), 3);
    // This container uses std::hash instead of qHash, so it checks the second hash on its own.
    const std::unordered_set<Big> stdSet{Big("2"), Big("2.00"), Big(0.0), Big(-0.0)};
    EXPECT_EQ(stdSet.size(), 2u);
}

TEST(BigText, ToStringSwitchesToExponentialAtTheThresholds)
{
    // The plain form covers exponents from -6 to 20: "0.000001" and 1e20 are written out, while
    // 1e-7 and 1e21 are not. A positive exponent gets a plus sign, and the sign of zero is
    // dropped.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"0.000001", "0.000001"},
        {"0.0000001", "1e-7"},
        {"-0.0000001", "-1e-7"},
        {"1.5e-7", "1.5e-7"},
        {"1e20", "100000000000000000000"},
        {"1e21", "1e+21"},
        {"1.5e21", "1.5e+21"},
        {"-0", "0"},
        {"-123.45", "-123.45"},
        {"12.34e5", "1234000"},
        {"0.5", "0.5"},
        {"7", "7"},
        {"1e-9223372036854775807", "1e-9223372036854775807"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(Big(in).toString(), out) << in;
}

TEST(BigText, ToStringAsFixedRoundsHalfUpAndNeverGoesExponential)
{
    struct Case
    {
        const char *value;
        int dp;
        QString expected;
    };
    // Ties move away from zero, so -2.5 becomes -3. Rounding is done once, on the full value: 0.45
    // gives 0 and not 1 by way of 0.5. A nonzero value that rounds to zero keeps its minus, as in
    // "-0.00", but a true negative zero prints without one.
    const std::vector<Case> cases = {
        {"1", 2, "1.00"},
        {"123.456", 1, "123.5"},
        {"123.456", 0, "123"},
        {"0.005", 2, "0.01"},
        {"0.004", 2, "0.00"},
        {"-0.001", 2, "-0.00"},
        {"2.5", 0, "3"},
        {"-2.5", 0, "-3"},
        {"0.5", 0, "1"},
        {"0.45", 0, "0"},
        {"9.999", 2, "10.00"},
        {"99.95", 1, "100.0"},
        {"0", 2, "0.00"},
        {"-0", 2, "0.00"},
        {"1e-30", 2, "0.00"},
        {"1.5e-7", 8, "0.00000015"},
        {"1e21", 0, "1" + QString(21, u'0')},
        {"1e25", 2, "1" + QString(25, u'0') + ".00"},
        {"0.1", 18, "0.1" + QString(17, u'0')},
        {"-1234.5678", 3, "-1234.568"},
    };
    for (const auto &tc : cases)
        EXPECT_EQ(Big(tc.value).toStringAsFixed(tc.dp), tc.expected) << tc.value << " dp " << tc.dp;

    // The two extra characters are the leading "1" and the point.
    EXPECT_EQ(Big("1").toStringAsFixed(Big::maxPlaces).size(), Big::maxPlaces + 2);
    for (int dp : {-1, Big::maxPlaces + 1})
        EXPECT_EQ(errorCodeOf([&] { (void)Big("1").toStringAsFixed(dp); }), BigErrorCode::dp) << dp;
}

TEST(BigText, ToNumberGivesTheNearestDouble)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Values too large become infinity, and those too small become zero. Digits beyond what a
    // double can hold must still round to the nearest one, so the last row equals 0.3 exactly.
    const std::vector<std::pair<const char *, double>> cases = {
        {"0.1", 0.1},
        {"123.456", 123.456},
        {"-2.5", -2.5},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"4.9e-324", std::numeric_limits<double>::denorm_min()},
        {"1e309", inf},
        {"-1e400", -inf},
        {"1e-330", 0.0},
        {"1e-400", 0.0},
        {"0.30000000000000000000000000001", 0.3},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(Big(text).toNumber(), expected) << text;
    // Comparing doubles treats 0.0 and -0.0 as equal, so the sign is read with signbit. It also
    // survives when a tiny negative value underflows.
    EXPECT_TRUE(std::signbit(Big("-0").toNumber()));
    EXPECT_FALSE(std::signbit(Big("0").toNumber()));
    EXPECT_TRUE(std::signbit(Big("-1e-400").toNumber()));
}

TEST(BigRound, ModesAtAndBeforeTheFirstDigit)
{
    using M = RoundingMode;
    struct Case
    {
        const char *value;
        // Number of leading digits to keep. The result is a multiple of 10^(e + 1 - sd): for
        // "1.25" and 2 that is 0.1, for "5" and 0 it is 10, and for "0.001" and -1 it is 0.1.
        qint64 sd;
        M mode;
        // Says that nonzero digits were already cut off behind the value. It breaks a tie: 1.25
        // rounds half-even to 1.2, but to 1.3 when more is true.
        bool more;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"1.25", 2, M::roundHalfEven, false, "1.2"},
        {"1.35", 2, M::roundHalfEven, false, "1.4"},
        {"1.251", 2, M::roundHalfEven, false, "1.3"},
        {"1.25", 2, M::roundHalfEven, true, "1.3"},
        {"1.25", 2, M::roundHalfUp, false, "1.3"},
        {"1.29", 2, M::roundDown, false, "1.2"},
        {"1.21", 2, M::roundUp, false, "1.3"},
        {"-1.25", 2, M::roundHalfUp, false, "-1.3"},
        {"9.99", 2, M::roundHalfUp, false, "10"},
        {"1.204", 3, M::roundHalfUp, false, "1.2"},
        {"7", 5, M::roundUp, false, "7"},
        {"5", 0, M::roundHalfUp, false, "10"},
        {"4", 0, M::roundHalfUp, false, "0"},
        {"5", 0, M::roundHalfEven, false, "0"},
        {"5", 0, M::roundHalfEven, true, "10"},
        {"51", 0, M::roundHalfEven, false, "100"},
        {"0.001", -1, M::roundUp, false, "0.1"},
        {"0.001", -1, M::roundHalfUp, false, "0"},
        {"0.009", 0, M::roundDown, false, "0"},
    };
    for (const auto &tc : cases) {
        Big x(tc.value);
        Big::_round(x, tc.sd, tc.mode, tc.more);
        EXPECT_EQ(x, Big(tc.expected)) << tc.value << " sd " << tc.sd;
        // Needed as a separate check because equality goes by value. Cutting 1.204 to three digits
        // leaves 1.20, whose last zero has to be removed.
        EXPECT_TRUE(x.c().size() == 1 || x.c().back() != 0) << tc.value << ": trailing zero left";
    }
    // The carry runs through every kept digit, leaving a single 1 and raising the exponent from 0
    // to 1.
    Big carried("9.99");
    Big::_round(carried, 2);
    EXPECT_EQ(carried.c(), std::vector<int>{1});
    EXPECT_EQ(carried.e(), 1);
    // The sign stays negative although the digits become zero, which the value comparison in the
    // loop could not show.
    Big negativeToZero("-0.4");
    Big::_round(negativeToZero, 0);
    EXPECT_EQ(negativeToZero.s(), -1);
    EXPECT_EQ(negativeToZero.c(), std::vector<int>{0});
}

TEST(BigError, TextsAndEquality)
{
    const std::vector<std::pair<BigErrorCode, QString>> cases = {
        {BigErrorCode::type, "BigError(code:BigErrorCode.type)"},
        {BigErrorCode::divByZero, "BigError(code:BigErrorCode.divByZero)"},
        {BigErrorCode::dp, "BigError(code:BigErrorCode.dp)"},
    };
    for (const auto &[code, text] : cases) {
        const BigError error(code);
        EXPECT_EQ(error.toString(), text);
        // Read through the base class, as a handler for std::exception would, so what() must give
        // the same text as toString.
        EXPECT_EQ(QString::fromLatin1(static_cast<const std::exception &>(error).what()), text);
        EXPECT_EQ(error, BigError(code));
    }
    EXPECT_NE(BigError(BigErrorCode::type), BigError(BigErrorCode::dp));
}
