// The JSON-RPC client against the local fake: answers, every kind of failure
// as a readable error, and the shape of its requests.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>

#include "BatchCalls.h"
#include "FakeChain.h"
#include "TrickleServer.h"
#include "core/eth/BatchSize.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"
#include "core/eth/ReceiptPoller.h"
#include "core/net/ExchangeLimits.h"
#include "core/net/JsonParse.h"
#include "core/net/NetworkManager.h"
#include "support/CappedGateway.h"
#include "support/HttpFake.h"
#include "support/TaskRunner.h"

using eth::JsonRpcClient;
using eth::RpcError;
using testing_support::RpcFake;
using testing_support::runTask;
using Reply = RpcFake::Reply;

namespace {
// A way a node fails, and the error a call reads from it.
struct FailureCase
{
    const char *name;
    Reply reply;
    RpcError::Kind kind;
    QString text;
};

// Runs a call that must fail and returns its error.
RpcError failureOf(QCoro::Task<QJsonValue> task)
{
    try {
        runTask(std::move(task));
    } catch (const RpcError &e) {
        return e;
    }
    throw std::runtime_error("the call did not fail");
}
} // namespace

TEST(JsonRpcClient, ReturnsTheResultAndSendsJsonRpc)
{
    RpcFake fake;
    fake.on("eth_getBalance", Reply::result("0x10"));
    fake.on("eth_getTransactionReceipt", Reply::result(QJsonValue::Null));
    const JsonRpcClient client(QUrl(fake.url()));

    EXPECT_EQ(runTask(client.call("eth_getBalance", {"0xabc", "latest"})).toString(), "0x10");
    EXPECT_EQ(runTask(client.callQuantity("eth_getBalance")), 16);
    EXPECT_TRUE(runTask(client.call("eth_getTransactionReceipt", {"0x1"})).isNull());
    EXPECT_EQ(fake.lastParams("eth_getBalance"), QJsonArray());
    EXPECT_EQ(fake.requests().at(0).params, (QJsonArray{"0xabc", "latest"}));
}

TEST(JsonRpcClient, FailuresAreReadableErrors)
{
    const QList<FailureCase> cases = {
        {"node error", Reply::nodeError(-32000, "nonce too low"), RpcError::Kind::Node, "RPC error -32000: nonce too low"},
        {"http status", Reply::httpStatus(503), RpcError::Kind::Http, "HTTP error 503 (Service Unavailable)"},
        {"not json", Reply::malformed(), RpcError::Kind::Malformed, "Malformed JSON-RPC answer: the body is not JSON"},
        {"no result", Reply::malformed(R"({"jsonrpc":"2.0","id":1})"), RpcError::Kind::Malformed,
         "Malformed JSON-RPC answer: no result member"},
        {"array body", Reply::malformed("[1,2]"), RpcError::Kind::Malformed,
         "Malformed JSON-RPC answer: the body is not a JSON object"},
        {"silent", Reply::silent(), RpcError::Kind::Timeout, "Request timed out: no answer from the node within 300 ms"},
    };
    for (const FailureCase &c : cases) {
        const fake_chain::ShortTimeout shortTimeout(c.reply);
        RpcFake fake;
        fake.onAny(c.reply);
        const JsonRpcClient client(QUrl(fake.url() + "secret-api-key"));
        const RpcError e = failureOf(client.call("eth_chainId"));
        EXPECT_EQ(e.kind(), c.kind) << c.name;
        EXPECT_EQ(QString::fromUtf8(e.what()), c.text) << c.name;
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains("secret-api-key")) << c.name;
    }

    const RpcError refused = failureOf(JsonRpcClient(QUrl(fake_chain::closedPortUrl())).call("eth_chainId"));
    EXPECT_EQ(refused.kind(), RpcError::Kind::Network);
    EXPECT_STREQ(refused.what(), "Network error: connection refused");
}

