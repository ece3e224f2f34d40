#pragma once
// What the mint dialog decides without widgets: whether the wallet can pay
// (exact amounts, never doubles), whether the node token needs an approval
// first, and the texts and amounts of the dialog's rows.
#include <QString>

#include <optional>

#include "app/modules/nft/NftMintState.h"
#include "core/common/BigInt.h"
#include "core/decimal/Big.h"

namespace nft_mint_rules {

inline const QString kNoCoin = QStringLiteral("You don't have sufficient BRV");
inline const QString kNoCoinForFee = QStringLiteral("You don't have sufficient BRV for fee");
inline const QString kNoNodeToken = QStringLiteral("You don't have sufficient BRVN");
inline const QString kNoQuote = QStringLiteral("The BRVN price could not be read; it is asked again");

struct Affordability
{
    bool canMint = true;
    QString warning; // "" when it can
    bool operator==(const Affordability &) const = default;
};

// A BRV mint: the coin balance covers price + fee.
Affordability byCoin(const Big &coinBalance, const Big &price, const Big &fee);
// A BRVN mint: the coin balance covers the fee, the node-token balance the
// quote; the fee is checked first. No quote: no mint.
Affordability byNodeToken(const Big &coinBalance, const Big &nodeTokenBalance, const Big &fee,
                          const std::optional<Big> &quote);

// An approval is signed unless the allowance is above the quote: an
// allowance equal to it approves too. Without a quote only the largest
// allowance (what an approval gives) counts as enough.
bool needsApproval(const BigInt &allowance, const std::optional<Big> &quote);

// Whole coins (or BRVN) of an amount in units, exact: mint prices, quotes
// and listing prices.
Big coins(const BigInt &units);

// The BRVN quote as the dialog shows it and the mint confirms it: rounded up
// to 4 places once, so that the card, the headline and the rows read one
// figure, and what is confirmed never falls short of the quote.
Big shownQuote(const BigInt &units);
// A quote in a message, as the dialog shows it ("17.9690").
QString quoteText(const BigInt &units);

// The rows of the dialog. Amounts are decimal texts with 18 places, drawn by
// the amount rule; the BRVN card's price has 4 places.
struct Rows
{
    bool byCoin = true;
    QString coinPrice;      // the BRV card and, while it is chosen, the headline and "Price"
    QString nodeTokenPrice; // the BRVN card: the quote with 4 places, "—" without one
    QString balance;        // the chosen coin's balance
    QString ticker;         // "BRV" or "BRVN": of the balance and the price
    // Paid, so rounded up where the display cuts them (paid_amount::shownAtLeast).
    QString fee;
    QString total;                    // BRV: price + fee; BRVN: the fee alone
    std::optional<QString> plusQuote; // BRVN with a quote: a row "+ ... BRVN" under the total
    bool canMint = true;
    QString warning;
    bool operator==(const Rows &) const = default;
};
Rows rows(const NftMintState &state, const Big &coinBalance, const Big &nodeTokenBalance);

} // namespace nft_mint_rules
