// What the swap tab decides without widgets or a chain, as tables.
#include <gtest/gtest.h>

#include "app/modules/convert/swap/SwapRules.h"
#include "core/eth/Units.h"
#include "support/QStringPrinting.h"

using namespace swap_rules;

namespace {
// Checks the pure decision functions of the swap tab by running tables of inputs with hand-worked
// results through them. Amounts start as decimal text, are turned into whole BigInt units here, go
// through a rule, and come back either as units or as display text. Several tests parse the
// display text again to prove on which side of the true value the rounding fell. The tests share
// no state and need no order; a new edge case is usually one more row in a table.
BigInt u(const char *amount)
{
    // One coin is 10^18 units, so "25" becomes 25 x 10^18 and "0.000000000000000001" becomes 1.
    return eth::parseEther(QString::fromLatin1(amount));
}
} // namespace

TEST(SwapRules, BoundsAreExactUnitsShownTowardTheUsersSide)
{
    // The unit columns are text because values such as 24875000000000000000 do not fit in a 64-bit
    // integer.
    struct Case
    {
        const char *quote;
        const char *minimumUnits, *minimumShown; // floor(q x 995 / 1000), shown rounded down
        const char *maximumUnits, *maximumShown; // ceil(q x 1005 / 1000), shown rounded up
    };
    for (const Case &c : QList<Case>{
             {"25", "24875000000000000000", "24.8750", "25125000000000000000", "25.1250"},
             {"0.00123", "1223850000000000", "0.0012", "1236150000000000", "0.0013"},
             {"0.00019", "189050000000000", "0.0001", "190950000000000", "0.0002"},
             // Below 0.0001: as many places as the first digit needs, never 0.
             {"0.00004", "39800000000000", "0.00003", "40200000000000", "0.00005"},
             {"0.0000504", "50148000000000", "0.00005", "50652000000000", "0.00006"},
             {"0.000000002", "1990000000", "0.000000001", "2010000000", "0.000000003"},
             {"0.1234567", "122839416500000000", "0.1228", "124073983500000000", "0.1241"},
             // A quote of 1 unit: nothing is left of the minimum.
             {"0.000000000000000001", "0", "0.0000", "2", "0.000000000000000002"},
             {"0", "0", "0.0000", "0", "0.0000"},
         }) {
        // Names the row in a failure message, since the expectations below share their lines
        // across the whole table.
        SCOPED_TRACE(c.quote);
        // The bound is 0.5% under the quote and its division drops the remainder: for a quote of 1
        // unit, 995 / 1000 leaves 0.
        const BigInt minimum = minimumReceiveUnits(u(c.quote));
        // The division rounds up here, so the same 1 unit gives 1005 / 1000 and becomes 2.
        const BigInt maximum = maximumPayUnits(u(c.quote));
        EXPECT_EQ(minimum, BigInt(c.minimumUnits));
        EXPECT_EQ(maximum, BigInt(c.maximumUnits));
        EXPECT_EQ(minimumText(minimum), c.minimumShown);
        // At 0.00004 the bound is 0.0000402; its first digit stands in the fifth place, so it is
        // shown with five places and rounded up to 0.00005.
        EXPECT_EQ(maximumText(maximum), c.maximumShown);
        // What the service is given reads back as the exact units.
        EXPECT_EQ(eth::parseEther(exactText(minimum)), minimum);
        // The shown text could not stand in for this one: 0.1240739835 is displayed as 0.1241,
        // which parses to a larger amount.
        EXPECT_EQ(eth::parseEther(exactText(maximum)), maximum);
    }
}

