// Coin prices from the maker's API and the public price API, and the price
// run that writes them.
#include <QJsonObject>
#include <gtest/gtest.h>

#include "SyncFixture.h"

using sync_test::json;
using testing_support::HttpFake;
using testing_support::LogCapture;

namespace {

const QString kBrvPath = QStringLiteral("/api/v1/price/brvPrice");
const QString kBrvnPath = QStringLiteral("/api/v1/price/brvnPrice");
const QString kMaticPath = QStringLiteral("/api/v3/simple/price");

class PriceTest : public sync_test::SyncTest
{
};

} // namespace

TEST_F(PriceTest, FiatPriceRules)
{
    struct Case
    {
        const char *name;
        Coins coin;
        HttpFake::Reply reply;
        std::optional<QString> price;
        bool logged;
    };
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
        http.clearRequests();
        for (const QString &path : {kBrvPath, kBrvnPath, kMaticPath})
            http.route(path, c.reply);
        LogCapture log;
        EXPECT_EQ(run(api->getFiatPrice(c.coin)), c.price);
        EXPECT_EQ(log.contains(QStringLiteral("FETCH_FIAT_PRICE\n") + enums::name(c.coin) + QStringLiteral(" price Error == ")),
                  c.logged);
        const auto requests = http.requests();
        ASSERT_EQ(requests.size(), 1);
        if (c.coin == Coins::MATIC)
            EXPECT_EQ(requests[0].target, QStringLiteral("/api/v3/simple/price?ids=matic-network&vs_currencies=USD"));
        else
            EXPECT_EQ(requests[0].path, c.coin == Coins::BRV ? kBrvPath : kBrvnPath);
    }
}

TEST_F(PriceTest, PriceRunWritesCoinAndWrappedCoinPrices)
{
    start();
    const QStringList tickers{"WBRV", "WMATIC", "BRVN"};
    for (int i = 0; i < tickers.size(); ++i)
        run(controller->addToken(tickers[i], tickers[i], std::nullopt, 18, QStringLiteral("0x%1").arg(i + 1, 40, 10, QLatin1Char('0')),
                                 tickers[i] == QLatin1String("WMATIC") ? QStringLiteral("137") : QStringLiteral("9898")));
    auto prices = [this] {
        return rows(QStringLiteral("SELECT chainId, fiatValue FROM chain ORDER BY id")) +
               rows(QStringLiteral("SELECT tokenTicker, tokenPriceUSD FROM token ORDER BY id"));
    };

    http.route(kBrvPath, HttpFake::Reply::json(json(R"({"status": true, "data": "0.25"})")));
    http.route(kMaticPath, HttpFake::Reply::json(json(R"({"matic-network": {"usd": 0.5}})")));
    run(controller->updateFiat());
    const QString quarter = QStringLiteral("0.250000000000000000");
    const QString half = QStringLiteral("0.500000000000000000");
    EXPECT_EQ(prices(), (QList<QStringList>{{"9898", quarter}, {"98098", quarter}, {"137", half},
                                            {"WBRV", quarter}, {"WMATIC", half}, {"BRVN", "0"}}));
    EXPECT_TRUE(http.requests(kBrvnPath).isEmpty());

    // A source that fails leaves its prices as they were.
    http.route(kBrvPath, HttpFake::Reply::json(json(R"({"status": false, "message": "x"})")));
    http.route(kMaticPath, HttpFake::Reply::json(json(R"({"matic-network": {"usd": "0.75"}})")));
    run(controller->updateFiat());
    EXPECT_EQ(prices(), (QList<QStringList>{{"9898", quarter}, {"98098", quarter}, {"137", "0.750000000000000000"},
                                            {"WBRV", quarter}, {"WMATIC", "0.750000000000000000"}, {"BRVN", "0"}}));
}
