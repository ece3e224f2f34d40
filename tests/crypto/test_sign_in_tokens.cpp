// The node service's sign-in tokens as stored: protected under the
// installation secret key, plain legacy values still read.
#include <gtest/gtest.h>

#include "core/settings/InstallSettings.h"
#include "core/storage/SignInTokens.h"
#include "core/storage/Storage.h"
#include "support/QStringPrinting.h"
#include "support/TaskRunner.h"
#include "support/TempRoot.h"

using testing_support::runTask;

namespace {
class SignInTokensTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(openStorage(root.dataFolder()), QString()); }
    void TearDown() override { closeStorage(); }
    testing_support::TempRoot root;
};
const QString kToken = QStringLiteral("eyJhbGciOi.token.value");
} // namespace

TEST_F(SignInTokensTest, StoredProtectedAndOpenedAgain)
{
    ASSERT_EQ(runTask(sign_in_tokens::store(kToken, QStringLiteral("refresh-1"))), QString());
    const QString stored = storage().read(sign_in_tokens::kUserToken).toString();
    EXPECT_TRUE(stored.startsWith(sign_in_tokens::kProtectedMarker));
    EXPECT_FALSE(stored.contains(kToken));
    EXPECT_EQ(runTask(sign_in_tokens::userToken()), kToken);
    EXPECT_EQ(runTask(sign_in_tokens::reveal(storage().read(sign_in_tokens::kRefreshToken))), QStringLiteral("refresh-1"));
    // A fresh nonce each time: the same token never looks the same twice.
    EXPECT_NE(runTask(sign_in_tokens::protect(kToken)), runTask(sign_in_tokens::protect(kToken)));
}

TEST_F(SignInTokensTest, WhatAStoredValueGives)
{
    const QString protectedText = runTask(sign_in_tokens::protect(kToken));
    // One character near the end made another (replacing it with a fixed
    // one would leave it as it was whenever it was that one already).
    QString damaged = protectedText;
    const qsizetype at = damaged.size() - 3;
    damaged[at] = damaged.at(at) == u'0' ? u'1' : u'0';
    struct Case
    {
        const char *name;
        QJsonValue stored;
        QString token;
    };
    const Case cases[] = {
        {"protected", protectedText, kToken},
        {"plain, from an earlier version", QStringLiteral("legacy-plain"), QStringLiteral("legacy-plain")},
        {"absent", QJsonValue(QJsonValue::Undefined), QString()},
        {"not a text", QJsonValue(5), QString()},
        {"damaged", damaged, QString()},
        {"marker only", sign_in_tokens::kProtectedMarker, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runTask(sign_in_tokens::reveal(c.stored)), c.token);
    }
    // Another installation's key does not open it.
    InstallSettings::instance().setValue(QStringLiteral("installationSecretKey"), QStringLiteral("ab").repeated(32));
    EXPECT_EQ(runTask(sign_in_tokens::reveal(protectedText)), QString());
}

TEST_F(SignInTokensTest, NothingIsStoredWithoutAnInstallationKey)
{
    InstallSettings::instance().setValue(QStringLiteral("installationSecretKey"), QString());
    EXPECT_NE(runTask(sign_in_tokens::store(kToken, kToken)), QString());
    EXPECT_FALSE(storage().contains(sign_in_tokens::kUserToken));
}