// An exact input's receive estimate never reads above the quote, an exact
// output's pay estimate never below it, and neither reads 0 for a quote above 0.
TEST(SwapRules, EstimatesLeanTowardTheUsersSideAndAreNeverZero)
{
    struct Case
    {
        const char *quote, *receive, *pay;
    };
    for (const Case &c : QList<Case>{{"25", "25.0000", "25.0000"},
                                     {"24.99999", "24.9999", "25.0000"},
                                     {"1.23456", "1.2345", "1.2346"},
                                     {"1.000000000000000001", "1.0000", "1.0001"},
                                     {"0.00019", "0.0001", "0.0002"},
                                     {"0.0000508", "0.00005", "0.00006"}, // 0.0009 BRVN's worth of BRV
                                     {"0.0000999", "0.00009", "0.00010"},
                                     {"0.000000002", "0.000000002", "0.000000002"},
                                     {"0.000000000000000001", "0.000000000000000001", "0.000000000000000001"},
                                     {"0", "0.0000", "0.0000"}}) {
        SCOPED_TRACE(c.quote);
        const BigInt quote = u(c.quote);
        const QString received = receiveEstimateText(quote);
        const QString paid = payEstimateText(quote);
        EXPECT_EQ(received, c.receive);
        // Rounding up may carry without changing the number of places: 0.0000999 needs five, and
        // its last 9 rolls over to give 0.00010.
        EXPECT_EQ(paid, c.pay);
        EXPECT_LE(eth::parseEther(received), quote);
        EXPECT_GE(eth::parseEther(paid), quote);
        // Compares two truth values, so a zero quote must still read as zero while a single unit
        // must not.
        EXPECT_EQ(eth::parseEther(received) > 0, quote > 0);
    }
}

// The threshold itself is excluded: 0.000000001 is 10^9 units and fails, one unit more passes. A
// missing quote counts as no liquidity, the same as zero.
TEST(SwapRules, LiquidityStartsAboveOneBillionth)
{
    EXPECT_FALSE(hasLiquidity(std::nullopt));
    EXPECT_FALSE(hasLiquidity(BigInt(0)));
    EXPECT_FALSE(hasLiquidity(u("0.0000000005")));
    EXPECT_FALSE(hasLiquidity(u("0.000000001")));
    EXPECT_TRUE(hasLiquidity(u("0.000000001000000001")));
    EXPECT_TRUE(hasLiquidity(u("0.000000002")));
}

TEST(SwapRules, MaxAndFourPlaces)
{
    struct Case
    {
        const char *balance, *max;
    };
    for (const Case &c : QList<Case>{{"12.34567", "12.3456"},
                                     {"0.00005", "0.0000"},
                                     {"0.0001", "0.0000"},
                                     {"0", "0.0000"},
                                     {"not a number", "0.0000"},
                                     {"1", "0.9999"},
                                     {"123456789012345678901234.5", "123456789012345678901234.4999"}}) {
        SCOPED_TRACE(c.balance);
        // A positive balance is not offered in full: "1" gives 0.9999 and "0.0001" gives 0.0000.
        // Text that is no number gives 0.0000, and the 24-digit balance keeps its last places,
        // which a double would lose.
        EXPECT_EQ(maxPay(c.balance), c.max);
    }
    // The coin keeps the swap's fee and is rounded down: never above the balance less the fee.
    struct CoinCase
    {
        const char *balance, *fee, *max;
    };
    for (const CoinCase &c : QList<CoinCase>{{"20", "0.000375", "19.9996"},
                                             {"12.34567", "0.0021", "12.3435"},
                                             {"0.00999999", "0.000001", "0.0099"},
                                             {"0.002", "0.002", "0.0000"},
                                             {"0.001", "0.0021", "0.0000"},
                                             {"", "0", "0.0000"}}) {
        SCOPED_TRACE(c.balance);
        // The fee comes off before the rounding: 12.34567 less 0.0021 is 12.34357, cut to 12.3435
        // where rounding to nearest would give 12.3436. A fee equal to or above the balance gives
        // 0.0000, not a negative amount.
        EXPECT_EQ(maxCoinPay(c.balance, u(c.fee)), c.max);
    }
    // Unlike the two maximum functions, this rounds to nearest, so its result can lie above the
    // input. It takes decimal text or units.
    EXPECT_EQ(fourPlaces(QString("1.23456")), "1.2346");
    EXPECT_EQ(fourPlaces(QString("2.12345")), "2.1235"); // half up
    EXPECT_EQ(fourPlaces(u("0.00004999")), "0.0000");
    EXPECT_EQ(fourPlaces(QString("x")), "0.0000");
}

