// The JSON-RPC client behind nodes and gateways that refuse: a refusal of
// size is answered by smaller batches, a rate limit by a wait and the same
// batch again, any other HTTP error by failing the calls at once; and every
// answer belongs to its call.
#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QDateTime>
#include <QJsonDocument>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "BatchCalls.h"
#include "FakeChain.h"
#include "core/eth/RateGate.h"
#include "core/eth/RateLimit.h"
#include "core/eth/RpcReply.h"
#include "support/CappedGateway.h"
#include "support/HeldNode.h"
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
        // 100, 50, 25 and 12 refused; 6 taken, then the 94 others at 6
        {"a cap of 8 answered per call as -32005 response size exceeded", 8, R::PerCallSize, {}, 21, {}, false},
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

// A rate limit holds back every call to that node for its wait: the call
// that met it, a batch and a call sent meanwhile, by the same client and by
// another one of the node, reach the node only after it, and are answered.
TEST(JsonRpcRefusals, ARateLimitHoldsTheNodesOtherCallsBackForItsWait)
{
    const fake_chain::ShortRateLimitWaits shortWaits(std::chrono::milliseconds(100));
    RpcFake node;
    node.on("eth_chainId", RpcFake::Reply::result("0x1"));
    CappedGateway gateway(node.url());
    gateway.answerFirst(1, kTooMany.withHeader("Retry-After", "2"));
    const JsonRpcClient client(QUrl(gateway.url()));
    auto limited = client.callQuantity("eth_chainId");
    ASSERT_TRUE(testing_support::waitUntil([&] { return client.heldBack(); }));

    auto batch = client.batch(callsOf(QStringList(5, "eth_chainId")));
    auto call = JsonRpcClient(QUrl(gateway.url())).callQuantity("eth_chainId");
    EXPECT_EQ(runTask(std::move(limited)), 1) << "sent again after the wait";
    EXPECT_EQ(outcomesOf(runTask(std::move(batch))), QStringList(5, "0x1"));
    EXPECT_EQ(runTask(std::move(call)), 1);
    EXPECT_EQ(gateway.requestCount(), 4);
    EXPECT_EQ(gateway.earlyRequests(), 0);
}

// A node whose rate limit closed its gate waits there holding no exchange
// slot: another node of the same host (another path of one provider) is
// asked meanwhile, though the first node's calls outnumber the host's slots.
TEST(JsonRpcRefusals, AClosedGateLeavesTheHostsOtherNodesTheirSlots)
{
    const fake_chain::ShortRateLimitWaits shortWaits(std::chrono::milliseconds(20)); // Retry-After: 60 is 1.2 s
    int limitedRequests = 0;
    const auto answer = [](const HttpFake::Request &request) {
        const QJsonObject call = QJsonDocument::fromJson(request.body).object();
        return HttpFake::Reply::json(QJsonObject{{"jsonrpc", "2.0"}, {"id", call["id"]}, {"result", "0x1"}});
    };
    HttpFake host;
    host.route("/limited", [&](const HttpFake::Request &request) {
        return ++limitedRequests == 1 ? kTooMany.withHeader("Retry-After", "60") : answer(request);
    });
    host.route("/open", answer);
    const JsonRpcClient limited(QUrl(host.url("/limited")));
    std::vector<QCoro::Task<BigInt>> held;
    held.push_back(limited.callQuantity("eth_chainId"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return limited.heldBack(); }));
    for (int i = 0; i < JsonRpcClient::kMaxExchanges + 2; ++i)
        held.push_back(limited.callQuantity("eth_chainId"));

    EXPECT_EQ(runTask(JsonRpcClient(QUrl(host.url("/open"))).callQuantity("eth_chainId")), 1);
    EXPECT_EQ(limitedRequests, 1) << "answered while the other node's calls still waited at its gate";
    for (QCoro::Task<BigInt> &call : held)
        EXPECT_EQ(runTask(std::move(call)), 1);
}

