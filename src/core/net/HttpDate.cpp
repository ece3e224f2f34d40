/*
 * Splits the text into words and tells the form by their count, the day name's comma and the word
 * GMT, then hands the parts to at(), which builds the UTC moment. The helpers answer none or 0 for
 * a part they can't read, and at() is where those are refused, so httpDate passes them on
 * unchecked. Nothing is kept between calls.
 */
#include "core/net/HttpDate.h"

#include <QList>
#include <QTimeZone>

namespace net {

namespace {
// 1..12 for an English month's three letters (any case); 0 otherwise.
int monthOf(const QByteArray &name)
{
    static const QList<QByteArray> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                              "jul", "aug", "sep", "oct", "nov", "dec"};
    // An unknown name has index -1 and so gives 0, which at() refuses; "Nov" has index 10 and
    // gives 11.
    return int(kMonths.indexOf(name.toLower())) + 1;
}

// Digits only, `least` to `most` of them.
std::optional<int> number(const QByteArray &digits, int least, int most)
{
    // The callers ask for four digits at most, so toInt() below can't overflow.
    if (digits.size() < least || digits.size() > most)
        return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    return digits.toInt();
}

// A day name, with the comma that follows it in the two forms that have one.
bool isDayName(QByteArray name, bool comma)
{
    if (comma != name.endsWith(','))
        return false;
    if (comma)
        name.chop(1);
    static const QList<QByteArray> kDays = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    static const QList<QByteArray> kLongDays = {
        "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday",
    };
    name = name.toLower();
    return kDays.contains(name) || kLongDays.contains(name);
}

std::optional<QDateTime> at(std::optional<int> year, int month, std::optional<int> day, const QByteArray &clock)
{
    const QList<QByteArray> hms = clock.split(':');
    if (!year || month == 0 || !day || hms.size() != 3)
        return std::nullopt;
    const std::optional<int> h = number(hms.at(0), 2, 2);
    const std::optional<int> m = number(hms.at(1), 2, 2);
    const std::optional<int> s = number(hms.at(2), 2, 2);
    if (!h || !m || !s)
        return std::nullopt;
    const QDate date(*year, month, *day);
    // QTime has no second 60, so 23:59:60 is read as 23:59:59; 61 stays as it is and fails
    // isValid().
    const QTime time(*h, *m, *s == 60 ? 59 : *s); // a leap second
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}
} // namespace

std::optional<QDateTime> httpDate(const QByteArray &text, const QDateTime &now)
{
    // simplified() makes one space of asctime's two before a one-digit day, so that form has five
    // words too.
    const QList<QByteArray> words = text.simplified().split(' ');
    if (words.size() == 6 && isDayName(words.at(0), true) && words.at(5) == "GMT") // IMF-fixdate
        return at(number(words.at(3), 4, 4), monthOf(words.at(2)), number(words.at(1), 2, 2), words.at(4));
    if (words.size() == 4 && isDayName(words.at(0), true) && words.at(3) == "GMT") { // RFC 850
        const QList<QByteArray> dayMonthYear = words.at(1).split('-');
        if (dayMonthYear.size() != 3)
            return std::nullopt;
        std::optional<int> year = number(dayMonthYear.at(2), 2, 2);
        if (year) {
            // With now in 2024, "94" is first 2094, past 2074, and becomes 1994; "30" stays 2030.
            // With now in 2080, "10" is first 2010, not after 2030, and becomes 2110.
            const int thisYear = now.toUTC().date().year();
            *year += thisYear - thisYear % 100;
            if (*year > thisYear + 50)
                *year -= 100;
            else if (*year <= thisYear - 50)
                *year += 100;
        }
        return at(year, monthOf(dayMonthYear.at(1)), number(dayMonthYear.at(0), 2, 2), words.at(2));
    }
    if (words.size() == 5 && isDayName(words.at(0), false)) // asctime: the day padded with a space
        return at(number(words.at(4), 4, 4), monthOf(words.at(1)), number(words.at(2), 1, 2), words.at(3));
    return std::nullopt;
}

} // namespace net
