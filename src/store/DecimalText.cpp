#include "store/DecimalText.h"

#include <optional>

namespace {
// Sign, integer digits without leading zeros and fraction digits without
// trailing zeros; "0" for zero of either sign. None for anything else than
// [+-]digits[.digits] (at least one digit on one side).
std::optional<QString> canonical(const QString &text)
{
    QStringView s(text);
    bool negative = false;
    if (!s.isEmpty() && (s.front() == QLatin1Char('-') || s.front() == QLatin1Char('+'))) {
        negative = s.front() == QLatin1Char('-');
        s = s.mid(1);
    }
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    QStringView whole = dot < 0 ? s : s.left(dot);
    QStringView fraction = dot < 0 ? QStringView() : s.mid(dot + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    for (QStringView part : {whole, fraction})
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
    while (!whole.isEmpty() && whole.front() == QLatin1Char('0'))
        whole = whole.mid(1);
    while (!fraction.isEmpty() && fraction.back() == QLatin1Char('0'))
        fraction.chop(1);
    if (whole.isEmpty() && fraction.isEmpty())
        return QStringLiteral("0");
    QString out = negative ? QStringLiteral("-") : QString();
    out += whole.isEmpty() ? QStringLiteral("0") : whole.toString();
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction.toString();
    return out;
}
} // namespace

namespace decimal_text {

bool sameValue(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const auto ca = canonical(a);
    const auto cb = canonical(b);
    return ca && cb && *ca == *cb;
}

} // namespace decimal_text