// A single call that meets one 429 with Retry-After: 2 waits those two
// seconds (real ones) and is answered; a limit that outlasts the tries
// fails it with the limit's error.
TEST(JsonRpcRefusals, ASingleCallWaitsOutTheRateLimitAndIsSentAgain)
{
    RpcFake node;
    node.on("eth_chainId", RpcFake::Reply::result("0x1"));
    {
        CappedGateway gateway(node.url());
        gateway.answerFirst(1, kTooMany.withHeader("Retry-After", "2"));
        EXPECT_EQ(runTask(JsonRpcClient(QUrl(gateway.url())).callQuantity("eth_chainId")), 1);
        EXPECT_EQ(gateway.requestCount(), 2);
        EXPECT_EQ(gateway.earlyRequests(), 0) << "sent again no sooner than 2 s";
    }
    const fake_chain::ShortRateLimitWaits shortWaits;
    CappedGateway gateway(node.url());
    gateway.answerFirst(CappedGateway::kAlways, kTooMany);
    try {
        runTask(JsonRpcClient(QUrl(gateway.url())).call("eth_chainId"));
        ADD_FAILURE() << "answered through a lasting rate limit";
    } catch (const RpcError &e) {
        EXPECT_STREQ(e.what(), "HTTP error 429 (Too Many Requests)");
    }
    EXPECT_EQ(gateway.requestCount(), JsonRpcClient::kRateLimitTries);
}

