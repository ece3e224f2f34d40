// The wallet's background work (DBController's ready step: token list,
// balances, prices, history import) against the profile fills what the home
// screen follows, and takes in a transfer made on the chain afterwards.
#include <gtest/gtest.h>

#include <map>

#include "NetworkTest.h"
#include "core/decimal/Big.h"
#include "core/eth/Units.h"
#include "store/DBController.h"

using localnet_test::units;
using testing_support::LocalNetwork;
using testing_support::runTask;

namespace {

// What the home screen shows of one asset: balance (whole units) and price.
struct Shown
{
    // Compared exactly by the defaulted operator; both sides are parsed from decimal text, and the
    // same text gives the same double.
    double balance = 0;
    QString price;
    bool operator==(const Shown &) const = default;
};
using Asset = std::pair<qint64, QString>; // asset type, asset id

std::ostream &operator<<(std::ostream &os, const Shown &s)
{
    return os << s.balance << " at " << s.price.toStdString();
}

// Goes through decimal text, so 1500000000000000000 units become 1.5.
double whole(const BigInt &amount)
{
    return eth::formatUnits(amount, 18).toDouble();
}

class BackgroundRefreshTest : public localnet_test::NetworkTest
{
protected:
    // The base class is built first and destroyed last, so the temporary root exists before
    // constructDb runs, and api outlives the controller that was given its address.
    BackgroundRefreshTest() : controller(constructDb()) { controller.setApiService(&api); }

    // Balance rows of a network with their prices, kept current by a watched read.
    struct Follow
    {
        std::map<Asset, Shown> shown;
        WatchHandle<QList<GetWalletBalanceByChinIdResult>> watch;
    };
    void follow(Follow &f, const Chain &chain)
    {
        // The callback keeps a reference to f, so a Follow must stay in place while it is watched.
        // An event without a value leaves the last rows standing.
        f.watch = controller.getBalanceByChain(chain, [&f](const WatchEvent<QList<GetWalletBalanceByChinIdResult>> &e) {
            if (!e.value)
                return;
            // The map is rebuilt from the event's list; otherwise an asset that left the list
            // would stay shown.
            f.shown.clear();
            for (const auto &row : *e.value)
                f.shown[{row.assetType.value_or(0), row.assetId}] = {row.walletBalance.toDouble(),
                                                                     row.price.value_or(QString())};
        });
    }

    // Finds the id by ticker, and gives an empty string as long as the token has no row, so the
    // wait below asks again on each pass.
    QString tokenId(const QString &chainId, const QString &symbol)
    {
        for (const Token &t : runTask(controller.getTokensByChainID(chainId)))
            if (t.tokenTicker == symbol)
                return QString::number(t.id);
        return {};
    }

    DBController controller;
};

} // namespace