TEST(SwapRules, BalanceChecksAreExact)
{
    struct Case
    {
        const char *balance, *amount;
        bool covers;
    };
    for (const Case &c : QList<Case>{{"0.5", "1", false},
                                     {"10", "10", true},
                                     {"10", "10.000000000000000001", false},
                                     {"1.000000000000000001", "1", true},
                                     {"", "1", false},
                                     {"5", "", true}}) {
        SCOPED_TRACE(std::string(c.balance) + " / " + c.amount);
        // The rows that differ by one unit would compare equal as doubles. Empty text counts as
        // zero on either side, so an empty balance does not cover 1, while an empty amount is
        // covered.
        EXPECT_EQ(covers(c.balance, c.amount), c.covers);
    }
    // The overload taking units must agree with the text one.
    EXPECT_TRUE(covers("10.02", u("10")));
    EXPECT_FALSE(covers("9.99", u("10")));
    EXPECT_TRUE(isPositive("0.0001"));
    EXPECT_FALSE(isPositive("0.0000"));
    EXPECT_FALSE(isPositive(" "));
}

TEST(SwapRules, PairModeAndOperation)
{
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(pairMode("BRV", "WBRV"), (PairMode{true, 0, "Wrap"}));
    EXPECT_EQ(pairMode("WBRV", "BRV"), (PairMode{true, 1, "Unwrap"}));
    EXPECT_EQ(pairMode("BRV", "BRVN"), PairMode{});
    EXPECT_EQ(pairMode("brv", "WBRV"), PairMode{}); // tickers compare exactly

    using enum Operation;
    struct Case
    {
        bool payToken, receiveToken;
        // Mode 1 selects the operation with the E on the paid side, mode 2 the one with it on the
        // received side. Mode 0, or a pair with no token in it, selects None.
        int editMode;
        Operation op;
    };
    for (const Case &c : QList<Case>{{false, true, 1, ECoinToToken},
                                     {false, true, 2, CoinToEToken},
                                     {true, false, 1, ETokenToCoin},
                                     {true, false, 2, TokenToECoin},
                                     {true, true, 1, ETokenToToken},
                                     {true, true, 2, TokenToEToken},
                                     {false, false, 1, None},
                                     {true, true, 0, None}}) {
        SCOPED_TRACE(testing::Message() << c.payToken << c.receiveToken << c.editMode);
        EXPECT_EQ(operationFor(c.payToken, c.receiveToken, c.editMode), c.op);
    }
}

// The pattern has to let half-typed text through, such as "" and "12.", or the user could not get
// to "12.5". It stops at 18 decimals because a 19th would be smaller than one unit.
TEST(SwapRules, TheAmountPattern)
{
    struct Case
    {
        const char *text;
        bool accepted;
    };
    for (const Case &c : QList<Case>{{"", true},
                                     {"0", true},
                                     {"12", true},
                                     {"12.", true},
                                     {"12.5", true},
                                     {"1.123456789012345678", true},
                                     {"1.1234567890123456789", false},
                                     {".5", false},
                                     {"1.2.3", false},
                                     {"-1", false},
                                     {"1e5", false},
                                     {" 1", false},
                                     {"1,5", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(acceptsInput(c.text), c.accepted);
    }
}

TEST(SwapRules, ThePickerLeavesOutBothSides)
{
    // Only the ticker is filled in, as the picker's choice here rests on it alone.
    auto asset = [](const char *ticker) {
        Asset a;
        a.ticker = ticker;
        return a;
    };
    const QList<Asset> all = {asset("BRV"), asset("BRVN"), asset("WBRV")};
    const QList<Asset> offered = pickable(all, "BRV", "BRVN");
    // Stops the test here if the list is empty, because at(0) below needs an element.
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.at(0).ticker, "WBRV");
    // With just the two chosen assets in the list, nothing is left to offer.
    EXPECT_TRUE(pickable(all.mid(0, 2), "BRV", "BRVN").isEmpty());
}