namespace test_rpc_refusals {

// How a node's error reaches the client: a single call's answer, a batch's
// one error object in place of its answers, or every call's answer in the
// batch's array.
enum class Shape { Single, WholeBatch, PerCall };

// A node that answers its first request with `code` and `message` in `shape`,
// and every later one with each call's parameter as its result. It records
// the calls of each request (1 for a single call).
class OnceRefusingNode
{
public:
    OnceRefusingNode(Shape shape, int code, QString message)
    {
        m_http.routeUnmatched([=, this](const HttpFake::Request &request) {
            const QJsonDocument calls = QJsonDocument::fromJson(request.body);
            const QJsonArray items = calls.isArray() ? calls.array() : QJsonArray{calls.object()};
            m_sizes.append(int(items.size()));
            const QJsonObject error{{"code", code}, {"message", message}};
            const bool refuse = m_sizes.size() == 1;
            if (refuse && shape == Shape::WholeBatch)
                return HttpFake::Reply::json(QJsonObject{{"jsonrpc", "2.0"}, {"id", QJsonValue::Null}, {"error", error}});
            QJsonArray answers;
            for (const QJsonValue &call : items)
                answers.append(refuse ? QJsonObject{{"jsonrpc", "2.0"}, {"id", call["id"]}, {"error", error}}
                                      : QJsonObject{{"jsonrpc", "2.0"}, {"id", call["id"]}, {"result", call["params"][0]}});
            return HttpFake::Reply::json(calls.isArray() ? QJsonValue(answers) : answers.at(0));
        });
    }
    QString url() const { return m_http.url("/"); }
    QList<int> sizes() const { return m_sizes; }

private:
    HttpFake m_http;
    QList<int> m_sizes;
};

const char *shapeName(Shape shape)
{
    switch (shape) {
    case Shape::Single:
        return "a single call";
    case Shape::WholeBatch:
        return "the batch's error object";
    case Shape::PerCall:
        return "every call's answer in the batch";
    }
    return "";
}

// What the calls named `methods` ended with, asked of `client` as `shape`
// sends them: the first alone, or all in one batch.
QStringList outcomesAsked(const JsonRpcClient &client, Shape shape, const QStringList &methods)
{
    if (shape != Shape::Single)
        return outcomesOf(runTask(client.batch(callsOf(methods))));
    try {
        return {runTask(client.call(methods.first(), {methods.first()})).toString()};
    } catch (const RpcError &e) {
        return {QString::fromUtf8(e.what())};
    }
}

// The words of a rate limit and of a size, with -32005 and with another
// code, as a single call's answer, as a batch's one error object and in
// each call's answer of a batch: a rate limit waits and the same calls go
// again (a batch whole); a refusal of a batch that is no rate limit splits
// it, and so do words about the response's size in each call's answer; any
// other error is its call's own and fails it. Rate words are read before
// size words.
TEST(JsonRpcRefusals, RateAndSizeWordsWaitSplitOrFail)
{
    const fake_chain::ShortRateLimitWaits shortWaits;
    struct Row
    {
        const char *message;
        bool rateWithMinus32005;
        bool rateWithOtherCode;
        bool responseSize = false; // each call's answer saying it splits the batch too
    };
    const QList<Row> rows = {
        {"rate limit reached", true, true},
        {"daily request LIMIT_EXCEEDED", true, true},
        {"Too Many Requests", true, true},
        {"request rate too high", true, true},
        {"request rate exceeds the limit of 100 per second", true, true},
        {"project exceeds its allowed rate", true, true},
        {"limit exceeded", true, true},
        {"slow down", true, false},
        {"query returned more than 10000 results", false, false},
        {"Log response size exceeded", false, false, true},
        {"batch too large", false, false},
        {"too many requests in batch", false, false},
        {"execution reverted", false, false},
        {"response size limit exceeded", false, false, true},
        {"response size exceeded", false, false, true},
        {"response too large", false, false, true},
        {"execution reverted: Mint limit exceeded", false, false},
    };
    const QStringList methods = {"a", "b", "c", "d"};
    for (const Row &row : rows) {
        for (const int code : {-32005, -32000}) {
            const bool rate = code == -32005 ? row.rateWithMinus32005 : row.rateWithOtherCode;
            const QString error = QStringLiteral("RPC error %1: %2").arg(code).arg(row.message);
            EXPECT_EQ(eth::saysRateLimited(code, row.message), rate) << code << " " << row.message;
            EXPECT_FALSE(eth::saysRateLimited(3, row.message)) << "a revert reason is the contract's";
            for (const Shape shape : {Shape::Single, Shape::WholeBatch, Shape::PerCall}) {
                SCOPED_TRACE(testing::Message() << code << " \"" << row.message << "\" as " << shapeName(shape));
                OnceRefusingNode node(shape, code, row.message);
                const JsonRpcClient client(QUrl(node.url()));
                const QStringList asked = shape == Shape::Single ? QStringList{"a"} : methods;
                const QStringList outcomes = outcomesAsked(client, shape, asked);
                const QList<int> sizes = node.sizes();
                const int n = int(asked.size());
                if (rate) {
                    EXPECT_EQ(outcomes, asked) << "waited, then answered";
                    EXPECT_EQ(sizes, (QList<int>{n, n})) << "the same calls again";
                } else if (shape == Shape::WholeBatch || (shape == Shape::PerCall && row.responseSize)) {
                    EXPECT_EQ(outcomes, asked) << "split, then answered";
                    ASSERT_GE(sizes.size(), 2);
                    EXPECT_TRUE(std::all_of(sizes.begin() + 1, sizes.end(), [n](int size) { return size < n; }));
                } else {
                    EXPECT_EQ(outcomes, QStringList(n, error)) << "its call's own error";
                    EXPECT_EQ(sizes, QList<int>{n}) << "asked once";
                }
            }
        }
    }
}

// A contract's revert is its answer, never the node's limit, in each of the
// nodes' wordings and whatever its reason says ("Mint limit exceeded", "Too
// many requests"): a single call and each call of a batch answered so fail
// with it after one exchange, and the node's gate stays open, so an honest
// call right after is not held back.
TEST(JsonRpcRefusals, ARevertIsAnsweredAtOnceWhateverItsReasonSays)
{
    struct Wording
    {
        int code;
        const char *before; // the reason follows
        const char *after = "";
    };
    const QList<Wording> wordings = {
        {3, "execution reverted: "},
        {-32000, "execution reverted: "},
        {-32005, "execution reverted: "},
        {-32000, "VM Exception while processing transaction: revert "},
        {-32603, "Error: VM Exception while processing transaction: reverted with reason string '", "'"},
        {-32015, "VM execution error: Reverted "},
        {-32000, "Reverted: "},
        {-32000, "revert: "},
        {-32603, "Transaction reverted: "},
    };
    for (const Wording &wording : wordings) {
        for (const char *reason : {"Ownable: caller is not the owner", "Mint limit exceeded", "Too many requests"}) {
            const QString message = wording.before + QString::fromLatin1(reason) + wording.after;
            EXPECT_FALSE(eth::saysRateLimited(wording.code, message)) << wording.code << " " << message.toStdString();
            const QString error = QStringLiteral("RPC error %1: %2").arg(wording.code).arg(message);
            for (const Shape shape : {Shape::Single, Shape::PerCall}) {
                SCOPED_TRACE(testing::Message()
                             << wording.code << " \"" << message.toStdString() << "\" as " << shapeName(shape));
                OnceRefusingNode node(shape, wording.code, message);
                const JsonRpcClient client(QUrl(node.url()));
                const QStringList outcomes = outcomesAsked(client, shape, {"a", "b", "c"});
                EXPECT_EQ(outcomes, QStringList(shape == Shape::Single ? 1 : 3, error)) << "the contract's answer";
                EXPECT_EQ(node.sizes().size(), 1) << "one exchange";
                EXPECT_FALSE(client.heldBack()) << "the gate stays open";
                EXPECT_EQ(runTask(client.call("z", {"z"})).toString(), "z");
                EXPECT_EQ(node.sizes().size(), 2);
            }
        }
    }
}

// A client with a deadline waits at the node's gate no longer than that:
// behind a closed gate that opens after it, its calls and batches fail at
// once with the limit that closed it (no exchange); while the first request
// after a wait is still out, its call fails at the deadline; a gate that
// opens in time is waited for as ever.
TEST(JsonRpcRefusals, ADeadlineEndsTheWaitsAtTheGate)
{
    const auto soon = [](int ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); };
    const QString limit = QStringLiteral("HTTP error 429 (Too Many Requests)");
    {
        CappedGateway gateway(QStringLiteral("http://127.0.0.1:9/"));                          // never reached
        gateway.answerFirst(CappedGateway::kAlways, kTooMany.withHeader("Retry-After", "60")); // real seconds
        const JsonRpcClient client = JsonRpcClient(QUrl(gateway.url())).until(soon(10000));
        try {
            runTask(client.call("eth_chainId"));
            ADD_FAILURE() << "answered through a lasting rate limit";
        } catch (const RpcError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), limit);
        }
        EXPECT_EQ(outcomesOf(runTask(client.batch(callsOf({"a", "b"})))), QStringList(2, limit));
        EXPECT_EQ(gateway.requestCount(), 1) << "no exchange while the gate opens after the deadline";
        EXPECT_TRUE(client.heldBack());
        JsonRpcClient::forgetNodes(); // its gate is closed for a minute
    }

    const fake_chain::ShortRateLimitWaits shortWaits;
    RpcFake answering;
    answering.on("eth_chainId", RpcFake::Reply::result("0x1"));
    {
        testing_support::HeldNode held(answering.url(), [](const QString &, const QJsonArray &) { return true; });
        CappedGateway gateway(held.url());
        gateway.answerFirst(1, kTooMany.withHeader("Retry-After", "1"));
        const JsonRpcClient client(QUrl(gateway.url()));
        auto first = client.callQuantity("eth_chainId");
        ASSERT_TRUE(testing_support::waitUntil([&] { return held.heldCalls() == 1; })) << "the first after the wait is out";
        try {
            runTask(client.until(soon(50)).call("eth_chainId"));
            ADD_FAILURE() << "answered while the first request after the wait was out";
        } catch (const RpcError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), limit);
        }
        EXPECT_EQ(gateway.requestCount(), 2);
        held.release();
        EXPECT_EQ(runTask(std::move(first)), 1);
    }
    CappedGateway gateway(answering.url());
    gateway.answerFirst(1, kTooMany.withHeader("Retry-After", "1"));
    EXPECT_EQ(runTask(JsonRpcClient(QUrl(gateway.url())).until(soon(60000)).callQuantity("eth_chainId")), 1)
        << "a wait within the deadline";
    EXPECT_EQ(gateway.requestCount(), 2);
}

