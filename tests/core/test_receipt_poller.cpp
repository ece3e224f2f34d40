// The shared receipt poller with a scripted node and a hand-moved clock: how
// a wait ends, that a failed query only means "not yet", that the limit
// ends in "still pending", that an owner's end stops its wait, that all
// waits share one round, and that what no node knows is sent again.
#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include <QJsonArray>

#include "core/eth/Address.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/ReceiptPoller.h"
#include "core/eth/SentBytes.h"
#include "support/LossyNode.h"
#include "support/RpcFake.h"
#include "support/TaskRunner.h"

using eth::ReceiptOutcome;
using eth::ReceiptPoller;
using testing_support::runTask;

namespace {

constexpr int kThrow = -1;

QCoro::Task<int> answer(int status)
{
    if (status == kThrow)
        throw std::runtime_error("node unreachable");
    co_return status;
}

// Answers each hash from its script (the last answer repeats) and logs the
// questions; each question moves the clock on by `step`.
struct ScriptedNode
{
    QHash<QString, QList<int>> scripts;
    QStringList asked;
    std::chrono::milliseconds now{0};
    std::chrono::milliseconds step{0};

    void attach(ReceiptPoller &poller)
    {
        poller.setStatusQuery([this](QString rpcUrl, QString hash) {
            asked << rpcUrl + QLatin1Char(' ') + hash;
            now += step;
            QList<int> &script = scripts[hash];
            const int status = script.size() > 1 ? script.takeFirst() : script.value(0, 0);
            return answer(status);
        });
        poller.setClock([this] { return now; });
        poller.setTimings({std::chrono::milliseconds(0), std::chrono::minutes(10)});
    }
};

} // namespace

TEST(ReceiptPoller, EndsWithTheReceiptAndCountsFailedQueriesAsPending)
{
    const struct
    {
        QList<int> script;
        ReceiptOutcome outcome;
        int questions;
    } cases[] = {
        {{1}, ReceiptOutcome::Success, 1},
        {{0, 0, 2}, ReceiptOutcome::Failed, 3},
        {{kThrow, 0, kThrow, 1}, ReceiptOutcome::Success, 4},
    };
    for (const auto &c : cases) {
        ReceiptPoller poller;
        ScriptedNode node;
        node.attach(poller);
        node.scripts[QStringLiteral("0xabc")] = c.script;
        EXPECT_EQ(runTask(poller.wait(QStringLiteral("http://node"), QStringLiteral("0xabc"))), c.outcome);
        EXPECT_EQ(node.asked.size(), c.questions);
        EXPECT_EQ(node.asked.value(0), QStringLiteral("http://node 0xabc"));
        EXPECT_EQ(poller.openCount(), 0);
    }
}

TEST(ReceiptPoller, GivesUpAtTheLimitWithoutGuessing)
{
    ReceiptPoller poller;
    ScriptedNode node;
    node.attach(poller);
    node.step = std::chrono::seconds(61);
    node.scripts[QStringLiteral("0xabc")] = {kThrow, 0};
    EXPECT_EQ(runTask(poller.wait(QStringLiteral("http://node"), QStringLiteral("0xabc"))), ReceiptOutcome::StillPending);
    // Asked at 0, 61, ..., 549 s; at 610 s the ten minutes have passed.
    EXPECT_EQ(node.asked.size(), 10);
}

TEST(ReceiptPoller, OwnerGoneStopsItsWaitAndTheQuestions)
{
    ReceiptPoller poller;
    ScriptedNode node;
    node.attach(poller);
    poller.setTimings({std::chrono::milliseconds(5), std::chrono::minutes(10)});
    node.scripts[QStringLiteral("0xabc")] = {0};

    auto owner = std::make_unique<QObject>();
    std::optional<ReceiptOutcome> outcome;
    auto waiting = [](ReceiptPoller &p, QObject *o, std::optional<ReceiptOutcome> &out) -> QCoro::Task<void> {
        out = co_await p.wait(QStringLiteral("http://node"), QStringLiteral("0xabc"), o);
    };
    auto task = waiting(poller, owner.get(), outcome);
    ASSERT_TRUE(testing_support::waitUntil([&] { return node.asked.size() >= 2; }));
    owner.reset();
    ASSERT_TRUE(testing_support::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, ReceiptOutcome::Stopped);
    const qsizetype asked = node.asked.size();
    testing_support::spinFor(50);
    EXPECT_EQ(node.asked.size(), asked) << "nothing more is asked for it";
    EXPECT_EQ(poller.openCount(), 0);
}

