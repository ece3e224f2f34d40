// The JSON-RPC client behind nodes and gateways that refuse: a refusal of
// size is answered by smaller batches, a rate limit by a wait and the same
// batch again, any other HTTP error by failing the calls at once; and every
// answer belongs to its call.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>

#include <algorithm>
#include <functional>
#include <optional>

#include "BatchCalls.h"
#include "FakeChain.h"
#include "core/eth/RateGate.h"
#include "core/eth/RateLimit.h"
#include "core/eth/RpcReply.h"
#include "support/CappedGateway.h"
#include "support/HttpFake.h"
#include "support/TaskRunner.h"

using batch_calls::callsOf;
using batch_calls::outcomesOf;
using eth::JsonRpcClient;
using eth::RpcError;
using testing_support::CappedGateway;
using testing_support::HttpFake;
using testing_support::RpcFake;
using testing_support::runTask;

namespace {
const HttpFake::Reply kTooMany = HttpFake::Reply::text(R"({"message":"Too Many Requests"})", "application/json", 429);

QJsonObject errorObject(int code, const char *message)
{
    return QJsonObject{
        {"jsonrpc", "2.0"}, {"id", QJsonValue::Null}, {"error", QJsonObject{{"code", code}, {"message", message}}}};
}
} // namespace

// Behind a stand-in gateway that counts requests: how many exchanges a batch
// of 100 calls makes at most, and whether its calls end answered or failed
// with the gateway's refusal.
TEST(JsonRpcRefusals, BehindEachGatewayTheCallsEndWithinTheirExchanges)
{
    const fake_chain::ShortRateLimitWaits shortWaits;
    struct Row
    {
        const char *name;
        int cap; // 0: none
        CappedGateway::Refusal refusal;
        std::function<void(CappedGateway &)> script;
        int mostExchanges;
        QString failure; // what every call fails with; empty: every call answered
        bool sentWhole;  // the gateway passed the batch on whole, once
    };
    using R = CappedGateway::Refusal;
    QList<Row> rows = {
        {"a cap of 40 answered as 413", 40, R::Html413, {}, 6, {}, false},
        {"a cap of 40 answered as an array of one error", 40, R::OneErrorArray, {}, 6, {}, false},
        {"answers past 3,000 bytes each too large", 0, {}, [](CappedGateway &g) { g.capAnswerBytes(3000); }, 7, {}, false},
        {"429 with Retry-After: 1 three times, then serving",
         0,
         {},
         [](CappedGateway &g) { g.answerFirst(3, kTooMany.withHeader("Retry-After", "1")); },
         4,
         {},
         true},
        {"429 lasting",
         0,
         {},
         [](CappedGateway &g) { g.answerFirst(CappedGateway::kAlways, kTooMany); },
         JsonRpcClient::kRateLimitTries,
         "HTTP error 429 (Too Many Requests)",
         false},
        {"503 with Retry-After: 2 once",
         0,
         {},
         [](CappedGateway &g) {
             g.answerFirst(1, HttpFake::Reply::text("busy", "text/plain", 503).withHeader("Retry-After", "2"));
         },
         2,
         {},
         true},
        {"-32005 as the batch's error object once",
         0,
         {},
         [](CappedGateway &g) { g.answerFirst(1, HttpFake::Reply::json(errorObject(-32005, "limit exceeded"))); },
         2,
         {},
         true},
        {"401",
         0,
         {},
         [](CappedGateway &g) { g.answerFirst(CappedGateway::kAlways, HttpFake::Reply::text("no", "text/plain", 401)); },
         1,
         "HTTP error 401 (Unauthorized)",
         false},
        {"503 without Retry-After",
         0,
         {},
         [](CappedGateway &g) { g.answerFirst(CappedGateway::kAlways, HttpFake::Reply::text("down", "text/plain", 503)); },
         1,
         "HTTP error 503 (Service Unavailable)",
         false},
    };
    for (const int status : {403, 404, 500, 502, 504})
        rows.append({"another HTTP error",
                     0,
                     {},
                     [status](CappedGateway &g) {
                         g.answerFirst(CappedGateway::kAlways, HttpFake::Reply::text("failure", "text/plain", status));
                     },
                     1,
                     QStringLiteral("HTTP error %1 (").arg(status),
                     false});

    const QString result = QStringLiteral("0x") + QString(100, u'a'); // about 140 bytes an answer
    for (const Row &row : rows) {
        SCOPED_TRACE(row.failure.isEmpty() ? row.name : (row.name + (" " + row.failure)).toStdString());
        RpcFake node;
        node.on("eth_chainId", RpcFake::Reply::result(result));
        std::optional<CappedGateway> gateway;
        if (row.cap > 0)
            gateway.emplace(node.url(), row.cap, row.refusal);
        else
            gateway.emplace(node.url());
        if (row.script)
            row.script(*gateway);
        const JsonRpcClient client(QUrl(gateway->url()));

        const QStringList outcomes = outcomesOf(runTask(client.batch(callsOf(QStringList(100, "eth_chainId")))));
        EXPECT_LE(gateway->requestCount(), row.mostExchanges);
        ASSERT_EQ(outcomes.size(), 100);
        for (const QString &outcome : outcomes) {
            if (row.failure.isEmpty())
                EXPECT_EQ(outcome, result);
            else
                EXPECT_TRUE(outcome.startsWith(row.failure)) << outcome.toStdString();
        }
        EXPECT_EQ(gateway->earlyRequests(), 0) << "sent again before the wait that was asked for";
        const QList<int> passed = gateway->passedSizes();
        if (row.sentWhole)
            EXPECT_EQ(passed, QList<int>{100}) << "the same batch again, whole";
        else if (row.cap > 0)
            EXPECT_TRUE(!passed.isEmpty() && *std::max_element(passed.begin(), passed.end()) <= row.cap)
                << "none above the cap passed";
    }
}