// Calls of a batch whose own answers say a rate limit wait, then go again
// as one batch; the others keep their answers. A limit that outlasts the
// tries fails only its calls, with its error.
TEST(JsonRpcRefusals, CallsLimitedInsideABatchGoAgainAsOneBatch)
{
    const fake_chain::ShortRateLimitWaits shortWaits;
    int limitedRounds = 1;
    QList<QStringList> exchanges;
    HttpFake node;
    node.routeUnmatched([&](const HttpFake::Request &request) {
        QJsonArray answers;
        QStringList methods;
        for (const QJsonValue &call : QJsonDocument::fromJson(request.body).array()) {
            const QString method = call["method"].toString();
            methods.append(method);
            const bool limited = exchanges.size() < limitedRounds && (method == "b" || method == "d");
            answers.append(limited ? QJsonObject{{"jsonrpc", "2.0"},
                                                 {"id", call["id"]},
                                                 {"error", QJsonObject{{"code", -32005}, {"message", "limit exceeded"}}}}
                                   : QJsonObject{{"jsonrpc", "2.0"}, {"id", call["id"]}, {"result", method}});
        }
        exchanges.append(methods);
        return HttpFake::Reply::json(answers);
    });
    const JsonRpcClient client(QUrl(node.url("/")));
    EXPECT_EQ(outcomesOf(runTask(client.batch(callsOf({"a", "b", "c", "d"})))), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(exchanges, (QList<QStringList>{{"a", "b", "c", "d"}, {"b", "d"}}));

    exchanges.clear();
    limitedRounds = 100;
    const fake_chain::ShortRateLimitWaits longerWaits(std::chrono::milliseconds(50)); // the last wait 400 ms
    const QString limit = QStringLiteral("RPC error -32005: limit exceeded");
    EXPECT_EQ(outcomesOf(runTask(client.batch(callsOf({"a", "b", "c", "d"})))), (QStringList{"a", limit, "c", limit}));
    EXPECT_EQ(exchanges.size(), JsonRpcClient::kRateLimitTries);
    EXPECT_TRUE(client.heldBack()) << "the last limit holds the node's other calls back too";
}

// What a node saw of the requests after a rate limit.
struct AfterLimit
{
    int limited = 0;        // answered with a rate limit so far
    bool firstOut = false;  // the first request after the limit is under way
    bool firstDone = false; // ... and answered
    int besideFirst = 0;    // requests that came while it was under way
};

// Every exchange the client has at once meets a rate limit; the first
// request after it is answered 300 ms late, the others at once.
QCoro::Task<HttpFake::Reply> answerAfterLimit(AfterLimit *seen, HttpFake::Request request)
{
    const QJsonObject call = QJsonDocument::fromJson(request.body).object();
    const HttpFake::Reply answer = HttpFake::Reply::json(
        QJsonObject{{"jsonrpc", "2.0"}, {"id", call["id"]}, {"result", "0x1"}});
    if (seen->limited < JsonRpcClient::kMaxExchanges) {
        ++seen->limited;
        co_return kTooMany.withHeader("Retry-After", "1");
    }
    if (seen->firstOut) {
        if (!seen->firstDone)
            ++seen->besideFirst;
        co_return answer;
    }
    seen->firstOut = true;
    co_await QCoro::sleepFor(std::chrono::milliseconds(300)); // room for others to come
    seen->firstDone = true;
    co_return answer;
}

// When a node's gate opens after a rate limit, one request goes first; the
// 19 others waiting behind it go once it is answered.
TEST(JsonRpcRefusals, AfterTheWaitOneRequestGoesFirst)
{
    const fake_chain::ShortRateLimitWaits shortWaits(std::chrono::milliseconds(100));
    AfterLimit seen;
    HttpFake node;
    node.routeUnmatchedAsync([&seen](HttpFake::Request request) { return answerAfterLimit(&seen, std::move(request)); });
    const JsonRpcClient client(QUrl(node.url("/")));
    std::vector<QCoro::Task<BigInt>> calls;
    for (int i = 0; i < 20; ++i)
        calls.push_back(client.callQuantity("eth_chainId"));
    for (QCoro::Task<BigInt> &call : calls)
        EXPECT_EQ(runTask(std::move(call)), 1);
    EXPECT_EQ(seen.limited, JsonRpcClient::kMaxExchanges);
    EXPECT_TRUE(seen.firstDone);
    EXPECT_EQ(seen.besideFirst, 0) << "the others waited for the first one's answer";
    EXPECT_EQ(node.requests().size(), JsonRpcClient::kMaxExchanges + 20);
}

// What a client learns of a node is the node's: a client made later for the
// same address sends at the batch size learned, and waits at the same gate.
TEST(JsonRpcRefusals, WhatIsLearnedOfANodeOutlivesItsClient)
{
    RpcFake node;
    node.on("eth_chainId", RpcFake::Reply::result("0x1"));
    CappedGateway gateway(node.url(), 40, CappedGateway::Refusal::Html413);
    EXPECT_EQ(outcomesOf(runTask(JsonRpcClient(QUrl(gateway.url())).batch(callsOf(QStringList(100, "eth_chainId"))))),
              QStringList(100, "0x1"));
    const int refused = gateway.refusedCount();
    EXPECT_GT(refused, 0);
    EXPECT_EQ(outcomesOf(runTask(JsonRpcClient(QUrl(gateway.url())).batch(callsOf(QStringList(100, "eth_chainId"))))),
              QStringList(100, "0x1"));
    EXPECT_EQ(gateway.refusedCount(), refused) << "the new client knew the size";
}

} // namespace test_rpc_refusals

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
        {"-32005 about a result's size", 200, "",
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32005,"message":"query returned more than 10000 results"}})",
         Kind::TooLarge},
        {"400: a rate that exceeds", 400, "",
         R"({"error":{"code":-32005,"message":"request rate exceeds the limit of 2 per second"}})", Kind::RateLimited},
        {"one error: a rate that exceeds", 200, "",
         R"([{"jsonrpc":"2.0","id":10,"error":{"code":-32005,"message":"request rate exceeds the limit"}}])",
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
        {"each call's own rate limit", 200, "",
         R"([{"id":10,"error":{"code":-32005,"message":"limit exceeded"}},{"id":11,"error":{"code":-32005,"message":"limit exceeded"}},{"id":12,"error":{"code":-32005,"message":"limit exceeded"}}])",
         Kind::Answered},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        eth::RpcReplyHead head;
        head.status = row.status;
        head.retryAfterGiven = !row.retryAfter.isEmpty();
        head.retryAfter = eth::retryAfterSeconds(row.retryAfter);
        const eth::RpcReading reading = eth::readBatchReply(10, 3, head, net::parseJsonNow(row.body));
        EXPECT_EQ(int(reading.kind), int(row.kind)) << row.name;
        EXPECT_EQ(reading.retryAfter, row.wait) << row.name;
        EXPECT_EQ(reading.answers.size(), row.kind == Kind::Answered ? 3 : 0) << row.name;
        for (const eth::RpcAnswer &answer : reading.answers)
            EXPECT_EQ(answer.error && eth::isRateLimitAnswer(*answer.error), row.body.contains("-32005"));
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
    EXPECT_FALSE(eth::saysRateLimited(-32005, "query returned more than 10000 results"));
    EXPECT_TRUE(eth::saysRateLimited(-32005, "too many requests, query returned more than 10000 results"))
        << "rate words first";
    EXPECT_TRUE(eth::isRateLimitStatus(429, false));
    EXPECT_TRUE(eth::isRateLimitStatus(503, true));
    EXPECT_FALSE(eth::isRateLimitStatus(503, false));
    EXPECT_FALSE(eth::isRateLimitStatus(401, true));
}

