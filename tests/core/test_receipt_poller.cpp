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
#include "core/eth/FollowWord.h"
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

namespace {
// A signed transaction of chain 1 (nonce 0), remembered as sent just now.
eth::SignedTransaction sentJustNow()
{
    eth::LegacyTransaction unsignedTx;
    unsignedTx.gasPrice = 1;
    unsignedTx.gasLimit = 21000;
    unsignedTx.to = eth::Address::parse(QStringLiteral("0x3535353535353535353535353535353535353535"));
    const QByteArray raw = unsignedTx.sign(eth::PrivateKey::fromHex(QStringLiteral("0x") + QString(64, u'4')), 1);
    const eth::SignedTransaction tx = eth::signedTransactionOf(raw).value(); // throws when it does not read
    eth::SentBytes::remember(tx, true);                                      // its next turn is a gap away
    return tx;
}
} // namespace

// A wait whose transaction no node knows sends its signed bytes again, at
// most once per turn, while its nonce is open, the turns a growing gap apart
// (the gap, then twice it, four times ...). Whatever the node answers (a
// rejection it names) ends nothing: it is the write's last
// word, for every member of its group; only the receipt ends the wait, and
// with it the group's bytes and words.
TEST(ReceiptPoller, SendsAgainWhatNoNodeKnowsAtAGrowingGapAndOnlyTheReceiptEndsIt)
{
    using testing_support::RpcFake;
    using Reply = RpcFake::Reply;
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(100));
    // Read on the clock the turns are kept by, started before the sending is
    // remembered: every bound below holds to the microsecond.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const eth::SignedTransaction tx = sentJustNow();

    RpcFake node;
    node.on("eth_chainId", Reply::result("0x1"));
    node.on("eth_getTransactionByHash", Reply::result(QJsonValue())); // no node knows it
    node.on("eth_getTransactionCount", Reply::result("0x0"));         // its nonce open
    QList<qint64> sentAt;                                             // microseconds from the start
    const Reply answers[] = {Reply::rawHash(), Reply::nodeError(-32000, "insufficient funds for gas * price + value"),
                             Reply::nodeError(-32000, "invalid chain id for signer"), Reply::rawHash()};
    node.on("eth_sendRawTransaction", [&](const QJsonArray &) {
        sentAt << std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        return answers[std::min<qsizetype>(sentAt.size(), std::size(answers)) - 1];
    });
    // The words heard after each sending (not a signal that left it as it was).
    QStringList words;
    QObject listener;
    QObject::connect(&eth::FollowWords::instance(), &eth::FollowWords::changed, &listener, [&](const QString &hash) {
        const QString word =
            eth::FollowWords::instance().of(hash).value_or(eth::FollowWord{QStringLiteral("(gone)"), {}}).answer;
        if (hash == tx.hash.toLower() && word != words.value(words.size() - 1, QStringLiteral("(gone)")))
            words << word;
    });
    ReceiptPoller poller;
    poller.setTimings({std::chrono::milliseconds(5), std::chrono::minutes(10)});
    poller.setStatusQuery([&sentAt](QString, QString) { return answer(sentAt.size() >= 4 ? 1 : 0); });
    const eth::ReceiptEnd end = runTask(poller.wait(node.url(), tx.hash));
    EXPECT_EQ(end.outcome, ReceiptOutcome::Success) << "a refusal of a re-send ends nothing";
    ASSERT_EQ(sentAt.size(), 4);
    EXPECT_GE(sentAt[0], 100'000) << "not before its turn";
    EXPECT_GE(sentAt[1] - sentAt[0], 200'000) << "twice the gap";
    EXPECT_GE(sentAt[2] - sentAt[1], 400'000) << "four times the gap";
    EXPECT_GE(sentAt[3] - sentAt[2], 800'000) << "eight times the gap";
    EXPECT_EQ(node.lastParams("eth_sendRawTransaction"), QJsonArray{tx.rawText()}) << "the same bytes";
    EXPECT_EQ(words,
              (QStringList{"", "insufficient funds for gas * price + value", "invalid chain id for signer", "", "(gone)"}));
    EXPECT_FALSE(eth::SentBytes::newest(tx.hash)) << "mined: its group is gone";
}

// A node that serves another chain than the bytes' own is sent nothing; the
// wait goes on, and the word says why.
TEST(ReceiptPoller, SendsNothingToANodeOfAnotherChain)
{
    using testing_support::RpcFake;
    using Reply = RpcFake::Reply;
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(20));
    const eth::SignedTransaction tx = sentJustNow();
    RpcFake node;
    node.on("eth_chainId", Reply::result("0x89"));
    node.on("eth_getTransactionByHash", Reply::result(QJsonValue()));
    node.on("eth_getTransactionCount", Reply::result("0x0"));
    node.on("eth_sendRawTransaction", Reply::rawHash());
    ReceiptPoller poller;
    poller.setTimings({std::chrono::milliseconds(5), std::chrono::minutes(10)});
    poller.setStatusQuery([&node](QString, QString) { return answer(node.count("eth_chainId") >= 3 ? 1 : 0); });
    EXPECT_EQ(runTask(poller.wait(node.url(), tx.hash)).outcome, ReceiptOutcome::Success);
    EXPECT_EQ(node.count("eth_sendRawTransaction"), 0);
    EXPECT_EQ(node.count("eth_getTransactionByHash"), 0) << "a node of another chain is asked nothing else";
    eth::SentBytes::clear();
}
