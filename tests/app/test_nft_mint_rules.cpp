// The mint dialog's decisions without widgets: whether the wallet can pay,
// to the last unit, whether BRVN needs an approval (an allowance equal to the
// quote does), and the rows the dialog draws for each payment.
#include <gtest/gtest.h>

#include "app/modules/nft/NftMintRules.h"
#include "core/eth/Units.h"
#include "core/utils/CUtil.h"
#include "support/QStringPrinting.h"

namespace test_nft_mint_rules {

using namespace nft_mint_rules;

TEST(NftMintRules, TheCoinBalanceMustCoverPriceAndFeeToTheLastUnit)
{
    const struct
    {
        const char *balance;
        const char *price;
        const char *fee;
        Affordability expected;
    } cases[] = {
        {"2.500000000000000101", "2.500000000000000001", "0.0000000000000001", {}},
        {"2.5000000000000001", "2.500000000000000001", "0.0000000000000001", {false, kNoCoin}},
        {"0", "0", "0", {}},
        {"100", "99.999999999999999999", "0.000000000000000002", {false, kNoCoin}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(byCoin(Big(c.balance), Big(c.price), Big(c.fee)), c.expected) << c.balance << " " << c.price;
}

TEST(NftMintRules, ANodeTokenMintChecksTheFeeInTheCoinFirstThenTheQuote)
{
    const struct
    {
        const char *coin;
        const char *brvn;
        const char *fee;
        const char *quote;
        Affordability expected;
    } cases[] = {
        {"0.01", "40.4", "0.01", "40.4", {}},
        {"0.009999999999999999", "1000", "0.01", "40.4", {false, kNoCoinForFee}},
        {"0.009999999999999999", "0", "0.01", "40.4", {false, kNoCoinForFee}},
        {"1", "40.399999999999999999", "0.01", "40.4", {false, kNoNodeToken}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(byNodeToken(Big(c.coin), Big(c.brvn), Big(c.fee), Big(c.quote)), c.expected) << c.coin << " " << c.brvn;
    // A failed quote is no price of 0: no mint, whatever the balances.
    EXPECT_EQ(byNodeToken(Big("1"), Big("1000"), Big("0.01"), std::nullopt), (Affordability{false, kNoQuote}));
    EXPECT_EQ(byNodeToken(Big("0"), Big("1000"), Big("0.01"), std::nullopt), (Affordability{false, kNoCoinForFee}));
}

TEST(NftMintRules, OnlyAnAllowanceAboveTheQuoteSkipsTheApproval)
{
    const Big quote("40.404040404040404041");
    const BigInt units("40404040404040404041");
    EXPECT_TRUE(needsApproval(0, quote));
    EXPECT_TRUE(needsApproval(units - 1, quote));
    EXPECT_TRUE(needsApproval(units, quote)) << "an equal allowance approves too";
    EXPECT_FALSE(needsApproval(units + 1, quote));
    EXPECT_FALSE(needsApproval((BigInt(1) << 256) - 1, quote));
    // Without a quote only what an approval gives is surely enough.
    EXPECT_TRUE(needsApproval(units + 1, std::nullopt));
    EXPECT_FALSE(needsApproval((BigInt(1) << 256) - 1, std::nullopt));
}

TEST(NftMintRules, TheQuoteIsRoundedUpOnceToFourPlaces)
{
    struct Case
    {
        const char *units, *shown;
    };
    for (const Case &c : QList<Case>{{"22823850000000000000", "22.8239"}, // the card read 22.8239, the row 22.8238
                                     {"22823800000000000000", "22.8238"},
                                     {"22823800000000000001", "22.8239"},
                                     {"17968913469733603514", "17.9690"},
                                     {"1", "0.0001"}}) {
        SCOPED_TRACE(c.units);
        const Big shown = nft_mint_rules::shownQuote(BigInt(c.units));
        EXPECT_EQ(nft_mint_rules::quoteText(BigInt(c.units)), c.shown);
        EXPECT_EQ(shown.toStringAsFixed(4), c.shown);
        // Every place the dialog shows it reads the same figure, never below
        // the quote (the rows draw their 18 places as the amount rule cuts them).
        const AmountDisplay row = CUtil::amountDisplay(shown.toStringAsFixed(18));
        if (!row.compressed)
            EXPECT_EQ(row.text, c.shown);
        EXPECT_GE(eth::parseEther(shown.toStringAsFixed(18)), BigInt(c.units));
    }
}

TEST(NftMintRules, RowsShowTheExactPriceAndTheChosenPayment)
{
    NftMintState state;
    state.mintPriceUnits = BigInt("2500000000000000001");
    state.mintFee = Big("0.000042");
    state.mintBRVNAmount = Big("50.505050505050505051");
    state.canMint = false;
    state.mintWarning = kNoCoin;

    Rows coin = nft_mint_rules::rows(state, Big("3"), Big("60"));
    EXPECT_TRUE(coin.byCoin);
    EXPECT_EQ(coin.coinPrice, "2.500000000000000001") << "the price in units, never cut to whole coins";
    EXPECT_EQ(coin.nodeTokenPrice, "50.5051");
    EXPECT_EQ(coin.ticker, "BRV");
    EXPECT_EQ(coin.balance, "3.000000000000000000");
    EXPECT_EQ(coin.fee, "0.000042");
    EXPECT_EQ(coin.total, "2.5001") << "paid: never drawn below price and fee";
    EXPECT_FALSE(coin.plusQuote);
    EXPECT_FALSE(coin.canMint);
    EXPECT_EQ(coin.warning, kNoCoin);

    state.isMintByBRV = false;
    state.canMint = true;
    state.mintWarning.clear();
    Rows brvn = nft_mint_rules::rows(state, Big("3"), Big("60"));
    EXPECT_EQ(brvn.ticker, "BRVN");
    EXPECT_EQ(brvn.balance, "60.000000000000000000");
    EXPECT_EQ(brvn.total, "0.000042") << "the fee alone";
    EXPECT_EQ(brvn.plusQuote, std::optional<QString>("50.505050505050505051"));
    EXPECT_TRUE(brvn.canMint);

    // The quote failed: the card shows no price, and no "+" row of 0.
    state.mintBRVNAmount.reset();
    Rows noQuote = nft_mint_rules::rows(state, Big("3"), Big("60"));
    EXPECT_EQ(noQuote.nodeTokenPrice, "\u2014");
    EXPECT_FALSE(noQuote.plusQuote);

    // A closed dialog starts over, in a new generation.
    const quint64 generation = state.generation;
    state.reset();
    EXPECT_TRUE(state.isMintByBRV);
    EXPECT_TRUE(state.canMint);
    EXPECT_TRUE(state.mintFee == Big::zero());
    EXPECT_FALSE(state.mintBRVNAmount);
    EXPECT_EQ(state.mintWarning, "");
    EXPECT_EQ(state.generation, generation + 1);
}

} // namespace test_nft_mint_rules
