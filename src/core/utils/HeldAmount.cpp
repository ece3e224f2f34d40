#include "core/utils/HeldAmount.h"

#include <exception>

#include "core/eth/Units.h"

namespace held_amount {

QString roundedDown(const QString &decimal, int places)
{
    try {
        // Digits past `places` are dropped: for an amount held (never
        // negative) that is rounding down.
        return eth::formatUnits(eth::parseUnits(decimal.trimmed(), places), places);
    } catch (const std::exception &) {
        return eth::formatUnits(BigInt(0), places);
    }
}

QString roundedDown(const BigInt &units, int decimals, int places)
{
    if (decimals <= places)
        return eth::formatUnits(units * boost::multiprecision::pow(BigInt(10), unsigned(places - decimals)), places);
    return eth::formatUnits(units / boost::multiprecision::pow(BigInt(10), unsigned(decimals - places)), places);
}

QString exactText(const BigInt &units, int decimals)
{
    QString text = eth::formatUnits(units, decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace held_amount
