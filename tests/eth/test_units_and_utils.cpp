// Amount conversions and the backend's small helpers.
#include <gtest/gtest.h>

#include <limits>

#include <QDateTime>
#include <QTimeZone>

#include <stdexcept>

#include "core/common/ErrorText.h"
#include "core/common/OutsideText.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Units.h"
#include "core/utils/Web3Utils.h"

using web3_wallet_backend::Utils;

TEST(ParseEther, ExactValues)
{
    const QList<std::pair<QString, BigInt>> cases = {
        {"1", BigInt("1000000000000000000")},
        {"0.1", BigInt("100000000000000000")},
        {"0.5", BigInt("500000000000000000")},
        {"-1.5", BigInt("-1500000000000000000")},
        {"+2", BigInt("2000000000000000000")},
        {".5", BigInt("500000000000000000")},
        {"5.", BigInt("5000000000000000000")},
        {"007", BigInt("7000000000000000000")},
        {"1e-18", 1},
        {"1e-19", 0},
        {"0.0000000000000000009", 0},
        {"1.2345678901234567891", BigInt("1234567890123456789")}, // 19th digit dropped, not rounded
        {"-0.0000000000000000019", -1},
        {"1E3", BigInt("1000000000000000000000")},
        {"2.5e-1", BigInt("250000000000000000")},
        {"1e+2", BigInt("100000000000000000000")},
        {"0e99999999999999", 0},
        {"1e-99999999999999", 0},
        {"123456789012345678901234567890", BigInt("123456789012345678901234567890000000000000000000")},
    };
    for (const auto &[text, units] : cases)
        EXPECT_EQ(Utils::parseEther(text), units) << text.toStdString();
}

TEST(ParseEther, FormatErrors)
{
    for (const QString text : {"1,5", "abc", "1e", " 1", "1 ", "0x10", "1.2.3", "--1", "1e1.5", "١"}) {
        try {
            (void)Utils::parseEther(text);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const eth::FormatError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), text + " is not a valid format");
        }
    }
    for (const QString text : {"", ".", "-", "+", ".e5"})
        EXPECT_THROW((void)Utils::parseEther(text), eth::FormatError) << text.toStdString();
    EXPECT_THROW((void)Utils::parseEther("1e99999"), eth::FormatError);
}

TEST(Units, ExactTextAndDouble)
{
    const QList<std::tuple<BigInt, int, QString>> cases = {
        {1, 18, "0.000000000000000001"},
        {BigInt("5000000000000000000"), 18, "5.000000000000000000"},
        {BigInt("1234567890123456789"), 18, "1.234567890123456789"},
        {0, 18, "0.000000000000000000"},
        {-1, 18, "-0.000000000000000001"},
        {1500000, 6, "1.500000"},
        {42, 0, "42"},
    };
    for (const auto &[units, decimals, text] : cases) {
        EXPECT_EQ(eth::formatUnits(units, decimals), text);
        EXPECT_EQ(eth::parseUnits(text, decimals), units);
    }
    EXPECT_DOUBLE_EQ(eth::unitsToWholeCoinsDouble(BigInt(21000) * 1000000000), 0.000021);
    EXPECT_DOUBLE_EQ(eth::unitsToWholeCoinsDouble(BigInt("2500000000000000000")), 2.5);
}

TEST(ShortForm, Lengths)
{
    EXPECT_EQ(Utils::shortForm("abcdefghij"), "abcde...fghij");
    EXPECT_EQ(Utils::shortForm("abcd"), "");
    EXPECT_EQ(Utils::shortForm("0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed", 8), "0x5aaeb6...ef1beaed");
    EXPECT_EQ(Utils::shortForm("abcdefghij", -1), "");
    EXPECT_EQ(Utils::shortForm("abcdefghij", std::numeric_limits<int>::max()), "abcde...fghij");
}