TEST(ReceiptPoller, WaitsShareOneRoundAndThePollersEndStopsThem)
{
    auto poller = std::make_unique<ReceiptPoller>();
    ScriptedNode node;
    node.attach(*poller);
    poller->setTimings({std::chrono::milliseconds(5), std::chrono::minutes(10)});
    node.scripts[QStringLiteral("0x1")] = {0, 0, 1};
    node.scripts[QStringLiteral("0x2")] = {0};

    std::optional<ReceiptOutcome> first, second;
    auto waiting = [](ReceiptPoller &p, QString hash, std::optional<ReceiptOutcome> &out) -> QCoro::Task<void> {
        out = co_await p.wait(QStringLiteral("http://node"), hash);
    };
    auto a = waiting(*poller, QStringLiteral("0x1"), first);
    auto b = waiting(*poller, QStringLiteral("0x2"), second);
    ASSERT_TRUE(testing_support::waitUntil([&] { return first.has_value(); }));
    EXPECT_EQ(*first, ReceiptOutcome::Success);
    // Each round asks every open wait once, in the order they came.
    EXPECT_EQ(node.asked.mid(0, 6), (QStringList{"http://node 0x1", "http://node 0x2", "http://node 0x1", "http://node 0x2",
                                                 "http://node 0x1", "http://node 0x2"}));
    EXPECT_EQ(poller->openCount(), 1);

    poller.reset();
    ASSERT_TRUE(testing_support::waitUntil([&] { return second.has_value(); }));
    EXPECT_EQ(*second, ReceiptOutcome::Stopped);
}

// A wait whose transaction no node knows sends its signed bytes again, at
// most once per turn, while its nonce is open; a re-send the node refuses
// (a rejection it names) ends the wait with the node's text.
TEST(ReceiptPoller, SendsAgainWhatNoNodeKnowsOncePerTurnAndEndsOnARefusal)
{
    using testing_support::RpcFake;
    using Reply = RpcFake::Reply;
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(100));
    eth::LegacyTransaction unsignedTx;
    unsignedTx.gasPrice = 1;
    unsignedTx.gasLimit = 21000;
    unsignedTx.to = eth::Address::parse(QStringLiteral("0x3535353535353535353535353535353535353535"));
    const QByteArray raw = unsignedTx.sign(eth::PrivateKey::fromHex(QStringLiteral("0x") + QString(64, u'4')), 1);
    const std::optional<eth::SignedTransaction> tx = eth::signedTransactionOf(raw);
    ASSERT_TRUE(tx.has_value());
    // Read on the clock the turns are kept by, started before the sending is
    // remembered: every bound below holds to the microsecond.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    eth::SentBytes::remember(*tx, true); // sent just now: its next turn is a gap away

    RpcFake node;
    node.on("eth_getTransactionByHash", Reply::result(QJsonValue())); // no node knows it
    node.on("eth_getTransactionCount", Reply::result("0x0"));         // its nonce open
    QList<qint64> sentAt;                                             // microseconds from the start
    node.on("eth_sendRawTransaction", [&sentAt, start](const QJsonArray &) {
        sentAt << std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        return sentAt.size() < 2 ? Reply::rawHash() : Reply::nodeError(-32000, "insufficient funds for gas * price + value");
    });
    ReceiptPoller poller;
    poller.setTimings({std::chrono::milliseconds(5), std::chrono::minutes(10)});
    poller.setStatusQuery([](QString, QString) { return answer(0); });
    const eth::ReceiptEnd end = runTask(poller.wait(node.url(), tx->hash));
    EXPECT_EQ(end.outcome, ReceiptOutcome::Refused);
    EXPECT_EQ(end.refusal, QStringLiteral("RPC error -32000: insufficient funds for gas * price + value"));
    ASSERT_EQ(sentAt.size(), 2);
    EXPECT_GE(sentAt[0], 100'000) << "not before its turn";
    EXPECT_GE(sentAt[1] - sentAt[0], 100'000) << "once per turn";
    EXPECT_EQ(node.lastParams("eth_sendRawTransaction"), QJsonArray{tx->rawText()}) << "the same bytes";
    EXPECT_FALSE(eth::SentBytes::newest(tx->hash)) << "refused: sent no more";
}