// A rate limit holds back every call to that node for its wait: a batch and
// a call sent meanwhile, by the same client and by another one of the node,
// reach the node only after it.
TEST(JsonRpcRefusals, ARateLimitHoldsTheNodesOtherCallsBackForItsWait)
{
    const fake_chain::ShortRateLimitWaits shortWaits(std::chrono::milliseconds(100));
    RpcFake node;
    node.on("eth_chainId", RpcFake::Reply::result("0x1"));
    CappedGateway gateway(node.url());
    gateway.answerFirst(1, kTooMany.withHeader("Retry-After", "2"));
    const JsonRpcClient client(QUrl(gateway.url()));
    try {
        runTask(client.call("eth_chainId"));
        ADD_FAILURE() << "answered through a rate limit";
    } catch (const RpcError &e) {
        EXPECT_STREQ(e.what(), "HTTP error 429 (Too Many Requests)") << "a single call fails with it";
    }

    auto batch = client.batch(callsOf(QStringList(5, "eth_chainId")));
    auto call = JsonRpcClient(QUrl(gateway.url())).callQuantity("eth_chainId");
    EXPECT_EQ(outcomesOf(runTask(std::move(batch))), QStringList(5, "0x1"));
    EXPECT_EQ(runTask(std::move(call)), 1);
    EXPECT_EQ(gateway.requestCount(), 3);
    EXPECT_EQ(gateway.earlyRequests(), 0);
}

// Behind a node that takes no batches, and behind one that takes 8 calls,
// a larger size is tried by one exchange: each batch after the first makes
// one refused exchange at most, now and then.
TEST(JsonRpcRefusals, EachLaterBatchMakesAtMostOneRefusedExchange)
{
    for (const int cap : {1, 8}) {
        RpcFake node;
        node.on("eth_chainId", RpcFake::Reply::result("0x1"));
        node.refuseBatchesAbove(cap);
        const JsonRpcClient client(QUrl(node.url()));
        int laterRefused = 0;
        for (int round = 0; round < 12; ++round) {
            node.clearRequests();
            EXPECT_EQ(outcomesOf(runTask(client.batch(callsOf(QStringList(64, "eth_chainId"))))), QStringList(64, "0x1"))
                << "cap " << cap << ", batch " << round;
            const QList<int> sizes = node.exchangeSizes();
            const auto refused = std::count_if(sizes.begin(), sizes.end(), [cap](int size) { return size > cap; });
            if (round == 0)
                continue;
            EXPECT_LE(refused, 1) << "cap " << cap << ", batch " << round;
            laterRefused += int(refused);
        }
        EXPECT_GT(laterRefused, 0) << "cap " << cap << ": a larger size is tried now and then";
    }
}

