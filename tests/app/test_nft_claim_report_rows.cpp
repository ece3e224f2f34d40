// The claim report's months, keys, levels and rows, worked out without
// widgets: with a fixed "today" and time zone.
#include <QDateTime>
#include <gtest/gtest.h>

#include "app/modules/nft_claim_report/NftClaimReportRows.h"
#include "support/QStringPrinting.h"

using namespace claim_report_rows;

namespace {

QStringList keysOf(const QList<Month> &months)
{
    QStringList keys;
    for (const Month &m : months)
        keys.append(m.key);
    return keys;
}

// Noon by default; hour 0 gives the midnight that the time zone cases need. Reading it as UTC
// keeps the result independent of the machine's zone.
qint64 utcSeconds(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone::utc()).toSecsSinceEpoch();
}

} // namespace

TEST(NftClaimReportRows, MonthsRunFromTheMintMonthToLastMonth)
{
    // Only the months count, not the days: minted on 30 November 2023 and read on 1 February 2024
    // gives November, December and January. The current month is left out, so a mint in it, or
    // after it, gives an empty list.
    const struct
    {
        const char *name;
        QDate minted;
        QDate today;
        QStringList keys;
    } cases[] = {
        {"three months, no leading zero", QDate(2024, 3, 15), QDate(2024, 6, 10), {"2024-3", "2024-4", "2024-5"}},
        {"across a year", QDate(2023, 11, 30), QDate(2024, 2, 1), {"2023-11", "2023-12", "2024-1"}},
        {"January: newest row is last December", QDate(2023, 12, 1), QDate(2024, 1, 31), {"2023-12"}},
        {"minted this month", QDate(2024, 6, 1), QDate(2024, 6, 30), {}},
        {"minted last month on its last day", QDate(2024, 5, 31), QDate(2024, 6, 1), {"2024-5"}},
        {"a mint date after today", QDate(2024, 8, 1), QDate(2024, 6, 1), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keysOf(claimMonths(c.minted, c.today)), c.keys) << c.name;

    // The cases above compare keys alone; this checks the year, month number and English name as
    // well.
    const QList<Month> months = claimMonths(QDate(2024, 9, 2), QDate(2024, 11, 2));
    ASSERT_EQ(months.size(), 2);
    EXPECT_EQ(months[0], (Month{2024, 9, "September", "2024-9"}));
    EXPECT_EQ(months[1], (Month{2024, 10, "October", "2024-10"}));
}

TEST(NftClaimReportRows, TheMintDateIsTakenInTheGivenZoneAndAnUnusableTimeGivesNone)
{
    // Midnight UTC on 1 January is 19:00 on 31 December five hours west. The eastern case starts
    // an hour earlier, at 23:00 UTC on 31 December, which is already 08:00 on 1 January nine hours
    // east.
    const qint64 newYearUtc = utcSeconds(2024, 1, 1, 0);
    // Fixed offsets in seconds, so no daylight saving rule can move the expected dates.
    const QTimeZone west(-5 * 3600);
    const QTimeZone east(9 * 3600);
    const struct
    {
        const char *name;
        // nullopt stands for a time that was not read, apart from "0", which was read; both give
        // no date. The longest case has twenty nines, more than 64 bits can hold.
        std::optional<QString> mintTime;
        QTimeZone zone;
        std::optional<QDate> date;
    } cases[] = {
        {"UTC", QString::number(newYearUtc), QTimeZone::utc(), QDate(2024, 1, 1)},
        {"west of Greenwich it is still December", QString::number(newYearUtc), west, QDate(2023, 12, 31)},
        {"east of Greenwich", QString::number(newYearUtc - 3600), east, QDate(2024, 1, 1)},
        {"not read", std::nullopt, QTimeZone::utc(), std::nullopt},
        {"zero: no mint time, not 1970", QStringLiteral("0"), QTimeZone::utc(), std::nullopt},
        {"not a number", QStringLiteral("12a"), QTimeZone::utc(), std::nullopt},
        {"negative", QStringLiteral("-5"), QTimeZone::utc(), std::nullopt},
        {"beyond any date", QStringLiteral("99999999999999999999"), QTimeZone::utc(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mintDate(c.mintTime, c.zone), c.date) << c.name;
}

TEST(NftClaimReportRows, LevelsOtherThanOneAndTwoReadLevelThreeAndAnUnreadLevelReadsNone)
{
    const struct
    {
        // A missing level must stay distinct from "0": the first gives None, the second L3.
        std::optional<QString> level;
        RewardLevel expected;
    } cases[] = {
        {QStringLiteral("1"), RewardLevel::L1}, {QStringLiteral("2"), RewardLevel::L2},
        {QStringLiteral("3"), RewardLevel::L3}, {QStringLiteral("0"), RewardLevel::L3},
        {QStringLiteral("4"), RewardLevel::L3}, {std::nullopt, RewardLevel::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rewardLevel(c.level), c.expected) << c.level.value_or("none").toStdString();
    // A missing reward reads "0", while a present one passes through unchanged, trailing zeros
    // included.
    EXPECT_EQ(rewardText(std::nullopt), "0");
    EXPECT_EQ(rewardText(QStringLiteral("1.500000000000000000")), "1.500000000000000000");
}

TEST(NftClaimReportRows, RowsGroupByYearOldestFirstAndAClaimMarksOnlyItsYearsMonth)
{
    QList<YearRows> years;
    // February 2023 to March 2024 is 14 months, 11 in the first year and 3 in the second; April,
    // the current month, is left out.
    for (const Month &m : claimMonths(QDate(2023, 2, 1), QDate(2024, 4, 1))) {
        MonthRow row;
        row.year = QString::number(m.year);
        row.monthNum = m.monthNum;
        row.month = m.month;
        row.key = m.key;
        // True means still claimable; markClaimed turns it false.
        row.btnStatus = true;
        appendRow(years, row);
    }
    ASSERT_EQ(years.size(), 2);
    EXPECT_EQ(years[0].year, "2023");
    EXPECT_EQ(years[0].rows.size(), 11);
    EXPECT_EQ(years[1].year, "2024");
    EXPECT_EQ(rowsOf(years, "2024").size(), 3);
    EXPECT_TRUE(rowsOf(years, "2025").isEmpty());

    // March is in both years; the year passed with the claim picks the row.
    EXPECT_TRUE(markClaimed(years, "2024", "March"));
    // 2024 starts in January, so March is at index 2; 2023 starts in February, so its March is at
    // index 1.
    EXPECT_FALSE(rowsOf(years, "2024")[2].btnStatus);
    EXPECT_TRUE(rowsOf(years, "2023")[1].btnStatus);
    EXPECT_EQ(rowsOf(years, "2023")[1].month, "March");
    // No such year is listed, so nothing is marked and the call reports false.
    EXPECT_FALSE(markClaimed(years, "2025", "March"));
}