// Retry-After in each of its forms: a count of seconds, and an HTTP date as
// IMF-fixdate, RFC 850 (a two-digit year) and asctime; a date past asks for
// no wait, and what asks too much is bounded by the gate.
TEST(RateGate, RetryAfterIsReadInEachOfItsForms)
{
    const QDateTime now(QDate(1994, 11, 6), QTime(8, 49, 0), QTimeZone::utc());
    const std::optional<qint64> none;
    const qint64 most = std::numeric_limits<qint64>::max();
    struct Row
    {
        const char *value;
        std::optional<qint64> seconds;
        QDateTime at;
    };
    const QList<Row> rows = {
        {"120", 120},
        {" 5 ", 5},
        {"0", 0},
        {"-3", 0},
        {"99999999999999999999999", most},
        {"Sun, 06 Nov 1994 08:49:37 GMT", 37},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 37},
        {"Sun Nov  6 08:49:37 1994", 37},
        {"Sun Nov 6 08:49:37 1994", 37},
        {"Mon, 07 Nov 1994 08:49:00 GMT", 86400},
        {"Sun, 06 Nov 1994 08:48:00 GMT", 0},
        {"Sunday, 06-Nov-94 08:48:00 GMT", 0},
        {"Sun Nov  6 07:00:00 1994", 0},
        {"Fri, 31 Dec 9999 23:59:59 GMT", QDateTime(QDate(1994, 11, 6), QTime(8, 49, 0), QTimeZone::utc())
                                              .secsTo(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), QTimeZone::utc()))},
        // 1999, not 2099, seen from 2001: past
        {"Friday, 31-Dec-99 23:59:59 GMT", 0, QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc())},
        // 2000 seen from 1999, not 1900
        {"Saturday, 01-Jan-00 00:00:10 GMT", 20, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 50), QTimeZone::utc())},
        {"soon", none},
        {"", none},
        {"1.5", none},
        {"+5", none},
        {"Sun, 31 Feb 1994 08:49:37 GMT", none},
        {"Sun, 06 Nov 1994 25:49:37 GMT", none},
        {"Sun, 06 Nov 1994 08:49:37 UTC", none},
        {"Sun, 06 Foo 1994 08:49:37 GMT", none},
        {"06 Nov 1994 08:49:37 GMT", none},
        {"Sunday, 06-Nov-1994 08:49:37 GMT", none},
        {"Sun Nov  6 08:49:37", none},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(eth::retryAfterSeconds(row.value, row.at.isValid() ? row.at : now), row.seconds);
    }
    // The gate waits what is asked, at most its longest.
    EXPECT_EQ(eth::RateGate::waitSeconds(eth::retryAfterSeconds("99999999999999999999999", now), 1),
              eth::RateGate::kMaxRetryAfterSeconds);
    EXPECT_EQ(eth::RateGate::waitSeconds(eth::retryAfterSeconds("Fri, 31 Dec 9999 23:59:59 GMT", now), 1),
              eth::RateGate::kMaxRetryAfterSeconds);
    EXPECT_EQ(eth::RateGate::waitSeconds(eth::retryAfterSeconds("Sun Nov  6 08:49:37 1994", now), 1), 37);
}