TEST_F(BackgroundRefreshTest, FillsBalancesPricesAndHistoryAndFollowsANewTransfer)
{
    const QList<Chain> chains = runTask(controller.getAllChain());
    ASSERT_EQ(chains.size(), 2);
    const Chain &own = chains[0];
    const Chain &polygon = chains[1];
    ASSERT_EQ(own.primaryRPCUrl, net.chain().rpcUrl());
    ASSERT_EQ(polygon.primaryRPCUrl, net.polygon().rpcUrl());
    const QString wallet = net.fundedAddress();
    runTask(controller.addNewWallet(QStringLiteral("Local"), wallet, QStringLiteral("m"), QStringLiteral("k"),
                                    QStringLiteral("p")));

    Follow ownShown, polygonShown;
    follow(ownShown, own);
    follow(polygonShown, polygon);
    QList<CoinTrx> coinRows;
    const auto coinWatch = controller.coinTrxStream(QString::number(own.id), wallet, [&](const auto &e) {
        if (e.value)
            coinRows = *e.value;
    });
    controller.setIntervals({100, 100});
    controller.onReady();

    // BRVN is priced at the pool's rate (v2 formula, 0.3 % fee) times BRV.
    const QString brv = QStringLiteral("2.500000000000000000");
    // Selling 1 BRVN into reserves of 4000 BRVN and 200 BRV gives 199400 / 4000997, about
    // 0.0498376 BRV, or 0.124594 at a BRV price of 2.5. One factor of 10^18 cancels in the
    // division, so the result is still in units, rounded down.
    const BigInt out = units("1") * 997 * units("200") / (units("4000") * 1000 + units("1") * 997);
    // Prices are compared as text, so even the last digits count; the amount passes through a
    // double before the multiplication.
    const QString brvn = Big(eth::unitsToWholeCoinsDouble(out)).times(Big(LocalNetwork::kBrvUsd)).toStringAsFixed(18);
    const QString matic = QStringLiteral("0.800000000000000000");
    QString brvnId, wbrvId, wmaticId;
    // Both expectations read the chain anew at each call and hold the token ids by reference, so
    // they follow later transfers and ids found later. The coin is keyed by type 0 and its chain's
    // id, a token by type 1 and its row id.
    const auto expectedOwn = [&] {
        return std::map<Asset, Shown>{{{0, QString::number(own.id)}, {whole(net.coinBalance(9898, wallet)), brv}},
                                      {{1, brvnId}, {whole(net.tokenBalance(QStringLiteral("BRVN"), wallet)), brvn}},
                                      {{1, wbrvId}, {whole(net.tokenBalance(QStringLiteral("WBRV"), wallet)), brv}}};
    };
    const auto expectedPolygon = [&] {
        return std::map<Asset, Shown>{{{0, QString::number(polygon.id)}, {whole(net.coinBalance(137, wallet)), matic}},
                                      {{1, wmaticId}, {whole(net.tokenBalance(QStringLiteral("WMATIC"), wallet)), matic}}};
    };
    // Status and isNotified must both be 1, so a row with the right parties and amount alone does
    // not count.
    const auto hasRow = [&](const QString &from, const QString &to, const char *value) {
        for (const CoinTrx &row : coinRows)
            if (row.fromAddress == from && row.toAddress == to && row.value == QLatin1String(value) && row.status == 1
                && row.isNotified == 1)
                return true;
        return false;
    };

    testing_support::waitUntil([&] {
        // The ids come first because the expected maps are keyed by them; while BRVN and WBRV are
        // both unknown, their two keys fall together into one entry.
        brvnId = tokenId(QStringLiteral("9898"), QStringLiteral("BRVN"));
        wbrvId = tokenId(QStringLiteral("9898"), QStringLiteral("WBRV"));
        wmaticId = tokenId(QStringLiteral("137"), QStringLiteral("WMATIC"));
        return ownShown.shown == expectedOwn() && polygonShown.shown == expectedPolygon()
               && hasRow(net.address(LocalNetwork::kDeployerIndex), wallet, "5.000000000000000000");
    });
    EXPECT_EQ(ownShown.shown, expectedOwn());
    EXPECT_EQ(polygonShown.shown, expectedPolygon());
    // Coin history: the payment received and the coins wrapped.
    EXPECT_TRUE(hasRow(net.address(LocalNetwork::kDeployerIndex), wallet, "5.000000000000000000"));
    EXPECT_TRUE(hasRow(wallet, net.wrappedCoin(), "10.000000000000000000"));

    // A transfer made now shows in the balances at the next tick and in the
    // history at the next import (the app's periodic task starts one every
    // 120 s).
    const QString recipient = localnet_test::freshAddress();
    net.transferCoin(9898, recipient, units("1.25"));
    const QString tokenHash = net.transferToken(QStringLiteral("BRVN"), recipient, units("7"));
    QList<TokenTrx> tokenRows;
    // Opened only now because the stream is picked by the token id that the wait above found.
    const auto tokenWatch = controller.tokenTrxStream(brvnId, wallet, [&](const auto &e) {
        if (e.value)
            tokenRows = *e.value;
    });
    runTask(controller.updateTrxData());
    const auto hasTokenRow = [&] {
        // The hash ties the row to this one transfer, and a fee of 0 is not accepted as filled in.
        for (const TokenTrx &row : tokenRows)
            if (row.hash == tokenHash && row.toAddress == recipient && row.value == QLatin1String("7.000000000000000000")
                && row.status == 1 && row.fee != QLatin1String("0"))
                return true;
        return false;
    };
    testing_support::waitUntil([&] {
        // The expected balances are read again here, so they already lack the 1.25 coins, the 7
        // BRVN and whatever gas was paid.
        return ownShown.shown == expectedOwn() && hasRow(wallet, recipient, "1.250000000000000000") && hasTokenRow();
    });
    EXPECT_EQ(ownShown.shown, expectedOwn());
    EXPECT_TRUE(hasRow(wallet, recipient, "1.250000000000000000"));
    EXPECT_TRUE(hasTokenRow());
    controller.onClose();
}
