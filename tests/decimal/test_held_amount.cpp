// The convert tabs' rule for a balance: rounded down, never shown above what
// is held.
#include <gtest/gtest.h>

#include "core/eth/Units.h"
#include "core/utils/HeldAmount.h"
#include "support/QStringPrinting.h"

TEST(HeldAmount, RoundsDownToItsPlaces)
{
    // A value type per row lets one loop cover every rule; a row is a balance as text and the text
    // expected at the default four places.
    struct Case
    {
        const char *balance, *shown;
    };
    // Digits past the fourth place are dropped, not rounded: 521.85899 gives 521.8589, where
    // rounding to nearest would give 521.8590. Empty, unreadable or absurdly large text gives
    // 0.0000 instead of an error.
    for (const Case &c : QList<Case>{{"9994.99997", "9994.9999"},
                                     {"521.85899", "521.8589"},
                                     {"10.799806281872706108", "10.7998"},
                                     {"0.00009999", "0.0000"},
                                     {"12", "12.0000"},
                                     {"5e-7", "0.0000"},      // a double's text from the store
                                     {"1.5e+3", "1500.0000"}, // likewise
                                     {"", "0.0000"},
                                     {"abc", "0.0000"},
                                     {"1e999999999", "0.0000"}}) {
        SCOPED_TRACE(c.balance);
        EXPECT_EQ(held_amount::roundedDown(QString::fromLatin1(c.balance)), c.shown);
    }
    // For text the second argument is the number of places.
    EXPECT_EQ(held_amount::roundedDown(QStringLiteral("1.23456789"), 6), "1.234567");
    // For a BigInt it is the unit's decimals instead, and the places stay at four.
    EXPECT_EQ(held_amount::roundedDown(eth::parseEther(QStringLiteral("9994.99997")), 18), "9994.9999");
    // 123456789 units at 6 decimals are 123.456789, cut to 123.4567.
    EXPECT_EQ(held_amount::roundedDown(BigInt(123456789), 6), "123.4567");
    EXPECT_EQ(held_amount::roundedDown(BigInt(12), 2), "0.1200");
}

TEST(HeldAmount, ExactTextKeepsEveryDigitAndNoTrailingZero)
{
    // Built from text because the number is above 9223372036854775807, the largest signed 64-bit
    // integer.
    EXPECT_EQ(held_amount::exactText(BigInt("10799806281872706108"), 18), "10.799806281872706108");
    EXPECT_EQ(held_amount::exactText(eth::parseEther(QStringLiteral("20")), 18), "20");
    EXPECT_EQ(held_amount::exactText(eth::parseEther(QStringLiteral("12.5")), 18), "12.5");
    EXPECT_EQ(held_amount::exactText(BigInt(1), 18), "0.000000000000000001");
    EXPECT_EQ(held_amount::exactText(BigInt(0), 18), "0");
    // Without decimals the zeros belong to the whole number, so they must stay.
    EXPECT_EQ(held_amount::exactText(BigInt(1200), 0), "1200");
}
