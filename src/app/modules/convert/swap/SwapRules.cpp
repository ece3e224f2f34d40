/*
 * Turns balances, quotes and typed amounts into the texts, limits and choices of the swap tab,
 * keeping no state between calls. Decimal texts enter through number or units, which turn a parse
 * exception into an empty result, so that each caller picks its own fallback. Bounds are worked
 * out in integer units first and rounded only when made into text, so what is shown never feeds
 * back into what is sent.
 */
#include "app/modules/convert/swap/SwapRules.h"

#include <QRegularExpression>

#include "core/decimal/Big.h"
#include "core/eth/Units.h"
#include "core/utils/HeldAmount.h"
#include "core/utils/PaidAmount.h"

namespace swap_rules {

namespace {
const BigInt kOneE9 = BigInt(1000000000);
const BigInt kUnitsPerOne = boost::multiprecision::pow(BigInt(10), 18);

std::optional<Big> number(const QString &decimal)
{
    try {
        return Big(decimal.trimmed());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// 4 places, or as many as the first digit of an amount below 0.0001 needs.
int placesOf(const BigInt &units)
{
    int places = 4;
    // Stops at the first place that shows a digit: 5000000000000 units (0.000005) go from 4 to 6
    // places. 0 units stay at 4, and 1 unit needs all 18.
    while (places < 18 && units > 0 && units * boost::multiprecision::pow(BigInt(10), unsigned(places)) < kUnitsPerOne)
        ++places;
    return places;
}
} // namespace

QString insufficientBalance(const QString &ticker)
{
    return QStringLiteral("Insufficient ") + ticker + QStringLiteral(" balance");
}

QString balanceNotRead(const QString &ticker)
{
    return QStringLiteral("The ") + ticker + QStringLiteral(" balance is not read yet");
}

QString fourPlaces(const QString &decimal)
{
    const std::optional<Big> value = number(decimal);
    return value ? value->toStringAsFixed(4) : QStringLiteral("0.0000");
}

QString fourPlaces(const BigInt &units)
{
    return fourPlaces(eth::formatUnits(units, 18));
}

std::optional<BigInt> units(const QString &decimal)
{
    try {
        return eth::parseEther(decimal.trimmed());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

BigInt minimumReceiveUnits(const BigInt &quoteUnits)
{
    return quoteUnits * 995 / 1000; // truncated: down for a quote above 0
}

BigInt maximumPayUnits(const BigInt &quoteUnits)
{
    // Adding 999 before the division rounds up: 1001 units give 1006005 + 999 = 1007004, so 1007,
    // where plain division would give 1006.
    return (quoteUnits * 1005 + 999) / 1000;
}

QString minimumText(const BigInt &units)
{
    return held_amount::roundedDown(units, 18, placesOf(units));
}

QString maximumText(const BigInt &units)
{
    return paid_amount::roundedUp(units, 18, placesOf(units));
}

QString receiveEstimateText(const BigInt &units)
{
    return minimumText(units);
}

QString payEstimateText(const BigInt &units)
{
    return maximumText(units);
}

QString exactText(const BigInt &units)
{
    return eth::formatUnits(units, 18);
}

bool hasLiquidity(const std::optional<BigInt> &quoteUnits)
{
    // Strictly above: a quote of exactly 1000000000 units still counts as no liquidity.
    return quoteUnits && *quoteUnits > kOneE9;
}

QString maxPay(const QString &balance)
{
    // The text is rounded half up, which adds at most 0.00005, less than the 0.0001 taken off, so
    // MAX stays below the balance: 1.23456 becomes 1.23446 and reads 1.2345.
    const Big m = number(balance).value_or(Big::zero()) - Big(QStringLiteral("0.0001"));
    return m.gt(Big::zero()) ? m.toStringAsFixed(4) : QStringLiteral("0.0000");
}

QString maxCoinPay(const QString &balance, const BigInt &feeUnits)
{
    const BigInt left = units(balance).value_or(BigInt(0)) - feeUnits;
    // A balance that is no number counts as 0 here, so it ends at "0.0000" too.
    return left > 0 ? held_amount::roundedDown(left, 18) : QStringLiteral("0.0000");
}

bool covers(const QString &balance, const QString &amount)
{
    const Big have = number(balance).value_or(Big::zero());
    // An empty amount counts as 0 and is covered by a balance of 0, so this does not replace
    // isPositive.
    return have.gte(number(amount).value_or(Big::zero()));
}

bool covers(const QString &balance, const BigInt &amountUnits)
{
    return covers(balance, eth::formatUnits(amountUnits, 18));
}

bool isPositive(const QString &amount)
{
    const std::optional<Big> value = number(amount);
    return value && value->gt(Big::zero());
}

PairMode pairMode(const QString &payTicker, const QString &receiveTicker)
{
    if (payTicker == QLatin1String("BRV") && receiveTicker == QLatin1String("WBRV"))
        return {true, 0, kWrap};
    if (payTicker == QLatin1String("WBRV") && receiveTicker == QLatin1String("BRV"))
        return {true, 1, kUnwrap};
    return {};
}

Operation operationFor(bool payIsToken, bool receiveIsToken, int editMode)
{
    // Checked first, because everything below takes a mode other than 1 for an exact output.
    // Paying the coin for a token gives ECoinToToken in mode 1 and CoinToEToken in mode 2; coin to
    // coin has no operation.
    if (editMode != 1 && editMode != 2)
        return Operation::None;
    const bool exactIn = editMode == 1;
    if (!payIsToken)
        return receiveIsToken ? (exactIn ? Operation::ECoinToToken : Operation::CoinToEToken) : Operation::None;
    if (!receiveIsToken)
        return exactIn ? Operation::ETokenToCoin : Operation::TokenToECoin;
    return exactIn ? Operation::ETokenToToken : Operation::TokenToEToken;
}

bool acceptsInput(const QString &text)
{
    // A digit must come first: "12." passes, so decimals can follow, while ".5" does not.
    static const QRegularExpression pattern(QStringLiteral("^\\d+\\.?\\d{0,18}$"));
    return text.isEmpty() || pattern.match(text).hasMatch();
}

QList<Asset> pickable(const QList<Asset> &assets, const QString &payTicker, const QString &receiveTicker)
{
    QList<Asset> out;
    for (const Asset &a : assets)
        if (a.ticker != payTicker && a.ticker != receiveTicker)
            out.append(a);
    return out;
}

} // namespace swap_rules
