#pragma once
// What the claim report lists, worked out without widgets: the months from an
// NFT's mint month to last month, their keys, the reward level, the rows
// grouped by year, and a claimed month's row.
#include <QDate>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace claim_report_rows {

// One month of the report.
struct MonthRow
{
    QString year;
    int monthNum = 0;                        // 1 to 12
    QString month;                           // "January" ... "December"
    QString key;                             // "<year>-<month>", no leading zero: "2024-3"
    QString rewardBRV = QStringLiteral("0"); // 18 places, or "0" when none was read
    QString rewardBRVN = QStringLiteral("0");
    bool btnStatus = false; // claimable: the contract's claimed flag is false

    bool operator==(const MonthRow &) const = default;
};

// The rows of one year, in month order.
struct YearRows
{
    QString year;
    QList<MonthRow> rows;

    bool operator==(const YearRows &) const = default;
};

// A month to list: its year, number, name and key.
struct Month
{
    int year = 0;
    int monthNum = 0;
    QString month;
    QString key;

    bool operator==(const Month &) const = default;
};

QString monthKey(int year, int month);
QString monthName(int month); // English, "" outside 1 to 12

// The local mint date in `zone` of the contract's mint time (seconds since
// the epoch as decimal text). Nothing for a time that was not read, is not a
// whole number, or is not after the epoch: such a token has no mint month to
// list from.
std::optional<QDate> mintDate(const std::optional<QString> &mintTime, const QTimeZone &zone);

// Every month from the mint date's month up to and including the month
// before `today`'s, oldest first; none for a mint in this month or later.
QList<Month> claimMonths(const QDate &minted, const QDate &today);

// Which rewards a level reads: level "1" and "2" their own, every other level
// text level 3, and none when the level could not be read.
enum class RewardLevel { None, L1, L2, L3 };
RewardLevel rewardLevel(const std::optional<QString> &level);

// A reward as the row holds it: the read text, or "0" when none was read.
QString rewardText(const std::optional<QString> &reward);

// Adds the row to its year's list, which is created, after the years already
// listed, with the year's first row.
void appendRow(QList<YearRows> &years, MonthRow row);
// The rows of `year`; empty when it has none.
QList<MonthRow> rowsOf(const QList<YearRows> &years, const QString &year);
// Marks the first row of `year` named `month` as claimed; false when there is
// no such row.
bool markClaimed(QList<YearRows> &years, const QString &year, const QString &month);

} // namespace claim_report_rows
