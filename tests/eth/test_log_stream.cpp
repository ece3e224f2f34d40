// Event streams on a real local chain: the history from a start block over
// HTTP, then live logs over the node's WebSocket; cancelling, several
// subscriptions on one socket, and a socket that closes and opens again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>

#include <algorithm>
#include <optional>

#include "core/contracts/Erc20.h"
#include "core/eth/Hex.h"
#include "core/eth/LogStream.h"
#include "core/eth/RpcSocket.h"
#include "support/Deploy.h"
#include "support/Ganache.h"
#include "support/RpcFake.h"
#include "support/TaskRunner.h"

using testing_support::Ganache;
using testing_support::runTask;
using testing_support::spinFor;
using testing_support::waitUntil;

namespace {

const QString kTransferTopic = QStringLiteral("0xddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef");

// A token of its own per test, so no test sees another's logs.
struct TokenOnChain
{
    const Ganache &chain = Ganache::shared();
    QString address = testing_support::deployTestContract(chain, "TestToken", {"Stream", "STR", BigInt(1000000)}, 2);

    // A mined transfer from account 2; its block number.
    qint64 transfer(const QString &to, int amount) const
    {
        const QByteArray data = Erc20::abi()->function("transfer").encodeCall({to, BigInt(amount)});
        const QString hash = chain.sendTransaction(2, address, 0, data, 200000);
        return qint64(eth::fromQuantity(chain.receipt(hash).value("blockNumber").toString()));
    }
    eth::LogFilter filter(QJsonValue fromBlock) const { return {address, kTransferTopic, std::move(fromBlock)}; }
    // From the next block on: no history, only what comes.
    eth::LogFilter fromNow() const
    {
        const BigInt latest = eth::fromQuantity(chain.rpc("eth_blockNumber").toString());
        return filter(eth::toQuantity(latest + 1));
    }
};

// What a stream delivered: the recipients (topic 2, last 40 digits) and errors.
struct Collected
{
    QStringList to;
    QStringList errors;
    eth::LogSubscription::OnLog onLog()
    {
        return
            [this](const QJsonObject &log) { to.append("0x" + log.value("topics").toArray().at(2).toString().right(40)); };
    }
    eth::LogSubscription::OnError onError()
    {
        return [this](const QString &e) { errors.append(e); };
    }
};

QString account(int n)
{
    return "0x" + QString("%1").arg(n, 2, 10, QLatin1Char('0')).repeated(20);
}

eth::JsonRpcClient clientOf(const Ganache &chain)
{
    return eth::JsonRpcClient::withSocket(QUrl(chain.rpcUrl()), QUrl(chain.wsUrl()));
}

} // namespace

TEST(LogStream, HistoryFromTheStartBlockThenLiveLogsUntilCancelled)
{
    const TokenOnChain token;
    token.transfer(account(1), 1);
    const qint64 start = token.transfer(account(2), 2);
    token.transfer(account(3), 3);

    const eth::JsonRpcClient client = clientOf(token.chain);
    Collected got;
    auto stream = eth::streamLogs(client, token.filter(eth::toQuantity(BigInt(start))), got.onLog(), got.onError());
    ASSERT_TRUE(waitUntil([&] { return stream->isLive(); }));
    EXPECT_EQ(got.to, (QStringList{account(2), account(3)})) << "the history starts at the start block";

    token.transfer(account(4), 4);
    ASSERT_TRUE(waitUntil([&] { return got.to.size() == 3; }));
    EXPECT_EQ(got.to.last(), account(4)) << "a live log over the socket";

    runTask(stream->cancel());
    EXPECT_FALSE(stream->isLive());
    EXPECT_EQ(client.socket()->subscriptionCount(), 0);
    token.transfer(account(5), 5);
    spinFor(500);
    EXPECT_EQ(got.to.size(), 3) << "nothing after cancel";
    EXPECT_TRUE(got.errors.isEmpty()) << got.errors.join("; ").toStdString();

    Collected earliest;
    auto again = eth::streamLogs(client, token.filter("earliest"), earliest.onLog(), earliest.onError());
    ASSERT_TRUE(waitUntil([&] { return again->isLive(); }));
    EXPECT_EQ(earliest.to, (QStringList{token.chain.address(2), account(1), account(2), account(3), account(4), account(5)}))
        << "a new request replays the whole history, the mint at deployment included";
    runTask(again->cancel());
}

