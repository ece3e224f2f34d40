// The balance run on a local chain: coin rows of every wallet on every
// listed chain, a chain that cannot be reached skipped.
#include <gtest/gtest.h>

#include "SyncFixture.h"
#include "support/Deploy.h"
#include "support/Ganache.h"

using testing_support::Ganache;

namespace {

const QString kRich = QStringLiteral("0x00000000000000000000000000000000000000f1");
const QString kEmpty = QStringLiteral("0x00000000000000000000000000000000000000f2");

// The database is new for each test but the chain is shared, so coins and contracts from earlier
// tests may still be there. Tests deploy their own tokens and look row ids up instead of assuming
// them.
class BalanceRunTest : public sync_test::SyncTest
{
protected:
    Ganache &chain = Ganache::shared();

    void SetUp() override
    {
        // Main network on the chain; Polygon (as every chain by default) where nothing answers.
        setSetting("mainnetRpcUrl", chain.rpcUrl());
        // Must follow setSetting(): the chain rows take their RPC URLs when start() seeds them.
        start();
    }

    // Sorted by wallet, chain and asset type, so a wallet's coin row stands before its token rows
    // and the result does not depend on the order of writing.
    QList<QStringList> balances()
    {
        return rows(QStringLiteral("SELECT walletId, assetId, walletBalance, chainId, assetType, balanceLastUpdate "
                                   "FROM balance ORDER BY walletId, chainId, assetType, assetId"));
    }
    // A fresh token whose deployer (account 0) sends `units` to `holder`.
    QString tokenHolding(const char *artifact, const QString &holder, const BigInt &units)
    {
        const QString token = testing_support::deployTestContract(chain, QString::fromLatin1(artifact),
                                                                  {"Token", "TKN", BigInt("1000000000000000000000")});
        // The call data is built by hand: 4 bytes of selector, then the address and the amount,
        // each padded on the left to 64 hex digits. 2500000 is 2625a0 in hex, 6 digits, so 58
        // zeros go before it.
        const QString amount = QString::fromStdString(units.str(0, std::ios_base::hex));
        const QByteArray transfer = QByteArray::fromHex(
            ("a9059cbb" + QString(24, u'0') + holder.mid(2) + QString(64 - amount.size(), u'0') + amount).toLatin1());
        chain.sendTransaction(0, token, 0, transfer);
        return token;
    }
    QString tokenRowId(const QString &contract)
    {
        // Taking the first row without a check needs the token to have been added with the
        // contract address in this same spelling.
        return rows(QStringLiteral("SELECT id FROM token WHERE tokenContract = ?"), {contract})[0][0];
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

TEST_F(BalanceRunTest, CoinAndTokenBalancesOfEveryWalletAsTextOfADouble)
{
    // The shared chain may have paid this address before; sending only at zero keeps the balance
    // at exactly 1.5 coins.
    if (chain.balance(kRich) == 0)
        chain.sendTransaction(0, kRich, BigInt("1500000000000000000"));
    const QString t18 = tokenHolding("TestToken", kRich, BigInt("2500000000000000000"));
    const QString t6 = tokenHolding("SixDecimalToken", kRich, BigInt(2500000));
    run(controller->addToken(QStringLiteral("T18"), QStringLiteral("T18"), std::nullopt, 18, t18, QStringLiteral("9898")));
    // T6 is added with 0 where T18 passes 18, yet 2.5 is expected for both. 2500000 units give 2.5
    // only when divided by 10^6, so the 0 must not be used as the scale.
    run(controller->addToken(QStringLiteral("T6"), QStringLiteral("T6"), std::nullopt, 0, t6, QStringLiteral("9898")));
    // On the unreachable chain: never written.
    run(controller->addToken(QStringLiteral("P"), QStringLiteral("P"), std::nullopt, 18,
                             QStringLiteral("0x00000000000000000000000000000000000000d1"), QStringLiteral("137")));
    const QString rich = QString::number(addWallet(kRich));
    const QString empty = QString::number(addWallet(kEmpty));
    const QString main = chainRowId("9898");
    const QString polygon = chainRowId("137");
    // A balance that cannot be read keeps its last value.
    run(controller->updateBalance(polygon, rich, QStringLiteral("7.0"), QStringLiteral("137"), false));

    run(controller->balanceRun());

    const QString id18 = tokenRowId(t18);
    const QString id6 = tokenRowId(t6);
    // A balance of zero that was read is stored as "0.0", while a balance that could not be read
    // adds no row: the second wallet has three rows and none for Polygon.
    EXPECT_EQ(balances(), (QList<QStringList>{
                              {rich, polygon, "7.0", "137", "0", "true"},
                              {rich, main, "1.5", "9898", "0", "true"},
                              {rich, id18, "2.5", "9898", "1", "true"},
                              {rich, id6, "2.5", "9898", "1", "true"},
                              // Written after the first wallet's Polygon requests failed.
                              {empty, main, "0.0", "9898", "0", "true"},
                              {empty, id18, "0.0", "9898", "1", "true"},
                              {empty, id6, "0.0", "9898", "1", "true"},
                          }));
}