// The time-out covers the whole exchange and the answer is capped: a node
// cannot hold a call open by trickling, nor make the wallet take in any size.
TEST(JsonRpcClient, TricklingOrOversizedAnswersEndWithAnError)
{
    const QByteArray answer = R"({"jsonrpc":"2.0","id":1,"result":"0x1"})";
    TrickleServer trickle(answer, 40); // about 1.6 s in all, never 40 ms silent
    const RpcError late = failureOf(JsonRpcClient(QUrl(trickle.url()), std::chrono::milliseconds(300)).call("eth_chainId"));
    EXPECT_EQ(late.kind(), RpcError::Kind::Timeout);
    EXPECT_STREQ(late.what(), "Request timed out: no answer from the node within 300 ms");
    EXPECT_LT(trickle.bytesSent(), trickle.bodySize()) << "the call waited for the whole trickle";

    RpcFake fake;
    fake.on("eth_getCode", Reply::result(QString(net::ExchangeLimits::kMaxBodyBytes, u'a')));
    fake.on("eth_chainId", Reply::result("0x1"));
    const JsonRpcClient client(QUrl(fake.url()));
    const RpcError big = failureOf(client.call("eth_getCode"));
    EXPECT_EQ(big.kind(), RpcError::Kind::Malformed);
    EXPECT_EQ(QString::fromUtf8(big.what()), QStringLiteral("Malformed JSON-RPC answer: the answer is larger than %1 bytes")
                                                 .arg(net::ExchangeLimits::kMaxBodyBytes));
    EXPECT_EQ(runTask(client.callQuantity("eth_chainId")), 1);
}

// Quantities are read only up to a 256-bit word: longer texts cost time with
// the square of their length and are refused like any malformed answer.
TEST(JsonRpcClient, HostileQuantitiesAreRefused)
{
    const QString word = QStringLiteral("0x") + QString(64, u'f');
    EXPECT_EQ(eth::fromQuantity(word), (BigInt(1) << 256) - 1);
    const QString refused[] = {
        word + u'f',                                  // 65 digits
        QStringLiteral("0x") + QString(200000, u'9'), // very long
        QStringLiteral("0x0") + QString(64, u'1'),    // leading zero past the word
        QStringLiteral("-0x1"),
        QStringLiteral("1e999999999"),
        QStringLiteral("12"), // decimal where hex is expected
        QStringLiteral("0x"),
    };
    RpcFake fake;
    const JsonRpcClient client(QUrl(fake.url()));
    for (const QString &text : refused) {
        SCOPED_TRACE(text.left(20).toStdString());
        EXPECT_THROW(eth::fromQuantity(text), eth::FormatError);
        fake.on("eth_gasPrice", Reply::result(text));
        try {
            runTask(client.callQuantity("eth_gasPrice"));
            ADD_FAILURE() << "accepted";
        } catch (const RpcError &e) {
            EXPECT_EQ(e.kind(), RpcError::Kind::Malformed);
        }
    }
}

TEST(JsonRpcClient, NodeErrorDetailsAndErrorObjectWithErrorStatus)
{
    RpcFake fake;
    fake.on("eth_call", Reply::nodeError(3, "execution reverted"));
    fake.on("eth_gasPrice", Reply::result("not a quantity"));
    const JsonRpcClient client(QUrl(fake.url()));
    const RpcError e = failureOf(client.call("eth_call"));
    EXPECT_EQ(e.code(), 3);
    EXPECT_EQ(e.nodeMessage(), "execution reverted");
    EXPECT_THROW(runTask(client.callQuantity("eth_gasPrice")), RpcError);
    EXPECT_EQ(e.httpStatus(), 200);

    // Some nodes send their error object with an error status: the node's
    // text wins, and the status stays with it.
    fake.on("eth_sendRawTransaction",
            Reply::httpStatus(500, R"({"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"already known"}})"));
    const RpcError withStatus = failureOf(client.call("eth_sendRawTransaction"));
    EXPECT_STREQ(withStatus.what(), "RPC error -32000: already known");
    EXPECT_EQ(withStatus.kind(), RpcError::Kind::Node);
    EXPECT_EQ(withStatus.httpStatus(), 500);
}

TEST(JsonRpcClient, ACallOutlivesItsHandle)
{
    RpcFake fake;
    fake.on("eth_chainId", Reply::result("0x2"));
    auto task = JsonRpcClient(QUrl(fake.url())).callQuantity("eth_chainId");
    EXPECT_EQ(runTask(std::move(task)), 2);
}

