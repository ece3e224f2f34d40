#pragma once
// What the swap tab decides without widgets or a chain: the 4-place texts,
// the bounds against price movement, MAX, the no-liquidity threshold, the
// balance check, the pair mode, the router operation for a trade, the input
// pattern and the asset picker's list. Amounts are exact: decimal texts and
// integer units of 18 decimals, never a double.
#include <QList>
#include <QString>

#include "app/modules/convert/swap/Asset.h"
#include "core/common/BigInt.h"

namespace swap_rules {

// Per cent of the quote that a bound allows for price movement.
inline constexpr double kSlippage = 0.5;

inline const QString kSwap = QStringLiteral("Swap");
inline const QString kWrap = QStringLiteral("Wrap");
inline const QString kUnwrap = QStringLiteral("Unwrap");
inline const QString kNoLiquidity = QStringLiteral("Insufficient liquidity for this trade.");
// A quote whose bound would be 0 units protects nothing: no swap is sent.
inline const QString kTooSmall = QStringLiteral("Amount too small to swap safely");
// "Insufficient BRV balance".
QString insufficientBalance(const QString &ticker);
// "The BRV balance is not read yet": none of the wallet's is stored.
QString balanceNotRead(const QString &ticker);

// A decimal text rounded half up to exactly four places; "0.0000" for a text
// that is no number.
QString fourPlaces(const QString &decimal);
// Units (18 decimals) the same way.
QString fourPlaces(const BigInt &units);
// The exact value of a decimal text in units, truncated past 18 decimals;
// none for a text that is no number.
std::optional<BigInt> units(const QString &decimal);

// The bounds of a quote q, in the units of the asset it counts (18
// decimals), as sent: at least floor(q x 995 / 1000) for an exact input, at
// most ceil(q x 1005 / 1000) for an exact output.
BigInt minimumReceiveUnits(const BigInt &quoteUnits);
BigInt maximumPayUnits(const BigInt &quoteUnits);
// A bound as shown, rounded toward the user's side (a minimum down, a maximum
// up) at 4 places, or at the place of its first digit when it is below
// 0.0001, so that a bound above 0 never reads 0.
QString minimumText(const BigInt &units);
QString maximumText(const BigInt &units);
// A quote as the other side's estimate, rounded toward the user's side as
// the bounds are, and never 0 for a quote above 0: what an exact input
// receives is rounded down (never read above the quote), what an exact
// output pays is rounded up (never read below the quote).
QString receiveEstimateText(const BigInt &units);
QString payEstimateText(const BigInt &units);
// A bound as the service is given it: the exact decimal of its units.
QString exactText(const BigInt &units);
// The bound before its quote has landed.
inline const QString kNoBound = QStringLiteral("0.0000");
// A quote of at most 1e-9 (or none) means the pool cannot serve the trade.
bool hasLiquidity(const std::optional<BigInt> &quoteUnits);

// MAX of a token: the balance less 0.0001 at 4 places, "0.0000" when that
// is not above 0.
QString maxPay(const QString &balance);
// MAX of the coin: the balance less the most the swap's network fee may take
// (`feeUnits`), rounded down to 4 places; "0.0000" when the balance does not
// cover the fee.
QString maxCoinPay(const QString &balance, const BigInt &feeUnits);
// The balance covers the amount, compared exactly (a text that is no number
// counts as 0).
bool covers(const QString &balance, const QString &amount);
bool covers(const QString &balance, const BigInt &amountUnits);
// The amount is a number above 0.
bool isPositive(const QString &amount);

// The pair's mode, by tickers: BRV -> WBRV wraps, WBRV -> BRV unwraps.
struct PairMode
{
    bool isWrap = false;
    int wrapDirection = 0; // 0 wrap, 1 unwrap
    QString buttonText = kSwap;
    bool operator==(const PairMode &) const = default;
};
PairMode pairMode(const QString &payTicker, const QString &receiveTicker);

// The router operation for a trade; edit mode 1 is an exact input, 2 an
// exact output.
enum class Operation { None, ECoinToToken, CoinToEToken, ETokenToCoin, TokenToECoin, ETokenToToken, TokenToEToken };
Operation operationFor(bool payIsToken, bool receiveIsToken, int editMode);

// The amount fields' pattern "^\d+\.?\d{0,18}": digits, at most one point
// and at most 18 decimals, the whole text (an empty field is allowed).
bool acceptsInput(const QString &text);

// The picker's list: every asset whose ticker is neither side's.
QList<Asset> pickable(const QList<Asset> &assets, const QString &payTicker, const QString &receiveTicker);

} // namespace swap_rules
