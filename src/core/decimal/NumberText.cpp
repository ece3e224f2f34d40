#include "core/decimal/NumberText.h"

#include <cmath>
#include <exception>

#include "core/decimal/Big.h"

QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Big's plain range (1e-7 < |x| < 1e21) is the one wanted here.
    QString text = Big(value).toString();
    if (value == 0 && std::signbit(value))
        text.prepend(QLatin1Char('-')); // Big's zero carries no sign
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString withoutTrailingZeros(const QString &decimal)
{
    QString text = decimal.trimmed();
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

bool sameDecimalValue(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    try {
        return Big(a).eq(Big(b));
    } catch (const std::exception &) {
        return false; // one of them is no number: the texts differ
    }
}