// A call waits for one of the client's exchanges without a clock: calls
// queued behind six that never answer are sent when those time out, and get
// their own full time-out from then.
TEST(JsonRpcClient, ADeadlineStartsWhenTheCallIsSent)
{
    RpcFake fake;
    fake.on("eth_silent", Reply::silent());
    fake.on("eth_chainId", Reply::result("0x7"));
    const JsonRpcClient client(QUrl(fake.url()), std::chrono::milliseconds(2000));
    int timedOut = 0;
    int answered = 0;
    auto call = [&](QString method) -> QCoro::Task<void> {
        try {
            const QJsonValue result = co_await client.call(method);
            answered += result == QJsonValue("0x7") ? 1 : 0;
        } catch (const RpcError &e) {
            timedOut += e.kind() == RpcError::Kind::Timeout ? 1 : 0;
        }
    };
    std::vector<QCoro::Task<void>> calls;
    for (int i = 0; i < JsonRpcClient::kMaxExchanges; ++i)
        calls.push_back(call(QStringLiteral("eth_silent")));
    for (int i = 0; i < 12; ++i)
        calls.push_back(call(QStringLiteral("eth_chainId")));
    ASSERT_TRUE(testing_support::waitUntil([&] { return timedOut + answered == int(calls.size()); }));
    EXPECT_EQ(timedOut, JsonRpcClient::kMaxExchanges);
    EXPECT_EQ(answered, 12);
    EXPECT_EQ(fake.count("eth_silent"), JsonRpcClient::kMaxExchanges);
}

// Twenty writes followed on one node, each poll round asking with clients
// made for it: the thread's one network manager serves them all.
TEST(JsonRpcClient, OneNetworkManagerServesEveryClientOfTheThread)
{
    RpcFake node;
    node.on("eth_getTransactionReceipt", Reply::result(QJsonValue::Null));
    node.onAny(Reply::result(QJsonValue::Null));
    eth::ReceiptPoller poller;
    poller.setTimings({std::chrono::milliseconds(20), std::chrono::minutes(10)});
    int most = 0;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&most] { most = std::max(most, net::NetworkManager::alive()); });
    sample.start(1);
    QObject owner;
    std::vector<QCoro::Task<eth::ReceiptEnd>> follows;
    for (int i = 0; i < 20; ++i)
        follows.push_back(poller.wait(node.url(), QStringLiteral("0x%1").arg(i + 1, 64, 16, QLatin1Char('0')), &owner));
    ASSERT_TRUE(testing_support::waitUntil([&] { return node.count("eth_getTransactionReceipt") >= 5 * 20; }))
        << "five rounds";
    EXPECT_EQ(most, 1);
    EXPECT_EQ(net::NetworkManager::alive(), 1);
    poller.stopAll();
    for (QCoro::Task<eth::ReceiptEnd> &follow : follows)
        EXPECT_EQ(runTask(std::move(follow)).outcome, eth::ReceiptOutcome::Stopped);
}

// An answer above the size parsed at once is parsed on the work pool and
// gives the same result.
TEST(JsonRpcClient, ALargeAnswerIsReadWhole)
{
    QJsonArray logs;
    for (int i = 0; i < 20000; ++i)
        logs.append(QJsonObject{{"logIndex", i}, {"data", QString(40, u'b')}});
    ASSERT_GT(QJsonDocument(logs).toJson(QJsonDocument::Compact).size(), net::kOffThreadBytes * 10);
    RpcFake fake;
    fake.on("eth_getLogs", Reply::result(logs));
    fake.on("eth_getCode", Reply::malformed(QByteArray(net::kOffThreadBytes * 2, '{')));
    const JsonRpcClient client(QUrl(fake.url()));
    EXPECT_EQ(runTask(client.call("eth_getLogs")).toArray(), logs);
    const RpcError broken = failureOf(client.call("eth_getCode"));
    EXPECT_EQ(broken.kind(), RpcError::Kind::Malformed);
    EXPECT_STREQ(broken.what(), "Malformed JSON-RPC answer: the body is not JSON");
}

