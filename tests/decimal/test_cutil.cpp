/*
 * Checks the CUtil helpers that shorten amounts for display, read loosely typed values as numbers,
 * work out percentages and supply patterns. Display helpers work on the text itself, so odd input
 * is cut and padded and not refused. The parsers take a QVariant and differ on bad input:
 * parseDouble and parseInt answer 0, whereas parseBigInt throws. All three share one limit on the
 * number of digits they read, and the tests probe both sides of it.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "Printing.h"
#include "core/decimal/IntegerText.h"
#include "core/utils/CUtil.h"

namespace {

// The other fields keep their defaults, so the test also notices when an uncompressed amount has
// compressed parts filled in.
AmountDisplay plain(const QString &text)
{
    AmountDisplay d;
    d.text = text;
    return d;
}

// Leaves text at its default, since a compressed amount is described by its three parts: "0.", 3
// and "1234" stand for 0.0001234.
AmountDisplay compressed(const QString &integerWithPoint, int zeroCount, const QString &digits)
{
    AmountDisplay d;
    d.compressed = true;
    d.integerWithPoint = integerWithPoint;
    d.zeroCount = zeroCount;
    d.digits = digits;
    return d;
}

// Goes through the parser so that the number is stored as it would be in received JSON. The
// brackets are there because fromJson expects an array or object around a value.
QJsonValue jsonNumber(const char *literal)
{
    return QJsonDocument::fromJson(QByteArray("[") + literal + "]").array().at(0);
}

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

} // namespace

TEST(CUtilAmountDisplay, FollowsTheDisplayRule)
{
    // A missing or all-zero fraction becomes ".00"; otherwise it is cut, not rounded, to four
    // digits. Three or more zeros before the first nonzero digit switch to the compressed form:
    // 0.001 has two and stays plain, 0.0001 has three. There the four digits count from the first
    // nonzero one, and trailing zeros stay, as in "5.0001000".
    const std::vector<std::pair<QString, AmountDisplay>> cases = {
        {"0", plain("0.00")},
        {"12", plain("12.00")},
        {"12.000", plain("12.00")},
        {"1.", plain("1.00")},
        {"12.5", plain("12.5")},
        {"0.12345678", plain("0.1234")},
        {"0.0012345", plain("0.0012")},
        {"0.001", plain("0.001")},
        {"0.0001", compressed("0.", 3, "1")},
        {"0.000123456789", compressed("0.", 3, "1234")},
        {"0.000000000000000001", compressed("0.", 17, "1")},
        {"-0.5", plain("-0.5")},
        {"-0.00005", compressed("-0.", 4, "5")},
        {"", plain(".00")},
        {"1.2.3", plain("1.2")},
        {"1e-7", plain("1e-7.00")},
        {"5.0001000", compressed("5.", 3, "1000")},
    };
    for (const auto &[amount, expected] : cases) {
        const AmountDisplay shown = CUtil::amountDisplay(amount);
        EXPECT_EQ(shown.compressed, expected.compressed) << amount.toStdString();
        EXPECT_EQ(shown.text, expected.text) << amount.toStdString();
        EXPECT_EQ(shown.integerWithPoint, expected.integerWithPoint) << amount.toStdString();
        EXPECT_EQ(shown.zeroCount, expected.zeroCount) << amount.toStdString();
        EXPECT_EQ(shown.digits, expected.digits) << amount.toStdString();
    }
}

TEST(CUtilTexts, FixedValueHashOnlyZeroAndToFixedAuto)
{
    // The same cut to four decimals, but without the compressed form, so 0.0000001 shows only
    // zeros.
    const std::vector<std::pair<QString, QString>> fixed = {
        {"7", "7.00"},           {"1.5", "1.5"},   {"1.2345", "1.2345"}, {"1.23456", "1.2345"},
        {"0.0000001", "0.0000"}, {"1.2.3", "1.2"}, {"", ".00"},
    };
    for (const auto &[in, out] : fixed)
        EXPECT_EQ(CUtil::getFixedValue(in), out) << in.toStdString();

    // The empty text counts as all zeros, since it holds no other character. "0.0" does not,
    // because of its point.
    const std::vector<std::pair<QString, bool>> zeros = {
        {"", true}, {"0", true}, {"000", true}, {"010", false}, {"a", false}, {"0.0", false},
    };
    for (const auto &[in, out] : zeros)
        EXPECT_EQ(CUtil::hashOnlyZero(in), out) << in.toStdString();

    // The value is first written with 18 places, rounding half up, and then cut after the third
    // digit that follows the leading zeros of the fraction. So 12.3456 gives 12.345, 1.5 is padded
    // to 1.500, and 5e-19 rounds up to 1e-18. With no nonzero decimal, as for 5, all 18 zeros
    // remain.
    const std::vector<std::pair<const char *, QString>> auto18 = {
        {"0.000123456", "0.000123"},
        {"12.3456", "12.345"},
        {"1.5", "1.500"},
        {"-1.5", "-1.500"},
        {"5", "5." + QString(18, u'0')},
        {"0.000000000000000012", "0.000000000000000012"},
        {"0.000000000000000123", "0.000000000000000123"},
        {"0.000000000000001234", "0.00000000000000123"},
        {"0.0000000000000012345", "0.00000000000000123"},
        {"0.0000000000000000005", "0.000000000000000001"},
    };
    for (const auto &[in, out] : auto18)
        EXPECT_EQ(ToFixedAuto::toFixedAuto(Big(in)), out) << in;
}

TEST(CUtilParse, ParseDouble)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Spaces around a text are ignored and hex may carry a sign. Null, true and text that is no
    // number, including "1,000", give 0. An exponent too large for a double gives infinity.
    const std::vector<std::pair<QVariant, double>> cases = {
        {QVariant(), 0.0},
        {QVariant(" 2.5 "), 2.5},
        {QVariant("0x10"), 16.0},
        {QVariant("-0x10"), -16.0},
        {QVariant("+5"), 5.0},
        {QVariant("12"), 12.0},
        {QVariant("1e3"), 1000.0},
        {QVariant(".5"), 0.5},
        {QVariant("123456789012345678901234567890"), 1.2345678901234568e29},
        {QVariant("Infinity"), inf},
        {QVariant("-Infinity"), -inf},
        {QVariant("1e400"), inf},
        {QVariant("abc"), 0.0},
        {QVariant("1,000"), 0.0},
        {QVariant(""), 0.0},
        {QVariant(7), 7.0},
        {QVariant(2.5), 2.5},
        {QVariant(true), 0.0},
        {QVariant(QJsonValue(3.5)), 3.5},
        {QVariant(QJsonValue("4")), 4.0},
        {QVariant(QJsonValue()), 0.0},
        {QVariant(jsonNumber("123")), 123.0},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(CUtil::parseDouble(in), out) << in.toString().toStdString();
    // NaN equals nothing, itself included, so this case cannot be a row of the table.
    EXPECT_TRUE(std::isnan(CUtil::parseDouble("NaN")));
    EXPECT_EQ(CUtil::parseDouble(std::int64_t(-3)), -3.0);
    EXPECT_EQ(CUtil::parseDouble(BigInt("12345678901234567890123")), 1.2345678901234568e22);
}

TEST(CUtilParse, ParseIntTruncatesAndClamps)
{
    // Fractions are cut towards zero, so -2.9 gives -2. Finite values outside 64 bits stop at the
    // nearest limit, but NaN and the text "Infinity" give 0. The largest unsigned value has to be
    // clamped too, because a plain cast would make it -1.
    const std::vector<std::pair<QVariant, qint64>> cases = {
        {QVariant(), 0},
        {QVariant("2.9"), 2},
        {QVariant("-2.9"), -2},
        {QVariant("  -17 "), -17},
        {QVariant("007"), 7},
        {QVariant("0x10"), 16},
        {QVariant("1e3"), 1000},
        {QVariant("abc"), 0},
        {QVariant("NaN"), 0},
        {QVariant("Infinity"), 0},
        {QVariant("99999999999999999999"), kMax},
        {QVariant("-99999999999999999999"), kMin},
        {QVariant(7.9), 7},
        {QVariant(-7.9), -7},
        {QVariant(1e30), kMax},
        {QVariant(-1e30), kMin},
        {QVariant(std::nan("")), 0},
        {QVariant(42), 42},
        {QVariant(std::numeric_limits<qulonglong>::max()), kMax},
        {QVariant(jsonNumber("123")), 123},
        {QVariant(jsonNumber("2.5")), 2},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(CUtil::parseInt(in), out) << in.toString().toStdString();
    EXPECT_EQ(CUtil::parseInt(BigInt(1) << 70), kMax);
    EXPECT_EQ(CUtil::parseInt(std::int64_t(kMin)), kMin);
}

TEST(CUtilParse, ParseBigInt)
{
    // A leading zero does not mean octal, so "010" is ten. Doubles lose their fraction towards
    // zero, and null and true give 0 as in the other parsers.
    const std::vector<std::pair<QVariant, BigInt>> cases = {
        {QVariant(), BigInt(0)},
        {QVariant("123"), BigInt(123)},
        {QVariant("010"), BigInt(10)},
        {QVariant("0x10"), BigInt(16)},
        {QVariant("-0xff"), BigInt(-255)},
        {QVariant("123456789012345678901234567890"), BigInt("123456789012345678901234567890")},
        {QVariant(2.9), BigInt(2)},
        {QVariant(-2.9), BigInt(-2)},
        {QVariant(1e20), BigInt("100000000000000000000")},
        {QVariant(-5), BigInt(-5)},
        {QVariant(true), BigInt(0)},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(CUtil::parseBigInt(in), out) << in.toString().toStdString();
    EXPECT_EQ(CUtil::parseBigInt(BigInt("99999999999999999999999")), BigInt("99999999999999999999999"));

    // Text must be a whole integer: "1.5" throws although the double 2.9 is accepted and cut. The
    // empty text throws as well, while a null variant gives 0.
    for (const QVariant &bad : {QVariant("1.5"), QVariant("abc"), QVariant("1e3"), QVariant("NaN"), QVariant(""),
                                QVariant(std::nan("")), QVariant(std::numeric_limits<double>::infinity())})
        EXPECT_THROW((void)CUtil::parseBigInt(bad), std::invalid_argument) << bad.toString().toStdString();
}

// A text from outside may hold any number of digits; reading one costs time
// with the square of its length, so past the one bound every parser reads it
// as no number, at once (100,000 digits took most of a second before).
TEST(CUtilParse, TextsPastTheDigitBoundAreNoNumber)
{
    const qsizetype bound = integer_text::kMaxDigits;
    const qsizetype huge = 100000;
    const QString nines = QString(bound, u'9');
    // The limit goes by digits written, not by value: the row of zeros ending in 1 is refused
    // although it equals 1. A sign, a hex prefix, a fraction or an exponent does not get a long
    // text past it.
    const std::vector<std::pair<QString, QString>> unreadable = {
        {"one digit past", QString(bound + 1, u'7')},
        {"100,000 digits", QString(huge, u'7')},
        {"signed", QStringLiteral("-") + QString(huge, u'7')},
        {"hex", QStringLiteral("0x") + QString(huge, u'f')},
        {"leading zeros count", QString(huge, u'0') + u'1'},
        {"a fraction", QStringLiteral("1.") + QString(huge, u'5')},
        {"an exponent on it", QString(huge, u'7') + QStringLiteral("e-5")},
    };
    for (const auto &[name, text] : unreadable) {
        // Names the row in a failure message, so that 100,000 digits are not printed.
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(CUtil::parseDouble(text), 0.0);
        EXPECT_EQ(CUtil::parseInt(text), 0);
        EXPECT_THROW((void)CUtil::parseBigInt(text), std::invalid_argument);
    }
    // At the bound a text is still read.
    EXPECT_EQ(CUtil::parseBigInt(nines), BigInt(nines.toStdString()));
    // Reading the text succeeds here and only the result is clamped; a refused text would have
    // given 0.
    EXPECT_EQ(CUtil::parseInt(nines), kMax);
    EXPECT_EQ(CUtil::parseDouble(nines), std::numeric_limits<double>::infinity());
    // Each hex digit holds four bits, so n digits of f make 2^(4n) - 1; two of them give 2^8 - 1 =
    // 255.
    EXPECT_EQ(CUtil::parseBigInt(QStringLiteral("0x") + QString(bound, u'f')), (BigInt(1) << (4 * bound)) - 1);
    // A large exponent is no digit text: its value comes without expanding it.
    EXPECT_EQ(CUtil::parseDouble(QStringLiteral("1e999999999")), std::numeric_limits<double>::infinity());
    // The value is far below 1, so cutting its fraction leaves 0.
    EXPECT_EQ(CUtil::parseInt(QStringLiteral("1e-999999999")), 0);
}

TEST(CUtilMisc, PercentTimeAndPatterns)
{
    // The second argument is a percentage of the first: 200 * 5 / 100 = 10.
    EXPECT_EQ(CUtil::calculatePer(Big(200), Big(5)), Big(10));
    EXPECT_EQ(CUtil::calculatePer(Big("1"), Big("50")).toString(), "0.5");
    EXPECT_EQ(CUtil::calculatePer(Big("1"), Big("33.3")).toString(), "0.333");

    // The times lie a minute and an hour from now, so the time the test itself takes cannot change
    // the outcome.
    EXPECT_TRUE(CUtil::isPassed(QDateTime::currentDateTime().addSecs(-60)));
    EXPECT_FALSE(CUtil::isPassed(QDateTime::currentDateTime().addSecs(3600)));

    const QRegularExpression refer = CUtil::getRegX(RegXType::referCode);
    EXPECT_EQ(CUtil::regXPattern(RegXType::referCode), "^[A-Z0-9]{6}-[0-9]{4}$");
    // With no options set, matching stays case-sensitive, and so the lower-case code below is
    // refused.
    EXPECT_EQ(refer.patternOptions(), QRegularExpression::NoPatternOption);
    // In Qt's Perl-like syntax "$" also matches just before a final line break. The pattern text
    // alone would accept the last row, so the expression from getRegX has to be stricter than what
    // regXPattern returns.
    for (const auto &[text, ok] : std::vector<std::pair<QString, bool>>{{"AB12CD-1234", true},
                                                                        {"ab12cd-1234", false},
                                                                        {"AB12CD-123", false},
                                                                        {"AB12CD1234", false},
                                                                        {"AB12CD-1234\n", false}})
        EXPECT_EQ(refer.match(text).hasMatch(), ok) << text.toStdString();

    const QRegularExpression email = CUtil::getRegX(RegXType::email);
    EXPECT_EQ(
        CUtil::regXPattern(RegXType::email),
        R"(^[a-zA-Z0-9.!#$%&'*+=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?(?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$)");
    // Each part of the domain must start and end with a letter or digit, which rules out "-b" and
    // the empty part in "b..com". The dotted parts are optional, so "a@b" passes. An underscore is
    // allowed before the at sign but not after it.
    for (const auto &[text, ok] : std::vector<std::pair<QString, bool>>{{"user.name+tag@example.co.uk", true},
                                                                        {"a@b", true},
                                                                        {"no-at-sign", false},
                                                                        {"a@-b.com", false},
                                                                        {"a@b..com", false},
                                                                        {"user@exa_mple.com", false},
                                                                        {"a b@c.d", false},
                                                                        {"User@Example.COM", true},
                                                                        {"a@b.com\n", false}})
        EXPECT_EQ(email.match(text).hasMatch(), ok) << text.toStdString();
}
