/*
 * Works out the report's data as plain values. A mint time becomes a local date and the date a
 * list of months; finished rows are grouped by year, and can then be fetched by year or marked as
 * claimed. Input that cannot be used gives an empty result, not an error. The functions share no
 * state: those that change the year lists do so in the list passed in.
 */
#include "app/modules/nft_claim_report/NftClaimReportRows.h"

#include <QDateTime>

namespace claim_report_rows {

QString monthKey(int year, int month)
{
    return QStringLiteral("%1-%2").arg(year).arg(month);
}

QString monthName(int month)
{
    static const char *const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

std::optional<QDate> mintDate(const std::optional<QString> &mintTime, const QTimeZone &zone)
{
    if (!mintTime)
        return std::nullopt;
    bool ok = false;
    // Empty text, a fraction or a number too large for 64 bits leaves ok false.
    const qint64 seconds = mintTime->toLongLong(&ok);
    if (!ok || seconds <= 0)
        return std::nullopt;
    // The zone can move the month: 23:30 UTC on 31 January is already 1 February at UTC+1, so the
    // list would start with February.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds, zone);
    if (!at.isValid())
        return std::nullopt;
    return at.date();
}

QList<Month> claimMonths(const QDate &minted, const QDate &today)
{
    QList<Month> months;
    if (!minted.isValid() || !today.isValid())
        return months;
    // Counting months as year * 12 + (month - 1) needs no special case at a year's end: for
    // January 2024 this is 24288 - 1 = 24287.
    const int last = today.year() * 12 + (today.month() - 1) - 1; // last month, counted in months
    for (int m = minted.year() * 12 + (minted.month() - 1); m <= last; ++m) {
        // Turns the count back: 24287 / 12 is 2023 and 24287 % 12 + 1 is 12, so December 2023.
        const int year = m / 12;
        const int month = m % 12 + 1;
        months.append({year, month, monthName(month), monthKey(year, month)});
    }
    return months;
}

RewardLevel rewardLevel(const std::optional<QString> &level)
{
    if (!level)
        return RewardLevel::None;
    if (*level == QLatin1String("1"))
        return RewardLevel::L1;
    if (*level == QLatin1String("2"))
        return RewardLevel::L2;
    return RewardLevel::L3;
}

QString rewardText(const std::optional<QString> &reward)
{
    return reward.value_or(QStringLiteral("0"));
}

void appendRow(QList<YearRows> &years, MonthRow row)
{
    for (YearRows &y : years) {
        if (y.year == row.year) {
            y.rows.append(std::move(row));
            return;
        }
    }
    YearRows added{row.year, {}};
    added.rows.append(std::move(row));
    years.append(std::move(added));
}

QList<MonthRow> rowsOf(const QList<YearRows> &years, const QString &year)
{
    for (const YearRows &y : years)
        if (y.year == year)
            return y.rows;
    return {};
}

// Both are compared as text, the month by its English name and not its number. Nothing is changed
// when the result is false.
bool markClaimed(QList<YearRows> &years, const QString &year, const QString &month)
{
    for (YearRows &y : years) {
        if (y.year != year)
            continue;
        for (MonthRow &row : y.rows) {
            if (row.month == month) {
                row.btnStatus = false;
                return true;
            }
        }
    }
    return false;
}

} // namespace claim_report_rows