// A string member's length is read as stored, whatever the CBOR head that
// stores it; anything but a string has none.
TEST(JsonParse, AStringMembersLengthIsReadWithoutConvertingIt)
{
    for (const qsizetype length : {0, 23, 24, 255, 256, 65535, 65536, 4 * 1024 * 1024}) {
        const QByteArray body = "{\"data\":\"" + QByteArray(length, 'a') + "\"}";
        EXPECT_EQ(net::stringMemberBytes(net::parseJsonNow(body).document.object(), QLatin1String("data")), length);
    }
    const QJsonObject other = net::parseJsonNow(R"({"n":12,"e":"\u00e9\u00e9x","o":{}})").document.object();
    EXPECT_EQ(net::stringMemberBytes(other, QLatin1String("e")), 5) << "UTF-8 bytes";
    EXPECT_EQ(net::stringMemberBytes(other, QLatin1String("n")), -1);
    EXPECT_EQ(net::stringMemberBytes(other, QLatin1String("o")), -1);
    EXPECT_EQ(net::stringMemberBytes(other, QLatin1String("missing")), -1);
}

using batch_calls::callsOf;
using batch_calls::outcomesOf;

namespace {
QList<int> sorted(QList<int> sizes)
{
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}
} // namespace

TEST(JsonRpcClient, ABatchAnswersEachCallInOneExchangeAndAFailedCallFailsAlone)
{
    RpcFake fake;
    fake.on("eth_chainId", Reply::result("0x26aa"));
    fake.on("eth_call", Reply::nodeError(3, "execution reverted"));
    fake.on("eth_blockNumber", Reply::result("0x10"));
    const JsonRpcClient client(QUrl(fake.url()));

    const QList<eth::RpcAnswer> answers = runTask(
        client.batch(callsOf({"eth_chainId", "eth_call", "eth_unknown", "eth_blockNumber"})));
    EXPECT_EQ(outcomesOf(answers),
              (QStringList{"0x26aa", "RPC error 3: execution reverted", "RPC error -32601: method not found", "0x10"}));
    EXPECT_EQ(answers.at(1).error->kind(), RpcError::Kind::Node);
    EXPECT_EQ(fake.exchangeSizes(), QList<int>{4}) << "one exchange";
    EXPECT_EQ(fake.methods(), (QStringList{"eth_chainId", "eth_call", "eth_unknown", "eth_blockNumber"}));
    EXPECT_EQ(fake.lastParams("eth_call"), QJsonArray{"eth_call"});

    EXPECT_TRUE(runTask(client.batch({})).isEmpty());
    EXPECT_EQ(fake.exchangeSizes(), QList<int>{4}) << "nothing sent for no calls";
}