TEST(Dates, ParseTimestampPatterns)
{
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7), Qt::LocalTime);
    EXPECT_EQ(Utils::parseTimestamp(afternoon, "dd MMM yyyy hh:mm a"), "05 Mar 2024 02:07 PM");
    EXPECT_EQ(Utils::parseTimestamp(afternoon, "dd/MM/yyyy hh:mm a"), "05/03/2024 02:07 PM");
    EXPECT_EQ(Utils::parseTimestamp(afternoon, "dd MMM yyyy"), "05 Mar 2024");
    EXPECT_EQ(Utils::parseTimestamp(afternoon, "dd MMMM yyyy hh:mm a"), "05 March 2024 02:07 PM");
    const QDateTime midnight(QDate(2024, 12, 31), QTime(0, 30), Qt::LocalTime);
    EXPECT_EQ(Utils::parseTimestamp(midnight, "hh:mm a 'at' EEEE"), "12:30 AM at Tuesday");
    // A UTC time is shown in local time.
    EXPECT_EQ(Utils::parseTimestamp(afternoon.toUTC(), "dd MMM yyyy hh:mm a"), "05 Mar 2024 02:07 PM");
}

TEST(Dates, TimeIsPassedAfterTenWholeDays)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000000);
    EXPECT_TRUE(Utils::timeIsPassed(now.addSecs(-864000), now));
    EXPECT_FALSE(Utils::timeIsPassed(now.addMSecs(-863999900), now));
    EXPECT_FALSE(Utils::timeIsPassed(now.addDays(30), now));
    EXPECT_TRUE(Utils::timeIsPassed(QDateTime::currentDateTime().addDays(-11)));
}

TEST(Dates, TimestampToDateTimeRange)
{
    EXPECT_EQ(Utils::timestampToDateTime(0).toMSecsSinceEpoch(), 0);
    EXPECT_EQ(Utils::timestampToDateTime(1700000000).toMSecsSinceEpoch(), 1700000000000);
    EXPECT_EQ(Utils::timestampToDateTime(0).timeSpec(), Qt::LocalTime);
    EXPECT_NO_THROW((void)Utils::timestampToDateTime(8640000000000));
    EXPECT_NO_THROW((void)Utils::timestampToDateTime(-8640000000000));
    EXPECT_THROW((void)Utils::timestampToDateTime(8640000000001), std::range_error);
    EXPECT_THROW((void)Utils::timestampToDateTime(-8640000000001), std::range_error);
}

