// Stored counts (nonces, chain ids) are read only from plain decimal digits:
// what was written by another version or by hand and reads otherwise is no
// count at all, not a nearby number.
#include <gtest/gtest.h>

#include "core/common/DecimalText.h"

TEST(PlainCount, ReadsOnlyPlainDecimalDigits)
{
    struct Case
    {
        const char *text;
        std::optional<BigInt> count;
    };
    const Case cases[] = {
        {"0", BigInt(0)},
        {"42", BigInt(42)},
        {"99999999999999999999", BigInt("99999999999999999999")}, // 20 digits
        {"", std::nullopt},
        {"123456789012345678901", std::nullopt}, // 21 digits
        {"+5", std::nullopt},
        {"-5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"0x5", std::nullopt},
        {"1e3", std::nullopt},
        {"١٢", std::nullopt}, // digits of another script
    };
    for (const Case &c : cases)
        EXPECT_EQ(plainCount(QString::fromUtf8(c.text)), c.count) << c.text;
}
