// Ready starts the background work and its two timers; close stops the
// timers. A failing run ends only itself.
#include <QJsonObject>
#include <gtest/gtest.h>

#include "SyncFixture.h"
#include "core/eth/JsonRpcClient.h"

using sync_test::json;
using sync_test::spinUntil;
using testing_support::HttpFake;
using testing_support::LogCapture;

namespace {

const QString kWallet = QStringLiteral("0x00000000000000000000000000000000000000e1");

// A JSON-RPC node that knows only balances: one coin for everyone.
HttpFake::Reply rpcAnswer(const HttpFake::Request &request)
{
    const QJsonObject call = QJsonDocument::fromJson(request.body).object();
    return HttpFake::Reply::json(
        QJsonObject{{"jsonrpc", "2.0"}, {"id", call.value(QLatin1String("id"))}, {"result", "0xde0b6b3a7640000"}});
}

class LifecycleTest : public sync_test::SyncTest
{};

} // namespace

TEST_F(LifecycleTest, ReadyStartsTheRunsAndTimersCloseStopsTheTimers)
{
    setSetting("mainnetRpcUrl", http.url(QStringLiteral("/rpc")));
    start();
    addWallet(kWallet);
    http.route(QStringLiteral("/rpc"), rpcAnswer);
    http.route(QStringLiteral("/tokensApp.json"), HttpFake::Reply::json(json(R"({"tokens": []})")));
    http.route(QStringLiteral("/api/v1/price/brvPrice"), HttpFake::Reply::json(json(R"({"status": true, "data": "1"})")));
    http.route(QStringLiteral("/api/v3/simple/price"), HttpFake::Reply::json(json(R"({"matic-network": {"usd": 1}})")));
    // The history import fails at its first list.
    http.route(QStringLiteral("/api/v2/addresses/%1/transactions").arg(kWallet), HttpFake::Reply::json(QJsonObject{}, 500));
    controller->setIntervals({40, 60});
    LogCapture log;

    EXPECT_EQ(controller->balanceTimer(), nullptr);
    controller->onReady();
    ASSERT_NE(controller->balanceTimer(), nullptr);
    ASSERT_NE(controller->fiatTimer(), nullptr);
    EXPECT_TRUE(controller->balanceTimer()->isActive());
    EXPECT_EQ(controller->balanceTimer()->interval(), 40);
    EXPECT_EQ(controller->fiatTimer()->interval(), 60);

    // Ticks keep coming after the history import failed.
    ASSERT_TRUE(spinUntil([&] { return log.contains(QStringLiteral("Update Trx Data Error == ")); }));
    const auto rpcRequests = [&] { return http.requests(QStringLiteral("/rpc")).size(); };
    const auto priceRequests = [&] { return http.requests(QStringLiteral("/api/v1/price/brvPrice")).size(); };
    const qsizetype rpcBefore = rpcRequests();
    const qsizetype pricesBefore = priceRequests();
    EXPECT_TRUE(spinUntil([&] { return rpcRequests() >= rpcBefore + 2 && priceRequests() >= pricesBefore + 2; }));
    EXPECT_TRUE(
        spinUntil([&] { return rows(QStringLiteral("SELECT walletBalance FROM balance")) == QList<QStringList>{{"1.0"}}; }));
    EXPECT_EQ(http.requests(QStringLiteral("/tokensApp.json")).size(), 1);

    controller->onClose();
    EXPECT_EQ(controller->balanceTimer(), nullptr);
    EXPECT_EQ(controller->fiatTimer(), nullptr);
    // Runs under way finish on their own, late on a slow machine; then no
    // request comes for several periods of both timers. Running timers would
    // never let it get quiet.
    const auto quietFor300Ms = [&] {
        http.clearRequests();
        testing_support::spinFor(300);
        return http.requests().isEmpty();
    };
    EXPECT_TRUE(spinUntil(quietFor300Ms));
    controller->onClose(); // nothing left to stop
}

// A balance run slower than the period: ticks meanwhile start nothing, so
// runs cannot pile up on a slow node; the next tick after it ends starts one.
TEST_F(LifecycleTest, BalanceTicksWaitForTheRunUnderWay)
{
    const auto savedTimeout = eth::JsonRpcClient::defaultTimeout();
    eth::JsonRpcClient::setDefaultTimeout(std::chrono::milliseconds(1000));
    setSetting("mainnetRpcUrl", http.url(QStringLiteral("/rpc")));
    start();
    addWallet(kWallet);
    http.route(QStringLiteral("/rpc"), HttpFake::Reply::silent());
    controller->setIntervals({10, 600000});
    LogCapture log;

    controller->updateBalanceValue();
    ASSERT_TRUE(spinUntil([&] { return !http.requests(QStringLiteral("/rpc")).isEmpty(); }));
    testing_support::spinFor(300); // some thirty ticks while the node keeps silent
    EXPECT_EQ(http.requests(QStringLiteral("/rpc")).size(), 1);

    // The run ends with the call's time-out; a later tick starts the next.
    EXPECT_TRUE(spinUntil([&] { return http.requests(QStringLiteral("/rpc")).size() >= 2; }));
    controller->onClose();
    eth::JsonRpcClient::setDefaultTimeout(savedTimeout);
}

// The runs fetch only through the client they are given: none given (or gone)
// fails the run before anything is asked.
TEST_F(LifecycleTest, RunsWithoutTheirHttpClientFailBeforeAnyRequest)
{
    start();
    controller->setApiService(nullptr);
    const std::pair<const char *, std::function<QCoro::Task<void>()>> runs[] = {
        {"token list", [this] { return controller->updateTokenFromServer(); }},
        {"prices", [this] { return controller->updateFiat(); }},
    };
    for (const auto &[name, startRun] : runs)
        EXPECT_THROW(run(startRun()), std::runtime_error) << name;
    EXPECT_TRUE(http.requests().isEmpty());
}
