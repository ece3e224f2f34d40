// The one check numbers from outside pass before they become Big or integers.
#include <QList>
#include <gtest/gtest.h>

#include "core/decimal/OutsideNumber.h"

TEST(OutsideNumber, LimitsOfLengthExponentAndSign)
{
    const QString longest = QString(outside_number::kMaxLength, u'9');
    const QList<std::pair<QString, bool>> cases = {
        {longest, true},
        {longest + u'9', false},
        {QStringLiteral(" ") + longest + QStringLiteral(" "), true}, // spaces aside
        {QStringLiteral("1e100"), true},
        {QStringLiteral("1E-100"), true},
        {QStringLiteral("1e+101"), false},
        {QStringLiteral("1e-101"), false},
        {QStringLiteral("1e") + QString(90, u'0') + QStringLiteral("1"), true}, // leading zeros of the exponent
        {QStringLiteral("2.5e99999999999999999999999"), false},
        {QStringLiteral("-1"), false},
        {QStringLiteral("0x1e5"), true}, // a hex digit, not an exponent
        {QStringLiteral("abc"), true},   // not a number: left to the readers
    };
    for (const auto &[text, accepted] : cases) {
        SCOPED_TRACE(text.left(30).toStdString());
        if (accepted)
            EXPECT_NO_THROW(outside_number::check(text));
        else
            EXPECT_THROW(outside_number::check(text), outside_number::OutOfRange);
    }
    EXPECT_EQ(outside_number::toBig(QStringLiteral("1.5e2")).toString(), QStringLiteral("150"));
    EXPECT_THROW((void)outside_number::toBig(QStringLiteral("0x1a")), BigError);
}
