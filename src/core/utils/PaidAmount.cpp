#include "core/utils/PaidAmount.h"

#include <exception>
#include <optional>

#include "core/decimal/Big.h"
#include "core/eth/Units.h"

namespace paid_amount {

namespace {

std::optional<Big> number(const QString &decimal)
{
    try {
        return Big(decimal.trimmed());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// `value` with exactly `places` decimals, rounded up.
QString up(const Big &value, int places)
{
    const QString nearest = value.toStringAsFixed(places);
    if (!Big(nearest).lt(value))
        return nearest;
    // Rounded half up to below the value: one step of the last place more.
    return Big(nearest).add(Big(QStringLiteral("1e-%1").arg(places))).toStringAsFixed(places);
}

} // namespace

QString roundedUp(const BigInt &units, int decimals, int places)
{
    return roundedUp(eth::formatUnits(units, decimals), places);
}

QString roundedUp(const QString &decimal, int places)
{
    const std::optional<Big> value = number(decimal);
    return up(value.value_or(Big::zero()), places);
}

QString shownAtLeast(const QString &decimal)
{
    const std::optional<Big> value = number(decimal);
    if (!value)
        return QStringLiteral("0.00");
    // The exact plain text: every digit after the point that the value has.
    const qint64 fractionDigits = qMax<qint64>(0, qint64(value->c().size()) - 1 - value->e());
    const QString exact = value->toStringAsFixed(int(qMin<qint64>(fractionDigits, Big::maxPlaces)));
    const qsizetype point = exact.indexOf(QLatin1Char('.'));
    if (point < 0)
        return exact;
    const QString fraction = exact.mid(point + 1);
    qsizetype zeros = 0;
    while (zeros < fraction.size() && fraction.at(zeros) == QLatin1Char('0'))
        ++zeros;
    const int places = int(zeros <= 2 ? 4 : zeros + 4);
    return fraction.size() <= places ? exact : up(*value, places);
}

} // namespace paid_amount