// An answer is its call's only when it carries the call's id: in a batch an
// id answered twice fails its call (neither answer is taken), and a call
// whose answer is missing or carries another id fails alone; a single call's
// answer with another id is malformed.
TEST(JsonRpcRefusals, EveryAnswerBelongsToItsCall)
{
    const QString twice = QStringLiteral("Malformed JSON-RPC answer: the batch answered this call twice");
    const QString none = QStringLiteral("Malformed JSON-RPC answer: the batch has no answer to this call");
    const QString foreign = QStringLiteral("Malformed JSON-RPC answer: the answer is to another call");
    struct Row
    {
        const char *name;
        // The answers to calls a, b, c, d (each answered by its parameter) as the node sends them.
        std::function<QJsonArray(const QList<QJsonObject> &)> batch;
        QStringList outcomes;
    };
    const auto withId = [](QJsonObject answer, const QJsonValue &id) {
        answer.insert("id", id);
        return answer;
    };
    const QList<Row> batchRows = {
        {"in another order",
         [](const QList<QJsonObject> &a) {
             return QJsonArray{a[3], a[1], a[2], a[0]};
         },
         {"a", "b", "c", "d"}},
        {"an id answered twice",
         [&](const QList<QJsonObject> &a) {
             return QJsonArray{a[0], withId(a[2], a[1]["id"]), a[1], a[3]};
         },
         {"a", twice, none, "d"}},
        {"another call's id",
         [&](const QList<QJsonObject> &a) {
             return QJsonArray{a[0], a[1], a[2], withId(a[3], 99999)};
         },
         {"a", "b", "c", none}},
        {"a missing id",
         [](const QList<QJsonObject> &a) {
             return QJsonArray{a[0], a[2], a[3]};
         },
         {"a", none, "c", "d"}},
        {"an answer without an id",
         [&](const QList<QJsonObject> &a) {
             return QJsonArray{a[0], withId(a[1], QJsonValue::Undefined), a[2], a[3]};
         },
         {"a", none, "c", "d"}},
    };
    struct SingleRow
    {
        const char *name;
        std::function<QJsonObject(const QJsonObject &)> answer;
        QString outcome;
    };
    const QList<SingleRow> singleRows = {
        {"its own id", [](const QJsonObject &a) { return a; }, "a"},
        {"another id", [&](const QJsonObject &a) { return withId(a, a["id"].toInteger() + 1); }, foreign},
        {"no id", [&](const QJsonObject &a) { return withId(a, QJsonValue::Undefined); }, foreign},
        {"an error without an id", [](const QJsonObject &) { return errorObject(-32000, "header not found"); },
         "RPC error -32000: header not found"},
    };

    std::function<QJsonArray(const QList<QJsonObject> &)> rewriteBatch;
    std::function<QJsonObject(const QJsonObject &)> rewriteSingle;
    HttpFake node;
    node.routeUnmatched([&](const HttpFake::Request &request) {
        const auto answerTo = [](const QJsonValue &call) {
            return QJsonObject{{"jsonrpc", "2.0"}, {"id", call["id"]}, {"result", call["params"][0]}};
        };
        const QJsonDocument calls = QJsonDocument::fromJson(request.body);
        if (!calls.isArray())
            return HttpFake::Reply::json(rewriteSingle(answerTo(calls.object())));
        QList<QJsonObject> answers;
        for (const QJsonValue &call : calls.array())
            answers.append(answerTo(call));
        return HttpFake::Reply::json(rewriteBatch(answers));
    });
    const JsonRpcClient client(QUrl(node.url("/")));
    for (const Row &row : batchRows) {
        rewriteBatch = row.batch;
        EXPECT_EQ(outcomesOf(runTask(client.batch(callsOf({"a", "b", "c", "d"})))), row.outcomes) << row.name;
    }
    for (const SingleRow &row : singleRows) {
        rewriteSingle = row.answer;
        EXPECT_EQ(outcomesOf(runTask(client.batch(callsOf({"a"})))), QStringList{row.outcome}) << row.name;
        try {
            EXPECT_EQ(runTask(client.call("a", {"a"})).toString(), row.outcome) << row.name;
        } catch (const RpcError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), row.outcome) << row.name;
        }
    }
}

