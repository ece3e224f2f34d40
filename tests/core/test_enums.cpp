/*
 * Checks the enum helpers: codes count from 0 in declaration order, toString() joins type and
 * value with a dot, bareName() cuts that back to the value, and name() gives the value directly.
 */
#include <gtest/gtest.h>

#include "core/models/Enums.h"

TEST(Enums, CodesFollowDeclarationOrderAndTextFormsCarryTheTypeName)
{
    EXPECT_EQ(enums::code(Status::Pending), 0);
    EXPECT_EQ(enums::code(Status::Failed), 3);
    EXPECT_EQ(enums::code(ActionType::Cancel), 2);
    EXPECT_EQ(enums::code(AssetType::token), 1);
    EXPECT_EQ(enums::toString(AssetType::normal), QStringLiteral("AssetType.normal"));
    EXPECT_EQ(enums::toString(Status::Pending), QStringLiteral("Status.Pending"));
    EXPECT_EQ(enums::bareName(enums::toString(Coins::BRV)), QStringLiteral("BRV"));
    EXPECT_EQ(enums::name(WalletType::contract), QStringLiteral("contract"));
}