// A node that refuses a batch for its size gets it again in halves, the
// first half alone until a size works, and the next batch at the size that
// worked; one that takes none gets single calls.
TEST(JsonRpcClient, ABatchTheNodeRefusesIsSentAgainInHalves)
{
    struct Case
    {
        int nodeLimit;
        QList<int> first;  // the first batch's exchanges (sizes, sorted)
        QList<int> second; // the next batch's
    };
    const QList<Case> cases = {
        {2, {1, 2, 2, 5}, {2, 2}},
        {1, {1, 1, 1, 1, 1, 2, 5}, {1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        RpcFake fake;
        fake.on("eth_chainId", Reply::result("0x26aa"));
        fake.refuseBatchesAbove(c.nodeLimit);
        const JsonRpcClient client(QUrl(fake.url()));
        EXPECT_EQ(outcomesOf(runTask(client.batch(callsOf(QStringList(5, "eth_chainId"))))), QStringList(5, "0x26aa"))
            << c.nodeLimit;
        EXPECT_EQ(sorted(fake.exchangeSizes()), c.first) << c.nodeLimit;
        fake.clearRequests();
        EXPECT_EQ(outcomesOf(runTask(client.batch(callsOf(QStringList(4, "eth_chainId"))))), QStringList(4, "0x26aa"))
            << c.nodeLimit;
        EXPECT_EQ(sorted(fake.exchangeSizes()), c.second) << c.nodeLimit;
    }
}

// Behind a gateway that caps batches at 40 calls every read is answered,
// whatever the gateway answers a larger batch with; no request above the cap
// gets through it, and a rate limit does not make batches smaller.
TEST(JsonRpcClient, EveryCallIsAnsweredBehindAGatewayThatCapsBatches)
{
    using testing_support::CappedGateway;
    const fake_chain::ShortRateLimitWaits shortWaits;
    for (const CappedGateway::Refusal refusal : testing_support::kRefusals) {
        const char *name = testing_support::refusalName(refusal);
        RpcFake node;
        node.on("eth_chainId", Reply::result("0x26aa"));
        const CappedGateway gateway(node.url(), 40, refusal);
        const JsonRpcClient client(QUrl(gateway.url()));
        for (int round = 0; round < 6; ++round)
            EXPECT_EQ(outcomesOf(runTask(client.batch(callsOf(QStringList(100, "eth_chainId"))))),
                      QStringList(100, "0x26aa"))
                << name << ", batch " << round;
        const QList<int> passed = gateway.passedSizes();
        EXPECT_GT(gateway.refusedCount(), 0) << name;
        if (refusal == CappedGateway::Refusal::RateLimitOnce) {
            EXPECT_EQ(gateway.refusedCount(), 1) << name;
            EXPECT_EQ(passed.last(), 100) << name << ": a whole batch again after a run of answered ones";
        } else {
            EXPECT_LE(*std::max_element(passed.begin(), passed.end()), 40) << name;
            EXPECT_LE(gateway.refusedCount(), 6) << name << ": the size that worked is kept";
        }
    }
}

// The size a client batches: half a refused one, proven once a batch of it
// is answered; a larger one tried by one part after a run of answered
// batches at it, that run doubling while the larger size is refused and
// back once it is taken.
TEST(JsonRpcClient, TheBatchSizeFollowsWhatTheNodeTakes)
{
    eth::BatchSize size;
    const auto answered = [&](qsizetype calls, int times) {
        for (int i = 0; i < times; ++i)
            size.answered(calls);
        return size.limit();
    };
    EXPECT_EQ(answered(500, 100), eth::BatchSize::kUnbounded);
    EXPECT_FALSE(size.startTrial(1000)) << "nothing is larger than unbounded";
    size.refused(1);
    EXPECT_EQ(size.limit(), eth::BatchSize::kUnbounded) << "a single call's failure is its own";
    size.refused(200);
    EXPECT_EQ(size.limit(), 100);
    EXPECT_FALSE(size.proven());
    size.refused(300);
    EXPECT_EQ(size.limit(), 100) << "a refusal above the size says nothing new";
    EXPECT_EQ(answered(50, 20), 100) << "batches of half the size or less say nothing about it";
    EXPECT_FALSE(size.proven());
    EXPECT_EQ(answered(100, eth::BatchSize::kFirstRun - 1), 100);
    EXPECT_TRUE(size.proven());
    EXPECT_FALSE(size.startTrial(500)) << "the run is not over";
    answered(100, 1);
    EXPECT_FALSE(size.startTrial(100)) << "a batch within the size tries nothing";
    EXPECT_EQ(size.startTrial(500), 200);
    EXPECT_FALSE(size.startTrial(500)) << "one try at a time";
    size.refused(200);
    EXPECT_EQ(size.limit(), 100) << "the size that worked stays";
    EXPECT_TRUE(size.proven());
    answered(100, eth::BatchSize::kFirstRun * 2 - 1);
    EXPECT_FALSE(size.startTrial(500)) << "a longer run before the next try";
    answered(100, 1);
    EXPECT_EQ(size.startTrial(150), 150) << "no more than the batch has";
    EXPECT_EQ(answered(150, 1), 150) << "taken";
    answered(150, eth::BatchSize::kFirstRun);
    EXPECT_EQ(size.startTrial(1000), 300) << "the run is back to its first length";
    size.trialEnded(300);
    EXPECT_EQ(size.startTrial(1000), 300) << "a try that brought no verdict is made again";
    size.refused(300);
    while (size.limit() > 1)
        size.refused(size.limit());
    EXPECT_TRUE(size.proven()) << "single calls always go";
    EXPECT_FALSE(size.startTrial(10));
    answered(1, eth::BatchSize::kFirstRun * 2);
    EXPECT_EQ(size.startTrial(10), 2) << "single calls answered lead back to batches";
}

// An exchange that brings no answer, or an HTTP error status, fails each of
// its calls; a batch whose body is not JSON is sent again down to single
// calls, so only the call that fails alone fails.
TEST(JsonRpcClient, ABatchWhoseExchangeFailsFailsOnlyTheCallsThatFailAlone)
{
    struct Case
    {
        FailureCase failure;
        bool othersAnswered;
    };
    const QList<Case> cases = {
        {{"http status", Reply::httpStatus(503), RpcError::Kind::Http, "HTTP error 503 (Service Unavailable)"}, false},
        {{"not json", Reply::malformed(), RpcError::Kind::Malformed, "Malformed JSON-RPC answer: the body is not JSON"},
         true},
        {{"silent", Reply::silent(), RpcError::Kind::Timeout, "Request timed out: no answer from the node within 300 ms"},
         false},
    };
    for (const Case &c : cases) {
        const fake_chain::ShortTimeout shortTimeout(c.failure.reply);
        RpcFake fake;
        fake.on("eth_chainId", Reply::result("0x26aa"));
        fake.on("eth_broken", c.failure.reply);
        const JsonRpcClient client(QUrl(fake.url()));
        const QList<eth::RpcAnswer> answers = runTask(client.batch(callsOf({"eth_chainId", "eth_broken", "eth_chainId"})));
        ASSERT_EQ(answers.size(), 3) << c.failure.name;
        for (qsizetype i = 0; i < answers.size(); ++i) {
            const eth::RpcAnswer &answer = answers.at(i);
            if (i != 1 && c.othersAnswered) {
                EXPECT_TRUE(answer.ok()) << c.failure.name;
                continue;
            }
            ASSERT_FALSE(answer.ok()) << c.failure.name;
            EXPECT_EQ(answer.error->kind(), c.failure.kind) << c.failure.name;
            EXPECT_EQ(QString::fromUtf8(answer.error->what()), c.failure.text) << c.failure.name;
        }
    }
}

TEST(ChainQueries, ReceiptStatusAndTransaction)
{
    EXPECT_EQ(eth::receiptStatusOf(QJsonValue::Null), eth::ReceiptStatus::Pending);
    EXPECT_EQ(eth::receiptStatusOf(QJsonObject{{"status", "0x1"}}), eth::ReceiptStatus::Success);
    EXPECT_EQ(eth::receiptStatusOf(QJsonObject{{"status", "0x0"}}), eth::ReceiptStatus::Failed);
    EXPECT_EQ(eth::receiptStatusOf(QJsonObject{{"root", "0x12"}}), eth::ReceiptStatus::Success);

    RpcFake fake;
    fake.on("eth_getTransactionByHash", Reply::result(QJsonObject{{"hash", fake_chain::kHash},
                                                                  {"from", "0x9D8A62F656A8D1615C1294FD71E9CFB3E4855A4F"},
                                                                  {"to", QJsonValue::Null},
                                                                  {"nonce", "0x9"},
                                                                  {"value", "0x0"},
                                                                  {"input", "0x6000"},
                                                                  {"blockNumber", "0x3"}}));
    const auto tx = runTask(eth::transactionByHash(JsonRpcClient(QUrl(fake.url())), fake_chain::kHash));
    ASSERT_TRUE(tx.has_value());
    EXPECT_EQ(tx->from.toHex(), fake_chain::kKeyAddress);
    EXPECT_FALSE(tx->to.has_value());
    EXPECT_EQ(tx->nonce, BigInt(9));
    EXPECT_FALSE(tx->gasPrice.has_value());
    EXPECT_EQ(tx->input, QByteArray::fromHex("6000"));
    EXPECT_TRUE(tx->mined);
}