TEST(ParseInt, IntegersRealsAndFallback)
{
    const QList<std::pair<QString, qint64>> cases = {
        {"42", 42},
        {" -7 ", -7},
        {"+5", 5},
        {"0x1f", 31},
        {"3.9", 3},
        {"-3.9", -3},
        {"1e3", 1000},
        {".5", 0},
        {"abc", 0},
        {"", 0},
        {"Infinity", 0},
        {"NaN", 0},
        {"1,5", 0},
        {"0x", 0},
        {"1e400", 0},
        {"12abc", 0},
        {"9223372036854775807", 9223372036854775807LL},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(Utils::parseInt(text), value) << text.toStdString();
}

TEST(Validation, AddressIsValid)
{
    const QList<std::pair<QString, bool>> cases = {
        {"0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed", true},
        {"  0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed \n", true},
        {"0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed", true},
        {"5aaeb6053f3e94c9b9a09f33669435e7ef1beaed", true},
        {"5AAEB6053F3E94C9B9A09F33669435E7EF1BEAED", true},    // one case, no prefix
        {"0x5AAEB6053F3E94C9B9A09F33669435E7EF1BEAED", false}, // upper digits need the checksum with "0x"
        {"0x52908400098527886E0F7030069857D2E4169EE7", true},  // ... which this one meets
        {"5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed", true},
        {"0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAeD", false}, // checksum broken
        {"0X5aaeb6053f3e94c9b9a09f33669435e7ef1beaed", false},
        {"0x5aaeb6053f3e94c9b9a09f33669435e7ef1bea", false},    // 38 digits
        {"0x5aaeb6053f3e94c9b9a09f33669435e7ef1beae", false},   // 39
        {"0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed0", false}, // 41
        {"0xg aeb6053f3e94c9b9a09f33669435e7ef1beaed", false},
        {"", false},
    };
    for (const auto &[text, valid] : cases)
        EXPECT_EQ(addressIsValid(text), valid) << text.toStdString();
}

TEST(Validation, TransactionHashAndKeyPassword)
{
    const QString hash = "0x" + QString(32, u'a') + QString(32, u'F');
    EXPECT_TRUE(isTransactionHash(hash));
    EXPECT_FALSE(isTransactionHash("0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed"));
    EXPECT_FALSE(isTransactionHash("0X" + hash.mid(2)));
    EXPECT_FALSE(isTransactionHash(hash + "0"));
    EXPECT_FALSE(isTransactionHash(" " + hash));
    EXPECT_FALSE(isTransactionHash("Transfer Error: " + hash));

    EXPECT_TRUE(isKeyPassword("Abcdefghij0123456789"));
    EXPECT_TRUE(isKeyPassword("!@#$%^&*abcdefghijkl"));
    for (const QString bad : {"Abcdefghij012345678", "Abcdefghij01234567890", "Abcdefghij 123456789", "Abcdefghij-123456789",
                              "Abcdefghij(123456789", "Abcdéfghij0123456789"})
        EXPECT_FALSE(isKeyPassword(bad)) << bad.toStdString();
}

TEST(Validation, HexToBytes)
{
    EXPECT_EQ(hexToBytes("0xabc"), QByteArray::fromHex("0abc"));
    EXPECT_EQ(hexToBytes("ABCD"), QByteArray::fromHex("abcd"));
    EXPECT_EQ(hexToBytes(""), QByteArray());
    EXPECT_EQ(hexToBytes("0x"), QByteArray());
    for (const QString bad : {"zz", "0xg1", "0x 1", "0x+1"})
        EXPECT_THROW((void)hexToBytes(bad), eth::FormatError) << bad.toStdString();
}

// A number text from outside may be megabytes long; its error quotes a short
// prefix and the length, and a digit text far longer than any amount is
// refused before it is read (reading one costs time with its length squared).
TEST(ParseEther, LongUnreadableTextsAreQuotedByAShortPrefix)
{
    const qsizetype tenMegabytes = 10 * 1024 * 1024;
    const struct
    {
        const char *name;
        QString text;
        QString start; // what the error begins with
        const char *ends;
    } cases[] = {
        {"letters", QString(tenMegabytes, QLatin1Char('x')), QString(40, QLatin1Char('x')), "is not a valid format"},
        {"digits and a letter", QString(tenMegabytes, QLatin1Char('7')) + QLatin1Char('x'), QString(40, QLatin1Char('7')),
         "is not a valid format"},
        {"digits", QString(tenMegabytes, QLatin1Char('7')), QString(40, QLatin1Char('7')), "is out of range"},
        {"fraction digits", QStringLiteral("0.") + QString(5000, QLatin1Char('1')),
         QStringLiteral("0.") + QString(38, QLatin1Char('1')), "is out of range"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)eth::parseEther(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const eth::FormatError &e) {
            const QString error = QString::fromUtf8(e.what());
            EXPECT_LT(error.size(), 100) << error.left(200).toStdString();
            EXPECT_TRUE(error.startsWith(c.start + QStringLiteral("\u2026 (%1 characters)").arg(c.text.size())))
                << error.toStdString();
            EXPECT_TRUE(error.endsWith(QLatin1String(c.ends))) << error.toStdString();
        }
    }
    // 4096 digits are still read.
    EXPECT_EQ(eth::parseUnits(QStringLiteral("0.") + QString(4094, QLatin1Char('0')) + QLatin1Char('1'), 4095), 1);
}

// Whatever an exception carries, its text as errors, toasts and log lines show
// it is bounded.
TEST(ErrorText, AnExceptionsTextIsBounded)
{
    const std::string huge(10 * 1024 * 1024, 'y');
    const QString text = errorText(std::runtime_error(huge));
    EXPECT_LE(text.size(), outside_text::kMaxErrorLength + 60);
    EXPECT_TRUE(text.startsWith(QString(outside_text::kMaxErrorLength, QLatin1Char('y'))));
    EXPECT_TRUE(text.endsWith(QStringLiteral("(cut: %1 bytes in all)").arg(huge.size()))) << text.right(80).toStdString();
    EXPECT_EQ(errorText(std::runtime_error("short \xC3\xA9")), QStringLiteral("short \u00e9"));
}
