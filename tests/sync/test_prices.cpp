// Coin prices from the maker's API and the public price API, and the price
// run that writes them.
#include <QJsonObject>
#include <gtest/gtest.h>

#include "SyncFixture.h"
#include "core/decimal/Big.h"
#include "core/eth/Units.h"
#include "support/Deploy.h"
#include "support/UniswapFixture.h"

using sync_test::json;
using testing_support::HttpFake;
using testing_support::LogCapture;

namespace {

// Replies are routed by path alone, so the query of the MATIC request is not part of this
// constant; FiatPriceRules checks it through the request's target.
const QString kBrvPath = QStringLiteral("/api/v1/price/brvPrice");
const QString kBrvnPath = QStringLiteral("/api/v1/price/brvnPrice");
const QString kMaticPath = QStringLiteral("/api/v3/simple/price");

class PriceTest : public sync_test::SyncTest
{};

// Names a value in failure messages. Numbers are written in Qt's short form (1e300 becomes
// "1e+300"), and the cut at 30 characters keeps the 100000-digit text from flooding the output.
std::string traceText(const QJsonValue &value)
{
    return (value.isString() ? value.toString() : QString::number(value.toDouble())).left(30).toStdString();
}

} // namespace

TEST_F(PriceTest, FiatPriceRules)
{
    // A price of nullopt means the answer is refused. The logged flag splits the refusals into
    // quiet ones and ones that must leave an error line.
    struct Case
    {
        const char *name;
        Coins coin;
        HttpFake::Reply reply;
        std::optional<QString> price;
        bool logged;
    };
    // The two sources differ in what they log. For BRV a failed request, a false status or missing
    // data is quiet, while null data or a body that is not a map is logged. For MATIC the failed
    // request is logged, but a body without its coin is quiet. Accepted prices always come back as
    // text with 18 decimals, so 0.0123 becomes "0.012300000000000000".
    const Case cases[] = {
        {"status true", Coins::BRV, HttpFake::Reply::json(json(R"({"status": true, "data": 0.0123})")),
         QStringLiteral("0.012300000000000000"), false},
        {"status as text", Coins::BRV, HttpFake::Reply::json(json(R"({"status": "true", "message": "", "data": "1.5"})")),
         QStringLiteral("1.500000000000000000"), false},
        {"brvn", Coins::BRVN, HttpFake::Reply::json(json(R"({"status": true, "data": "2"})")),
         QStringLiteral("2.000000000000000000"), false},
        {"status false", Coins::BRV, HttpFake::Reply::json(json(R"({"status": false, "data": "1"})")), std::nullopt, false},
        {"no data", Coins::BRV, HttpFake::Reply::json(json(R"({"status": true})")), std::nullopt, false},
        {"failed request", Coins::BRV, HttpFake::Reply::json(QJsonObject{}, 500), std::nullopt, false},
        {"data not a number", Coins::BRV, HttpFake::Reply::json(json(R"({"status": true, "data": null})")), std::nullopt,
         true},
        {"body not a map", Coins::BRV, HttpFake::Reply::json(json(R"([true])")), std::nullopt, true},
        {"matic", Coins::MATIC, HttpFake::Reply::json(json(R"({"matic-network": {"usd": 0.55}})")),
         QStringLiteral("0.550000000000000000"), false},
        {"matic without its member", Coins::MATIC, HttpFake::Reply::json(json(R"({"other": {"usd": 1}})")), std::nullopt,
         false},
        {"matic without usd", Coins::MATIC, HttpFake::Reply::json(json(R"({"matic-network": {}})")), std::nullopt, true},
        {"matic failed request", Coins::MATIC, HttpFake::Reply::json(QJsonObject{}, 429), std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the requests of the row before, as the count below must be exactly one.
        http.clearRequests();
        // Each path gets the row's reply, so asking the wrong source would still be answered and
        // shows up only in the path check below.
        for (const QString &path : {kBrvPath, kBrvnPath, kMaticPath})
            http.route(path, c.reply);
        LogCapture log;
        EXPECT_EQ(run(api->getFiatPrice(c.coin)), c.price);
        // Compared with the flag rather than just expected, so a quiet row fails if it logs.
        EXPECT_EQ(
            log.contains(QStringLiteral("FETCH_FIAT_PRICE\n") + enums::name(c.coin) + QStringLiteral(" price Error == ")),
            c.logged);
        const auto requests = http.requests();
        // Asserted, not expected, because requests[0] is read next.
        ASSERT_EQ(requests.size(), 1);
        if (c.coin == Coins::MATIC)
            EXPECT_EQ(requests[0].target, QStringLiteral("/api/v3/simple/price?ids=matic-network&vs_currencies=USD"));
        else
            EXPECT_EQ(requests[0].path, c.coin == Coins::BRV ? kBrvPath : kBrvnPath);
    }
}

TEST_F(PriceTest, PriceRunWritesCoinAndWrappedCoinPrices)
{
    // The tests here that use the controller call start() first; FiatPriceRules works on the api
    // alone and does without.
    start();
    const QStringList tickers{"WBRV", "WMATIC"};
    // The contract is the running number padded with zeros to 40 digits, so WBRV gets 0x0...01 on
    // chain 9898 and WMATIC gets 0x0...02 on chain 137.
    for (int i = 0; i < tickers.size(); ++i)
        run(controller->addToken(tickers[i], tickers[i], std::nullopt, 18,
                                 QStringLiteral("0x%1").arg(i + 1, 40, 10, QLatin1Char('0')),
                                 tickers[i] == QLatin1String("WMATIC") ? QStringLiteral("137") : QStringLiteral("9898")));
    // Joins the chain rows and the token rows into one list, both in id order, so the expected
    // lists below depend on position.
    auto prices = [this] {
        return rows(QStringLiteral("SELECT chainId, fiatValue FROM chain ORDER BY id"))
               + rows(QStringLiteral("SELECT tokenTicker, tokenPriceUSD FROM token ORDER BY id"));
    };

    http.route(kBrvPath, HttpFake::Reply::json(json(R"({"status": true, "data": "0.25"})")));
    http.route(kMaticPath, HttpFake::Reply::json(json(R"({"matic-network": {"usd": 0.5}})")));
    run(controller->updateFiat());
    const QString quarter = QStringLiteral("0.250000000000000000");
    const QString half = QStringLiteral("0.500000000000000000");
    // One BRV answer prices both 9898 and 98098, and each wrapped token shows the same figure as
    // its coin.
    EXPECT_EQ(prices(), (QList<QStringList>{
                            {"9898", quarter}, {"98098", quarter}, {"137", half}, {"WBRV", quarter}, {"WMATIC", half}}));
    EXPECT_TRUE(http.requests(kBrvnPath).isEmpty());

    // A source that fails leaves its prices as they were.
    http.route(kBrvPath, HttpFake::Reply::json(json(R"({"status": false, "message": "x"})")));
    // This price is text where the first was a number; both forms are taken. It also shows that a
    // refused BRV answer does not hold up the MATIC half of the run.
    http.route(kMaticPath, HttpFake::Reply::json(json(R"({"matic-network": {"usd": "0.75"}})")));
    run(controller->updateFiat());
    EXPECT_EQ(prices(), (QList<QStringList>{{"9898", quarter},
                                            {"98098", quarter},
                                            {"137", "0.750000000000000000"},
                                            {"WBRV", quarter},
                                            {"WMATIC", "0.750000000000000000"}}));
}

// Numbers from the price APIs are checked for length, exponent and sign
// before they become prices: "1e999999999" once took half a minute and
// gigabytes on the UI thread. A refused answer is logged and changes nothing.
TEST_F(PriceTest, HostileNumbersAreRefusedAndNothingIsStored)
{
    start();
    auto prices = [this] { return rows(QStringLiteral("SELECT chainId, fiatValue FROM chain ORDER BY id")); };
    http.route(kBrvPath, HttpFake::Reply::json(json(R"({"status": true, "data": "0.25"})")));
    http.route(kMaticPath, HttpFake::Reply::json(json(R"({"matic-network": {"usd": 0.5}})")));
    run(controller->updateFiat());
    // The baseline is a real price and not zero, so a refused value that reset the price would be
    // noticed as well as one that was stored.
    const QList<QStringList> before = prices();
    ASSERT_EQ(before[0][1], QStringLiteral("0.250000000000000000"));

    // The values fail in different ways: a huge exponent in either direction, a smaller one that
    // is still too large, too many digits before or after the point, a minus sign, hexadecimal
    // notation, and a JSON number instead of text.
    const QJsonValue hostile[] = {
        QStringLiteral("1e999999999"),
        QStringLiteral("1e-999999999"),
        QStringLiteral("0.5e101"),
        QString(100000, u'9'),
        QStringLiteral("0.") + QString(100, u'1'),
        QStringLiteral("-1"),
        QStringLiteral("-0.25"),
        QStringLiteral("0x1a"),
        QJsonValue(1e300), // a JSON number, read as "1e+300"
    };
    for (const QJsonValue &value : hostile) {
        SCOPED_TRACE(traceText(value));
        http.route(kBrvPath, HttpFake::Reply::json(QJsonObject{{"status", true}, {"data", value}}));
        http.route(kMaticPath, HttpFake::Reply::json(QJsonObject{{"matic-network", QJsonObject{{"usd", value}}}}));
        // A new capture for each value. The MATIC line can come only from updateFiat(), since the
        // direct call above the run asks for BRV alone.
        LogCapture log;
        EXPECT_EQ(run(api->getFiatPrice(Coins::BRV)), std::nullopt);
        run(controller->updateFiat());
        EXPECT_EQ(prices(), before);
        EXPECT_TRUE(log.contains(QStringLiteral("FETCH_FIAT_PRICE\nBRV price Error == ")));
        EXPECT_TRUE(log.contains(QStringLiteral("FETCH_FIAT_PRICE\nMATIC price Error == ")));
    }
}

// Runs against a real local chain with a Uniswap pool: BRVN has a pool, LON has none, and PTK
// belongs to another network. The three runs cover a working router, a missing coin price and a
// chain that does not answer.
TEST_F(PriceTest, OwnNetworkTokensArePricedThroughTheRouter)
{
    using testing_support::Ganache;
    const Ganache &chain = Ganache::shared();
    const auto uni = testing_support::UniswapFixture::deploy(chain);
    // One whole token in base units, with 18 decimals.
    const BigInt one("1000000000000000000");
    const QString node = testing_support::deployTestContract(chain, "TestToken", {"Node", "BRVN", BigInt(one * 1000)});
    const QString lonely = testing_support::deployTestContract(chain, "TestToken", {"Lonely", "LON", BigInt(one * 1000)});
    // The pool holds 10 BRVN against 4 coins, which is 0.4 coins per BRVN before the fee and the
    // price shift of the trade itself.
    uni.addLiquidityWithCoin(chain, node, BigInt(one * 10), BigInt(one * 4));
    // Written before start(), so that the start already finds the test chain and its contracts.
    setSetting("mainnetRpcUrl", chain.rpcUrl());
    setSetting("routerContract", uni.router);
    setSetting("wrappedCoinContract", uni.weth);
    start();
    const QList<QPair<QString, QString>> tokens{
        {"WBRV", uni.weth}, {"BRVN", node}, {"LON", lonely}, {"PTK", "0x00000000000000000000000000000000000000c1"}};
    for (const auto &[ticker, contract] : tokens)
        run(controller->addToken(ticker, ticker, std::nullopt, 18, contract,
                                 ticker == QLatin1String("PTK") ? QStringLiteral("137") : QStringLiteral("9898")));
    auto prices = [this] { return rows(QStringLiteral("SELECT tokenTicker, tokenPriceUSD FROM token ORDER BY id")); };
    http.route(kMaticPath, HttpFake::Reply::json(json(R"({"matic-network": {"usd": 1}})")));

    // 1 BRVN buys (v2 pool with its 0.3 % fee) this many wrapped coins.
    const BigInt out = BigInt(one * 997 * (one * 4) / (one * 10 * 1000 + one * 997));
    // Worked through: 997 * 4 / (10000 + 997) is about 0.3626 coins, times 0.25 USD about 0.0907.
    // The amount passes through a double before the decimal multiplication, and the result is
    // compared as text to the last of its 18 digits.
    const QString nodePrice = Big(eth::unitsToWholeCoinsDouble(out)).times(Big("0.25")).toStringAsFixed(18);
    // A token that was priced at nothing holds this text with 18 decimals, while one that was
    // never priced still holds "0"; PTK's row relies on the difference.
    const QString zero = QStringLiteral("0.000000000000000000");
    http.route(kBrvPath, HttpFake::Reply::json(json(R"({"status": true, "data": "0.25"})")));
    run(controller->updateFiat());
    // No pool for LON: 0. The Polygon token is not the own network's.
    EXPECT_EQ(prices(),
              (QList<QStringList>{{"WBRV", "0.250000000000000000"}, {"BRVN", nodePrice}, {"LON", zero}, {"PTK", "0"}}));
    // Guards the test itself: with a zero here, a failed lookup would look like a right price.
    EXPECT_NE(nodePrice, zero);

    // Without the coin's price no token is repriced.
    http.route(kBrvPath, HttpFake::Reply::json(json(R"({"status": false, "message": "down"})")));
    run(controller->updateFiat());
    // Row 1 is BRVN, the second token added. It keeps its earlier price.
    EXPECT_EQ(prices()[1], (QStringList{"BRVN", nodePrice}));

    // A chain that cannot be asked: logged per token, price 0.
    rows(QStringLiteral("UPDATE chain SET primaryRPCUrl = ? WHERE chainId = '9898'"), {sync_test::closedOrigin()});
    // The coin's price is back, so the run gets as far as asking the chain for the tokens.
    http.route(kBrvPath, HttpFake::Reply::json(json(R"({"status": true, "data": "0.25"})")));
    LogCapture log;
    run(controller->updateFiat());
    // WBRV keeps its price because it follows the coin and needs no answer from the chain. BRVN
    // drops to zero here, unlike in the run above, where a missing coin price left it alone.
    EXPECT_EQ(prices(), (QList<QStringList>{{"WBRV", "0.250000000000000000"}, {"BRVN", zero}, {"LON", zero}, {"PTK", "0"}}));
    EXPECT_TRUE(log.contains(QStringLiteral("Update Token BRVN Fiat Error == ")));
    EXPECT_TRUE(log.contains(QStringLiteral("Update Token LON Fiat Error == ")));
}
