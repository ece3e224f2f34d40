// The rule for a figure to be paid: rounded up, never shown below what is
// paid, and the amount display's cut lifted to the place where it cuts.
#include <gtest/gtest.h>

#include "core/decimal/Big.h"
#include "core/eth/Units.h"
#include "core/utils/CUtil.h"
#include "core/utils/PaidAmount.h"
#include "support/QStringPrinting.h"

namespace test_paid_amount {

TEST(PaidAmount, RoundsUpToItsPlaces)
{
    struct Case
    {
        const char *amount, *shown;
    };
    // Any nonzero digit past the fourth place lifts the last one kept: 1.234542 gives 1.2346, and
    // 9.99999 carries into the whole part as 10.0000. An exact 1.2345 is not lifted, and
    // unreadable text counts as zero.
    for (const Case &c : QList<Case>{{"1.234542", "1.2346"},
                                     {"1.2345", "1.2345"},
                                     {"9.99999", "10.0000"},
                                     {"0.00000001", "0.0001"},
                                     {"12", "12.0000"},
                                     {"0", "0.0000"},
                                     {"4.2e-5", "0.0001"},
                                     {"abc", "0.0000"}}) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(paid_amount::roundedUp(QString::fromLatin1(c.amount)), c.shown);
    }
    EXPECT_EQ(paid_amount::roundedUp(eth::parseEther(QStringLiteral("3.123401")), 18), "3.1235");
    // The arguments after the units are the decimals, then the places; with 18 of both nothing is
    // cut, so a single unit stays as it is.
    EXPECT_EQ(paid_amount::roundedUp(BigInt(1), 18, 18), "0.000000000000000001");
    // 123.456789 at two places goes up to 123.46.
    EXPECT_EQ(paid_amount::roundedUp(BigInt(123456789), 6, 2), "123.46");
}

// What the amount display draws of `shownAtLeast` never reads below the amount.
TEST(PaidAmount, ShownAtLeastLiftsWhatTheDisplayWouldCut)
{
    struct Case
    {
        const char *amount, *text;
    };
    // The cut depends on the zeros after the point: 0.00012345 keeps four digits after its three
    // zeros, 1234, and the 5 left over lifts them to 1235. Text that needs no cut is not padded,
    // so 5 stays 5.
    for (const Case &c : QList<Case>{{"1.234542", "1.2346"},
                                     {"1.2345", "1.2345"},
                                     {"1.000021", "1.000021"},       // the display shows it whole: 1.0{4}21
                                     {"1.0000999999", "1.00010000"}, // carried: 1.0{3}1000
                                     {"0.00012345", "0.0001235"},
                                     {"0.000042", "0.000042"},
                                     {"5", "5"},
                                     {"0", "0"},
                                     {"4.2e-5", "0.000042"},
                                     {"not a number", "0.00"}}) {
        SCOPED_TRACE(c.amount);
        const QString text = paid_amount::shownAtLeast(QString::fromLatin1(c.amount));
        EXPECT_EQ(text, c.text);
        // There is no amount to compare with here, so only the fallback text is checked.
        if (QString::fromLatin1(c.amount) == QStringLiteral("not a number"))
            continue;
        const AmountDisplay shown = CUtil::amountDisplay(text);
        // The compressed form stores a run of zeros as a count. Writing them out again makes it
        // readable as a number: "1." with four zeros and "21" is 1.000021.
        const QString drawn = shown.compressed
                                  ? shown.integerWithPoint + QString(shown.zeroCount, QLatin1Char('0')) + shown.digits
                                  : shown.text;
        // Compared as Big, so trailing zeros don't matter and no digit is lost to a double.
        EXPECT_TRUE(Big(drawn).gte(Big(QString::fromLatin1(c.amount)))) << drawn.toStdString();
    }
}

} // namespace test_paid_amount
