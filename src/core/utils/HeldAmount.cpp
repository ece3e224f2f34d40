/*
 * Cuts balances to a fixed number of places by passing through whole units, where surplus digits
 * drop out.
 */
#include "core/utils/HeldAmount.h"

#include <exception>

#include "core/decimal/NumberText.h"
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
    // Fewer decimals than places: scaling up is exact, nothing is rounded.
    if (decimals <= places)
        return eth::formatUnits(units * boost::multiprecision::pow(BigInt(10), unsigned(places - decimals)), places);
    // Integer division drops the remainder, which rounds a non-negative balance down. With 18
    // decimals and 4 places the divisor is 10^14.
    return eth::formatUnits(units / boost::multiprecision::pow(BigInt(10), unsigned(decimals - places)), places);
}

QString exactText(const BigInt &units, int decimals)
{
    return withoutTrailingZeros(eth::formatUnits(units, decimals));
}

} // namespace held_amount
