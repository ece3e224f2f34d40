// A write's preparation and its first broadcast end within a bound whatever
// a node's rate limit asks: a preparation that cannot finish sends nothing
// and says why; a broadcast that cannot finish is followed, since it may have
// left. The reads before a write (its fee) end by their deadline too, and say
// why: no fee of 0.
#include <gtest/gtest.h>

#include "FakeChain.h"
#include "core/eth/EthErrors.h"
#include "core/eth/TxSender.h"
#include "core/wallet/Token.h"
#include "core/wallet/WalletUtil.h"
#include "support/CappedGateway.h"
#include "support/TaskRunner.h"

using namespace fake_chain;
using eth::JsonRpcClient;
using eth::TxSender;
using testing_support::CappedGateway;
using testing_support::HttpFake;
using testing_support::RpcFake;
using testing_support::runTask;

namespace {
// Every request a node behind it makes meets this.
const HttpFake::Reply kLastingLimit =
    HttpFake::Reply::text(R"({"message":"Too Many Requests"})", "application/json", 429).withHeader("Retry-After", "60");

// TxSender's wait bound for the scope.
struct WaitBound
{
    std::chrono::milliseconds previous = TxSender::waitBound();
    explicit WaitBound(std::chrono::milliseconds bound) { TxSender::setWaitBound(bound); }
    ~WaitBound()
    {
        TxSender::setWaitBound(previous);
        JsonRpcClient::forgetNodes(); // a gate closed for a real minute is no later test's
    }
    WaitBound(const WaitBound &) = delete;
    WaitBound &operator=(const WaitBound &) = delete;
};

QCoro::Task<void> nothingToAwait()
{
    co_return;
}

eth::TxRequest transfer()
{
    eth::TxRequest request;
    request.to = eth::Address::parse(kRecipient);
    request.value = 1;
    return request;
}
} // namespace

// Behind a node that answers every request 429 with Retry-After: 60, a
// preparation ends with its error and sends nothing: at once when the wait
// would pass its bound, else once the limit has outlasted the client's tries.
TEST(WriteBounds, APreparationThatCannotFinishSendsNothingAndSaysWhy)
{
    struct Row
    {
        const char *name;
        std::chrono::milliseconds second; // of the gate's waits
        std::chrono::milliseconds bound;
        int exchanges;
    };
    const Row rows[] = {
        {"the wait passes the bound", std::chrono::seconds(1), std::chrono::milliseconds(500), 1},
        {"the limit outlasts the tries within the bound", std::chrono::milliseconds(1), TxSender::kWaitBound,
         JsonRpcClient::kRateLimitTries},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const ShortRateLimitWaits waits(row.second);
        const WaitBound bound(row.bound);
        RpcFake node;
        answerLikeAChain(node);
        CappedGateway gateway(node.url());
        gateway.answerFirst(CappedGateway::kAlways, kLastingLimit);
        bool signedOne = false;
        eth::TxRequest request = transfer();
        request.hooks.beforeSend = [&signedOne](eth::SignedTransaction) {
            signedOne = true;
            return nothingToAwait();
        };
        try {
            runTask(TxSender::send(JsonRpcClient(QUrl(gateway.url())), eth::PrivateKey::fromHex(kKey), kChainId, request));
            ADD_FAILURE() << "sent through a lasting rate limit";
        } catch (const eth::RpcError &e) {
            EXPECT_STREQ(e.what(), "The node kept asking to wait (HTTP error 429 (Too Many Requests)); nothing was sent");
        }
        EXPECT_EQ(gateway.requestCount(), row.exchanges);
        EXPECT_TRUE(node.requests().isEmpty());
        EXPECT_FALSE(signedOne) << "nothing was about to be sent";
    }
}

// A node that starts answering every request 429 with Retry-After: 60 when
// the transaction is sent: the first broadcast ends within its bound after
// one send, the lookup by its hash left no time, and it is followed under
// its own hash (it may have left), never taken as refused.
TEST(WriteBounds, AFirstBroadcastThatCannotFinishIsFollowed)
{
    const WaitBound bound(std::chrono::milliseconds(500));
    RpcFake node;
    answerLikeAChain(node);
    CappedGateway gateway(node.url());
    QString signedHash;
    bool refused = false;
    eth::TxRequest request = transfer();
    request.hooks.beforeSend = [&gateway, &signedHash](eth::SignedTransaction tx) {
        signedHash = tx.hash;
        gateway.answerFirst(CappedGateway::kAlways, kLastingLimit);
        return nothingToAwait();
    };
    request.hooks.refused = [&refused](const eth::SignedTransaction &, const QString &) { refused = true; };
    try {
        runTask(TxSender::send(JsonRpcClient(QUrl(gateway.url())), eth::PrivateKey::fromHex(kKey), kChainId, request));
        ADD_FAILURE() << "sent through a lasting rate limit";
    } catch (const eth::UnconfirmedBroadcastError &e) {
        EXPECT_FALSE(signedHash.isEmpty());
        EXPECT_EQ(e.sentHash(), signedHash);
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("HTTP error 429 (Too Many Requests)")) << e.what();
    }
    EXPECT_FALSE(refused);
    EXPECT_EQ(node.methods(), (QStringList{"eth_chainId", "eth_gasPrice", "eth_estimateGas", "eth_getBlockByNumber",
                                           "eth_getTransactionCount"}));
    EXPECT_EQ(gateway.requestCount(), 6) << "one send, and no lookup the bound had no time for";
}

// Behind a node that answers every request 429 with Retry-After: 60, a fee
// estimate given a deadline ends at once, the gate's wait being past it:
// after one request, with the limit, which the wallet tells as the node
// that kept asking to wait. No fee is answered (a 0 would be offered).
TEST(WriteBounds, AFeeEstimateEndsByItsDeadlineAndSaysTheNodeKeptAskingToWait)
{
    using Estimate = std::function<QCoro::Task<double>(QString url, eth::Deadline by)>;
    const std::pair<const char *, Estimate> estimates[] = {
        {"coin",
         [](QString url, eth::Deadline by) { return WalletUtil::getCoinEstGasFee(kKeyAddress, kRecipient, "1", url, by); }},
        {"token",
         [](QString url, eth::Deadline by) {
             return web3_wallet_backend::Token::getTokenEstGasFee(kRecipient, kKeyAddress, kRecipient, "1", url, 18, by);
         }},
    };
    for (const auto &[name, estimate] : estimates) {
        SCOPED_TRACE(name);
        const WaitBound bound(TxSender::kWaitBound); // forgets the gate closed for a real minute
        RpcFake node;
        answerLikeAChain(node);
        CappedGateway gateway(node.url());
        gateway.answerFirst(CappedGateway::kAlways, kLastingLimit);
        try {
            (void)runTask(estimate(gateway.url(), std::chrono::steady_clock::now() + TxSender::waitBound()));
            ADD_FAILURE() << "a fee through a lasting rate limit";
        } catch (const eth::RpcError &e) {
            EXPECT_EQ(eth::readFailureText(e), "The node kept asking to wait (HTTP error 429 (Too Many Requests))");
        }
        EXPECT_EQ(gateway.requestCount(), 1);
        EXPECT_TRUE(node.requests().isEmpty());
    }
}
