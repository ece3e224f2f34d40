/*
 * Small text, time and hex helpers: shortened texts, pattern-driven timestamps, age and range
 * checks on times, and format checks for addresses, hashes and passwords. The functions do not
 * depend on one another, and number and address parsing is passed on to CUtil and the eth classes.
 * Bad input is reported in two ways: the checks return false, while timestampToDateTime and
 * hexToBytes throw.
 */
#include "core/utils/Web3Utils.h"

#include <QLocale>
#include <QRegularExpression>

#include <stdexcept>

#include "core/eth/Address.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Units.h"
#include "core/utils/CUtil.h"

namespace web3_wallet_backend {

BigInt Utils::parseEther(const QString &text)
{
    return eth::parseEther(text);
}

QString Utils::shortForm(const QString &text, int length)
{
    if (length < 0)
        return {};
    // Shortens only if more than five characters would be hidden: with length 4 the text must be
    // longer than 13. Shorter texts fall through to the fixed five-and-five form, whose halves
    // overlap below ten characters.
    if (2 * qint64(length) + 5 < text.size()) // 64-bit: no overflow for a huge length
        return text.left(length) + QStringLiteral("...") + text.right(length);
    if (text.size() < 5)
        return {};
    return text.left(5) + QStringLiteral("...") + text.right(5);
}

QString Utils::parseTimestamp(const QDateTime &time, const QString &pattern)
{
    const QDateTime t = time.toLocalTime();
    const QDate date = t.date();
    const QTime clock = t.time();
    // Fixed to English so that month and day names do not follow the system's language.
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // Pads to the width but never cuts: 2024 at width 1 stays "2024".
    const auto num = [](int value, qsizetype width) { return QString::number(value).rightJustified(width, u'0'); };

    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        // A literal that is never closed runs to the end of the pattern.
        if (c == u'\'') { // quoted literal; '' is a quote
            qsizetype j = i + 1;
            if (j < pattern.size() && pattern[j] == u'\'') {
                out += u'\'';
                i = j + 1;
                continue;
            }
            while (j < pattern.size() && pattern[j] != u'\'')
                out += pattern[j++];
            i = j + 1;
            continue;
        }
        // The length of a run of one letter picks the form: in January "M" gives 1, "MM" 01, "MMM"
        // the short name and "MMMM" the full one.
        qsizetype n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c)
            ++n;
        switch (c.unicode()) {
        case 'y':
            out += n == 2 ? num(date.year() % 100, 2) : num(date.year(), n);
            break;
        case 'M':
            out += n >= 4   ? en.monthName(date.month(), QLocale::LongFormat)
                   : n == 3 ? en.monthName(date.month(), QLocale::ShortFormat)
                            : num(date.month(), n);
            break;
        case 'd':
            out += num(date.day(), n);
            break;
        case 'E':
            out += en.dayName(date.dayOfWeek(), n >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
            break;
        case 'a':
            out += clock.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        case 'h':
            // On the 12-hour clock both midnight and noon read 12, not 0.
            out += num(clock.hour() % 12 == 0 ? 12 : clock.hour() % 12, n);
            break;
        case 'H':
            out += num(clock.hour(), n);
            break;
        case 'm':
            out += num(clock.minute(), n);
            break;
        case 's':
            out += num(clock.second(), n);
            break;
        case 'S':
            // The digits are a fraction of a second, so they are cut or padded on the right: 7 ms
            // is "007", giving "0" for "S" and "0070" for "SSSS".
            out += num(clock.msec(), 3).left(n).leftJustified(n, u'0');
            break;
        default:
            // Separators, and letters without a case above, are copied as they stand.
            out += QString(n, c);
        }
        i += n;
    }
    return out;
}

// True only once ten full days (864000 seconds) have gone by since `time`, not as soon as `time`
// is over. At 863999.9 seconds it is still false; a `time` in the future gives a negative span and
// false.
bool Utils::timeIsPassed(const QDateTime &time, const QDateTime &now)
{
    const qint64 elapsedMs = now.toMSecsSinceEpoch() - time.toMSecsSinceEpoch();
    return elapsedMs / 1000 >= 864000; // whole seconds, fraction dropped
}

QDateTime Utils::timestampToDateTime(qint64 seconds)
{
    constexpr qint64 kLimitMs = 8640000000000000LL;
    // Compared in seconds, before the multiplication below, so that a huge input cannot overflow
    // it. The limit is 100 million days on either side of the epoch.
    if (seconds > kLimitMs / 1000 || seconds < -kLimitMs / 1000)
        throw std::range_error("timestamp out of range");
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::LocalTime);
}

qint64 Utils::parseInt(const QString &text)
{
    return CUtil::parseInt(text);
}

} // namespace web3_wallet_backend

bool addressIsValid(const QString &text)
{
    // The trimmed text is judged, so a caller that goes on with the raw text still has to trim it.
    return eth::Address::isValidText(text.trimmed());
}

// A plain scan rather than a shared regular expression: history rows are
// worked out on worker threads, several at once.
bool isTransactionHash(const QString &text)
{
    // 66 characters are "0x" and 64 hex digits, that is 32 bytes. The prefix must be lower case;
    // the digits may be either.
    if (text.size() != 66 || !text.startsWith(QLatin1String("0x")))
        return false;
    for (qsizetype i = 2; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

bool isKeyPassword(const QString &text)
{
    // Exactly 20 characters from this set. The anchoring makes the whole text count, not just a
    // matching part of it.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9!@#$%^&*]{20}")));
    return pattern.match(text).hasMatch();
}

QByteArray hexToBytes(const QString &text)
{
    QString digits = text.startsWith(QLatin1String("0x")) ? text.mid(2) : text;
    // An odd digit count gets a leading zero, so "0xabc" becomes the bytes 0a bc. An empty text or
    // a bare "0x" gives an empty array.
    if (digits.size() % 2 != 0)
        digits.prepend(u'0');
    QByteArray out;
    out.reserve(digits.size() / 2);
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const QString pair = digits.mid(i, 2);
        static const QRegularExpression hexPair(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{2}")));
        // toUInt below is called without its ok flag and returns 0 on failure, so without this
        // check a bad pair would silently become a zero byte.
        if (!hexPair.match(pair).hasMatch())
            throw eth::FormatError((pair + QStringLiteral(" is not a hexadecimal number")).toStdString());
        const uint v = pair.toUInt(nullptr, 16);
        out.append(char(v));
    }
    return out;
}
