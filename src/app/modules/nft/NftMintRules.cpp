/*
 * Turns balances, prices and quotes into payment decisions and texts ready to draw, using exact
 * decimal and integer arithmetic. The two affordability checks return a default value for success
 * or the first reason that fails. rows() does not run them: it copies canMint and the warning from
 * the state, so those must be up to date beforehand.
 */
#include "app/modules/nft/NftMintRules.h"

#include "core/eth/Units.h"
#include "core/utils/PaidAmount.h"

namespace nft_mint_rules {

namespace {
constexpr int kPlaces = 18;
}

Affordability byCoin(const Big &coinBalance, const Big &price, const Big &fee)
{
    // An exact match is enough: price 2 and fee 0.1 pass with a balance of 2.1.
    if (coinBalance.gte(price.add(fee)))
        return {};
    return {false, kNoCoin};
}

Affordability byNodeToken(const Big &coinBalance, const Big &nodeTokenBalance, const Big &fee,
                          const std::optional<Big> &quote)
{
    if (coinBalance.lt(fee))
        return {false, kNoCoinForFee};
    if (!quote)
        return {false, kNoQuote};
    if (nodeTokenBalance.lt(*quote))
        return {false, kNoNodeToken};
    return {};
}

bool needsApproval(const BigInt &allowance, const std::optional<Big> &quote)
{
    if (!quote)
        return allowance < (BigInt(1) << 256) - 1;
    return allowance <= eth::parseEther(quote->toStringAsFixed(kPlaces));
}

Big coins(const BigInt &units)
{
    return Big(eth::formatUnits(units, kPlaces));
}

Big shownQuote(const BigInt &units)
{
    // The step is 10^14 units, or 0.0001 coin. Adding step - 1 before the integer division rounds
    // up: 17.96891 becomes 17.9690, while 17.9689 stays as it is.
    const BigInt step = boost::multiprecision::pow(BigInt(10), unsigned(kPlaces - 4));
    return coins((units + step - 1) / step * step);
}

QString quoteText(const BigInt &units)
{
    return shownQuote(units).toStringAsFixed(4);
}

Rows rows(const NftMintState &state, const Big &coinBalance, const Big &nodeTokenBalance)
{
    Rows r;
    const Big price = coins(state.mintPriceUnits);
    r.byCoin = state.isMintByBRV;
    r.coinPrice = price.toStringAsFixed(kPlaces);
    r.nodeTokenPrice = state.mintBRVNAmount ? state.mintBRVNAmount->toStringAsFixed(4) : QStringLiteral("\u2014");
    // The fee and the total are paid: rounded up where the display cuts them.
    r.fee = paid_amount::shownAtLeast(state.mintFee.toStringAsFixed(kPlaces));
    if (r.byCoin) {
        r.ticker = QStringLiteral("BRV");
        r.balance = coinBalance.toStringAsFixed(kPlaces);
        r.total = paid_amount::shownAtLeast(price.add(state.mintFee).toStringAsFixed(kPlaces));
    } else {
        r.ticker = QStringLiteral("BRVN");
        r.balance = nodeTokenBalance.toStringAsFixed(kPlaces);
        // A BRV fee and a BRVN price cannot be summed, so the quote travels separately in
        // plusQuote.
        r.total = r.fee;
        if (state.mintBRVNAmount)
            r.plusQuote = state.mintBRVNAmount->toStringAsFixed(kPlaces);
    }
    r.canMint = state.canMint;
    r.warning = state.mintWarning;
    return r;
}

} // namespace nft_mint_rules