TEST(LogStream, SubscriptionsShareOneSocketThatReopensAfterClosing)
{
    const TokenOnChain token;
    const eth::JsonRpcClient client = clientOf(token.chain);
    Collected a, b, c;
    QList<std::shared_ptr<eth::LogSubscription>> streams{eth::streamLogs(client, token.fromNow(), a.onLog(), a.onError()),
                                                         eth::streamLogs(client, token.fromNow(), b.onLog(), b.onError()),
                                                         eth::streamLogs(client, token.fromNow(), c.onLog(), c.onError())};
    ASSERT_TRUE(waitUntil([&] { return std::all_of(streams.begin(), streams.end(), [](auto &s) { return s->isLive(); }); }));
    const eth::RpcSocket *socket = client.socket();
    EXPECT_EQ(socket->subscriptionCount(), 3);

    token.transfer(account(6), 6);
    ASSERT_TRUE(waitUntil([&] { return a.to.size() == 1 && b.to.size() == 1 && c.to.size() == 1; }));

    runTask(streams[1]->cancel());
    token.transfer(account(7), 7);
    ASSERT_TRUE(waitUntil([&] { return a.to.size() == 2 && c.to.size() == 2; }));
    EXPECT_EQ(b.to.size(), 1) << "only the cancelled one stops";

    client.closeSocket();
    EXPECT_FALSE(streams[0]->isLive());
    EXPECT_FALSE(streams[2]->isLive());
    EXPECT_EQ(socket->subscriptionCount(), 0);
    token.transfer(account(8), 8);
    spinFor(500);
    EXPECT_EQ(a.to.size(), 2) << "a closed socket ends its subscriptions";

    Collected d;
    auto reopened = eth::streamLogs(client, token.fromNow(), d.onLog(), d.onError());
    ASSERT_TRUE(waitUntil([&] { return reopened->isLive(); })) << d.errors.join("; ").toStdString();
    token.transfer(account(9), 9);
    ASSERT_TRUE(waitUntil([&] { return d.to.contains(account(9)); }));
    EXPECT_TRUE(socket->isOpen()) << "the next request opened a new socket";
    runTask(reopened->cancel());
}

TEST(LogStream, AFailedHistoryStillGoesLiveAndAFailedSubscriptionIsReported)
{
    const TokenOnChain token;
    // A filter the node refuses for the history ("fromBlock" that is no block).
    const eth::JsonRpcClient client = clientOf(token.chain);
    Collected got;
    auto stream = eth::streamLogs(client, token.filter("not-a-block"), got.onLog(), got.onError());
    ASSERT_TRUE(waitUntil([&] { return stream->isLive(); }));
    ASSERT_EQ(got.errors.size(), 1);
    EXPECT_TRUE(got.errors[0].startsWith("eth_getLogs: ")) << got.errors[0].toStdString();
    token.transfer(account(10), 10);
    ASSERT_TRUE(waitUntil([&] { return got.to.size() == 1; }));
    runTask(stream->cancel());

    // No node behind the socket address: the subscription fails and says so.
    const auto noSocket = eth::JsonRpcClient::withSocket(QUrl(token.chain.rpcUrl()), QUrl("ws://127.0.0.1:1"));
    Collected refused;
    auto failed = eth::streamLogs(noSocket, token.fromNow(), refused.onLog(), refused.onError());
    ASSERT_TRUE(waitUntil([&] { return !refused.errors.isEmpty(); }));
    EXPECT_TRUE(refused.errors[0].startsWith("eth_subscribe: ")) << refused.errors[0].toStdString();
    EXPECT_FALSE(failed->isLive());
}

