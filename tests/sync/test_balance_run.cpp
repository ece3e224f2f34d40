// The balance run on a local chain: coin rows of every wallet on every
// listed chain, a chain that cannot be reached skipped.
#include <gtest/gtest.h>

#include "SyncFixture.h"
#include "support/Ganache.h"

using testing_support::Ganache;

namespace {

const QString kRich = QStringLiteral("0x00000000000000000000000000000000000000f1");
const QString kEmpty = QStringLiteral("0x00000000000000000000000000000000000000f2");

class BalanceRunTest : public sync_test::SyncTest
{
protected:
    Ganache &chain = Ganache::shared();

    void SetUp() override
    {
        // Main network on the chain; Polygon where nothing answers.
        setSetting("mainnetRpcUrl", chain.rpcUrl());
        setSetting("polygonRpcUrl", sync_test::closedOrigin());
        start();
    }

    QList<QStringList> balances()
    {
        return rows(QStringLiteral("SELECT walletId, assetId, walletBalance, chainId, assetType, balanceLastUpdate "
                                   "FROM balance ORDER BY walletId, chainId, assetType, assetId"));
    }
    QString chainRowId(const char *chainId)
    {
        return rows(QStringLiteral("SELECT id FROM chain WHERE chainId = ?"), {QString::fromLatin1(chainId)})[0][0];
    }
};

} // namespace

TEST_F(BalanceRunTest, NoWalletsWritesNothing)
{
    run(controller->balanceRun());
    EXPECT_TRUE(balances().isEmpty());
}

TEST_F(BalanceRunTest, CoinBalancesOfEveryWalletAsTextOfADouble)
{
    if (chain.balance(kRich) == 0)
        chain.sendTransaction(0, kRich, BigInt("1500000000000000000"));
    const QString rich = QString::number(addWallet(kRich));
    const QString empty = QString::number(addWallet(kEmpty));
    const QString main = chainRowId("9898");
    const QString polygon = chainRowId("137");
    // A balance that cannot be read keeps its last value.
    run(controller->updateBalance(polygon, rich, QStringLiteral("7.0"), QStringLiteral("137"), false));

    run(controller->balanceRun());

    EXPECT_EQ(balances(), (QList<QStringList>{
                              {rich, polygon, "7.0", "137", "0", "true"},
                              {rich, main, "1.5", "9898", "0", "true"},
                              // Written after the first wallet's Polygon request failed.
                              {empty, main, "0.0", "9898", "0", "true"},
                          }));
}
