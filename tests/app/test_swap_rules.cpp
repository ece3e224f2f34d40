// What the swap tab decides without widgets or a chain, as tables.
#include <gtest/gtest.h>

#include "app/modules/convert/swap/SwapRules.h"
#include "core/eth/Units.h"
#include "support/QStringPrinting.h"

using namespace swap_rules;

namespace {
BigInt u(const char *amount)
{
    return eth::parseEther(QString::fromLatin1(amount));
}
} // namespace

TEST(SwapRules, BoundsAreHalfAPerCentAtFourPlaces)
{
    struct Case
    {
        const char *quote, *minimum, *maximum;
    };
    for (const Case &c : QList<Case>{{"25", "24.8750", "25.1250"},
                                     {"10", "9.9500", "10.0500"},
                                     {"0.1234567", "0.1228", "0.1241"},
                                     {"0", "0.0000", "0.0000"},
                                     {"123456789.123456789", "122839505.1778", "124074073.0691"}}) {
        SCOPED_TRACE(c.quote);
        EXPECT_EQ(minimumReceive(u(c.quote)), c.minimum);
        EXPECT_EQ(maximumPay(u(c.quote)), c.maximum);
    }
}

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
        EXPECT_EQ(maxPay(c.balance), c.max);
    }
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
        EXPECT_EQ(covers(c.balance, c.amount), c.covers);
    }
    EXPECT_TRUE(covers("10.02", u("10")));
    EXPECT_FALSE(covers("9.99", u("10")));
    EXPECT_TRUE(isPositive("0.0001"));
    EXPECT_FALSE(isPositive("0.0000"));
    EXPECT_FALSE(isPositive(" "));
}

TEST(SwapRules, PairModeAndOperation)
{
    EXPECT_EQ(pairMode("BRV", "WBRV"), (PairMode{true, 0, "Wrap"}));
    EXPECT_EQ(pairMode("WBRV", "BRV"), (PairMode{true, 1, "Unwrap"}));
    EXPECT_EQ(pairMode("BRV", "BRVN"), PairMode{});
    EXPECT_EQ(pairMode("brv", "WBRV"), PairMode{}); // tickers compare exactly

    using enum Operation;
    struct Case
    {
        bool payToken, receiveToken;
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
    auto asset = [](const char *ticker) {
        Asset a;
        a.ticker = ticker;
        return a;
    };
    const QList<Asset> all = {asset("BRV"), asset("BRVN"), asset("WBRV")};
    const QList<Asset> offered = pickable(all, "BRV", "BRVN");
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.at(0).ticker, "WBRV");
    EXPECT_TRUE(pickable(all.mid(0, 2), "BRV", "BRVN").isEmpty());
}