// What a batch's reply says, read alone: a refusal of size, a rate limit
// (with the wait it asks for), another failure, or the answers.
TEST(RpcReply, ABatchsRefusalIsOfSizeARateLimitOrAFailure)
{
    using Kind = eth::RpcReading::Kind;
    struct Row
    {
        const char *name;
        int status;
        QByteArray retryAfter; // none when empty
        QByteArray body;
        Kind kind;
        std::optional<qint64> wait = std::nullopt;
    };
    const QList<Row> rows = {
        {"413", 413, "", "<html>413 Request Entity Too Large</html>", Kind::TooLarge},
        {"a page at 200", 200, "", "<html>ok</html>", Kind::TooLarge},
        {"an error object", 200, "", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"invalid request"}})",
         Kind::TooLarge},
        {"an object that is no answer", 200, "", R"({"ok":true})", Kind::TooLarge},
        {"one error: batch too large", 200, "",
         R"([{"jsonrpc":"2.0","id":10,"error":{"code":-32600,"message":"batch too large"}}])", Kind::TooLarge},
        {"one error: too many requests in batch", 200, "",
         R"([{"jsonrpc":"2.0","id":10,"error":{"code":-32000,"message":"too many requests in batch"}}])", Kind::TooLarge},
        {"one error: -32600 naming the batch", 200, "",
         R"([{"jsonrpc":"2.0","id":10,"error":{"code":-32600,"message":"batch requests are not supported"}}])",
         Kind::TooLarge},
        {"400: exceeds", 400, "", R"({"error":{"code":-32000,"message":"batch of 3 exceeds the limit of 2"}})",
         Kind::TooLarge},
        {"400: the gateway's own words", 400, "", R"({"error":"batch too large","maxCalls":2})", Kind::TooLarge},
        {"429", 429, "", "", Kind::RateLimited},
        {"429 with Retry-After", 429, "7", "", Kind::RateLimited, 7},
        {"503 with Retry-After", 503, "3", "busy", Kind::RateLimited, 3},
        {"-32005", 200, "", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32005,"message":"slow down"}})",
         Kind::RateLimited},
        {"one error: rate limit", 200, "",
         R"([{"jsonrpc":"2.0","id":10,"error":{"code":-32000,"message":"Rate limit reached"}}])", Kind::RateLimited},
        {"400: limit exceeded", 400, "", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32000,"message":"limit exceeded"}})",
         Kind::RateLimited},
        {"a gateway's too many requests", 200, "", R"({"message":"Too Many Requests"})", Kind::RateLimited},
        {"401", 401, "", "unauthorized", Kind::Failed},
        {"503", 503, "", "down", Kind::Failed},
        {"500 with an error object", 500, "", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32000,"message":"boom"}})",
         Kind::Failed},
        {"the answers", 200, "", R"([{"id":12,"result":"c"},{"id":10,"result":"a"},{"id":11,"result":"b"}])",
         Kind::Answered},
        {"one error that is its call's own", 200, "",
         R"([{"jsonrpc":"2.0","id":10,"error":{"code":3,"message":"execution reverted"}}])", Kind::Answered},
    };
    for (const Row &row : rows) {
        eth::RpcReplyHead head;
        head.status = row.status;
        head.retryAfterGiven = !row.retryAfter.isEmpty();
        head.retryAfter = eth::retryAfterSeconds(row.retryAfter);
        const eth::RpcReading reading = eth::readBatchReply(10, 3, head, net::parseJsonNow(row.body));
        EXPECT_EQ(int(reading.kind), int(row.kind)) << row.name;
        EXPECT_EQ(reading.retryAfter, row.wait) << row.name;
        EXPECT_EQ(reading.answers.size(), row.kind == Kind::Answered ? 3 : 0) << row.name;
    }
}

// The waits after a rate limit, and the names a rate limit goes by.
TEST(RateGate, TheWaitIsTheOneAskedForOrDoublesToItsLongest)
{
    using eth::RateGate;
    EXPECT_EQ(RateGate::waitSeconds(std::nullopt, 1), 1);
    EXPECT_EQ(RateGate::waitSeconds(std::nullopt, 2), 2);
    EXPECT_EQ(RateGate::waitSeconds(std::nullopt, 3), 4);
    EXPECT_EQ(RateGate::waitSeconds(std::nullopt, 5), 16);
    EXPECT_EQ(RateGate::waitSeconds(std::nullopt, 6), RateGate::kLongestWaitSeconds);
    EXPECT_EQ(RateGate::waitSeconds(std::nullopt, 100), RateGate::kLongestWaitSeconds);
    EXPECT_EQ(RateGate::waitSeconds(7, 3), 7) << "Retry-After, whatever the strike";
    EXPECT_EQ(RateGate::waitSeconds(3600, 1), RateGate::kMaxRetryAfterSeconds);

    EXPECT_EQ(eth::retryAfterSeconds("120"), 120);
    EXPECT_EQ(eth::retryAfterSeconds(" 5 "), 5);
    EXPECT_EQ(eth::retryAfterSeconds("-3"), 0);
    EXPECT_EQ(eth::retryAfterSeconds("soon"), std::nullopt);
    EXPECT_EQ(eth::retryAfterSeconds(""), std::nullopt);
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(90);
    const std::optional<qint64> untilDate = eth::retryAfterSeconds(
        QLocale::c().toString(later, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1());
    ASSERT_TRUE(untilDate.has_value()) << "an HTTP date";
    EXPECT_GE(*untilDate, 80);
    EXPECT_LE(*untilDate, 90);

    EXPECT_TRUE(eth::saysRateLimited(-32005, "whatever"));
    EXPECT_TRUE(eth::saysRateLimited(-32000, "Rate-Limit reached"));
    EXPECT_TRUE(eth::saysRateLimited(0, "daily LIMIT_EXCEEDED"));
    EXPECT_TRUE(eth::saysRateLimited(429, "Too Many Requests"));
    EXPECT_FALSE(eth::saysRateLimited(3, "execution reverted"));
    EXPECT_TRUE(eth::isRateLimitStatus(429, false));
    EXPECT_TRUE(eth::isRateLimitStatus(503, true));
    EXPECT_FALSE(eth::isRateLimitStatus(503, false));
    EXPECT_FALSE(eth::isRateLimitStatus(401, true));
}