// A long history arrives in batches, one per turn of the event loop, in the
// node's order; a listener of single logs that cancels mid-batch gets no more.
TEST(LogStream, ALongHistoryComesInBatchesOnePerTurnOfTheEventLoop)
{
    constexpr int kLogs = 100000;
    QJsonArray history;
    for (int i = 0; i < kLogs; ++i)
        history.append(QJsonObject{{QStringLiteral("logIndex"), i}});
    testing_support::RpcFake node;
    node.on(QStringLiteral("eth_getLogs"), testing_support::RpcFake::Reply::result(history));
    const eth::LogFilter filter{QStringLiteral("0x1111111111111111111111111111111111111111"), kTransferTopic,
                                QStringLiteral("earliest")};

    QList<int> order;
    QList<qsizetype> sizes;
    QStringList errors;
    auto stream = eth::streamLogBatches(
        eth::JsonRpcClient(QUrl(node.url())), filter,
        [&](const QList<QJsonObject> &logs) {
            sizes.append(logs.size());
            for (const QJsonObject &log : logs)
                order.append(log.value(QStringLiteral("logIndex")).toInt());
        },
        [&](const QString &error) { errors.append(error); });
    // The loop is turned here one pass at a time: no pass may hand over more
    // than one batch, or the window would wait for all of them.
    qsizetype mostInOnePass = 0;
    QElapsedTimer clock;
    clock.start();
    while (errors.isEmpty() && clock.elapsed() < testing_support::kHangGuardMs) {
        const qsizetype before = sizes.size();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        mostInOnePass = std::max(mostInOnePass, sizes.size() - before);
    }
    ASSERT_FALSE(errors.isEmpty()) << "the stream ends: this client has no socket";
    ASSERT_EQ(order.size(), kLogs);
    for (int i = 0; i < kLogs; ++i)
        ASSERT_EQ(order[i], i);
    EXPECT_EQ(sizes.size(), kLogs / eth::kHistoryBatch);
    EXPECT_TRUE(std::all_of(sizes.begin(), sizes.end(), [](qsizetype n) { return n == eth::kHistoryBatch; }));
    EXPECT_EQ(mostInOnePass, 1) << "each batch in a turn of its own";
    EXPECT_EQ(errors, QStringList{QStringLiteral("eth_subscribe: this client has no socket")});

    int seen = 0;
    std::shared_ptr<eth::LogSubscription> single;
    single = eth::streamLogs(eth::JsonRpcClient(QUrl(node.url())), filter,
                             [&](const QJsonObject &) {
                                 if (++seen == 700)
                                     (void)single->cancel(); // ends at once: nothing was subscribed yet
                             },
                             {});
    ASSERT_TRUE(waitUntil([&] { return single->isCancelled(); }));
    spinFor(50);
    EXPECT_EQ(seen, 700);
}

// A history the node refuses for its size ("query returned more than 10000
// results", code -32005) ends with that error at once: it is no rate limit,
// so it is neither waited for nor asked again.
TEST(LogStream, AHistoryTooLargeForTheNodeEndsWithItsError)
{
    testing_support::RpcFake node;
    node.on(QStringLiteral("eth_getLogs"),
            testing_support::RpcFake::Reply::nodeError(-32005, QStringLiteral("query returned more than 10000 results")));
    const eth::LogFilter filter{QStringLiteral("0x1111111111111111111111111111111111111111"), kTransferTopic,
                                QStringLiteral("earliest")};
    Collected got;
    std::optional<bool> complete;
    auto stream = eth::streamLogs(eth::JsonRpcClient(QUrl(node.url())), filter, got.onLog(), got.onError());
    stream->whenHistoryEnds([&complete](bool whole) { complete = whole; });
    ASSERT_TRUE(waitUntil([&] { return complete.has_value() && got.errors.size() == 2; }));
    EXPECT_FALSE(*complete);
    EXPECT_EQ(got.errors.first(), QStringLiteral("eth_getLogs: RPC error -32005: query returned more than 10000 results"));
    EXPECT_EQ(node.count(QStringLiteral("eth_getLogs")), 1);
}
