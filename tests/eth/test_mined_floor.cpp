// The floor of a new write's nonce is what the wallet saw mined by receipts
// it read: a follow's receipt raises it, a nonce judged taken from a node's
// count does not, and a chain that went back lowers it to what it still
// holds, while a node that is only behind changes nothing.
#include <gtest/gtest.h>

#include <QJsonObject>

#include "FakeChain.h"
#include "core/eth/ChainWentBack.h"
#include "core/eth/MinedNonces.h"
#include "core/eth/SentFollow.h"
#include "core/eth/TxSender.h"
#include "support/TaskRunner.h"

namespace test_mined_floor {

using testing_support::RpcFake;
using testing_support::runTask;
using Reply = RpcFake::Reply;

const QString kAccount = QStringLiteral("0x1111111111111111111111111111111111111111");

QString hashOf(qint64 nonce)
{
    return QStringLiteral("0x%1").arg(nonce + 0xabc0, 64, 16, QLatin1Char('0'));
}

QJsonObject receipt(qint64 block)
{
    return QJsonObject{{QStringLiteral("status"), QStringLiteral("0x1")},
                       {QStringLiteral("blockNumber"), eth::toQuantity(BigInt(block))}};
}

QJsonObject head(qint64 number)
{
    return QJsonObject{{QStringLiteral("number"), eth::toQuantity(BigInt(number))},
                       {QStringLiteral("hash"), QStringLiteral("0x%1").arg(number, 64, 16, QLatin1Char('0'))}};
}

// Follows and the check read at a test's pace; their rule stays.
class MinedFloorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        eth::SentBytes::clear();
        eth::sentFollowTimings().firstPause = std::chrono::milliseconds(10);
        eth::sentFollowTimings().longestPause = std::chrono::milliseconds(40);
        eth::sentFollowTimings().settleSpan = std::chrono::milliseconds(150);
    }
    void TearDown() override
    {
        eth::sentFollowTimings() = m_usual;
        eth::SentBytes::clear();
    }

private:
    eth::SentFollowTimings m_usual = eth::sentFollowTimings();
};

// Only a receipt the wallet read raises the floor, with the block it names:
// a follow that ends because a node's latest count ran past the nonce tells
// nothing, however long the count stays ahead.
TEST_F(MinedFloorTest, OnlyAReceiptRaisesTheFloor)
{
    for (const bool mined : {true, false}) {
        SCOPED_TRACE(mined ? "its receipt" : "its nonce taken by a count that runs ahead");
        eth::SentBytes::clear();
        RpcFake node;
        node.on("eth_chainId", Reply::result("0x26aa"));
        node.on("eth_getTransactionCount", Reply::result("0xa")); // ahead of nonce 7, for good
        node.on("eth_getTransactionByHash", Reply::result(QJsonValue::Null));
        node.on("eth_getTransactionReceipt", Reply::result(mined ? QJsonValue(receipt(42)) : QJsonValue::Null));
        const eth::FollowEnd end = runTask(
            eth::followSent(node.url(), hashOf(7), eth::NonceGroup{kAccount, 7, 9898}, nullptr));
        EXPECT_EQ(end.end, mined ? eth::SentEnd::Success : eth::SentEnd::NonceTaken);
        if (!mined) {
            EXPECT_EQ(eth::MinedNonces::next(9898, kAccount), std::nullopt);
            continue;
        }
        EXPECT_EQ(end.block, BigInt(42));
        EXPECT_EQ(eth::MinedNonces::next(9898, kAccount), BigInt(8));
        const QList<eth::MinedReceipt> seen = eth::MinedNonces::receiptsFrom(9898, kAccount, 0);
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].hash, hashOf(7));
        EXPECT_EQ(seen[0].block, BigInt(42));
    }
}

// The check before a write chooses its nonce, on a node that holds the
// account's receipts of nonces 0-7 (blocks 10-17) up to a point.
TEST_F(MinedFloorTest, AChainThatWentBackLowersTheFloorAndOneBehindDoesNot)
{
    const struct
    {
        const char *name;
        qint64 counted;
        QList<qint64> heads; // the node's latest block, read after read (the last one stays)
        qint64 heldBelow;    // its receipts of nonces below this one ...
        qint64 keptFrom;     // ... from this one on (a node that keeps no old receipts)
        bool lookupFails;
        std::optional<qint64> floor; // after the check
        int mostLookups;             // receipt lookups at most
    } cases[] = {
        {"a count at the floor asks nothing", 8, {20}, 8, 0, false, 8, 0},
        {"a count that lags a chain that holds them", 6, {20}, 8, 0, false, 8, 1},
        {"a node that keeps no old receipts", 0, {20}, 8, 6, false, 8, 1},
        {"a chain that went back past nonce 3", 0, {20}, 3, 0, false, 3, 4},
        {"a chain that holds none of them", 0, {30}, 0, 0, false, std::nullopt, 4},
        {"a lookup that fails tells nothing", 0, {20}, 0, 0, true, 8, 1},
        {"a node behind their blocks that catches up", 5, {12, 12, 13, 20}, 8, 0, false, 8, 1},
        {"a chain that stands still below their blocks", 3, {12}, 3, 0, false, 3, 0},
        {"one that stands still below them, after one it holds", 1, {12}, 3, 0, false, 3, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        eth::SentBytes::clear();
        for (qint64 nonce = 0; nonce < 8; ++nonce)
            eth::MinedNonces::sawReceipt({9898, kAccount, nonce, hashOf(nonce), BigInt(10 + nonce)});
        QStringList told;
        QObject listening;
        eth::MinedNonces::onWentBack(&listening, [&told](const QStringList &hashes) { told << hashes; });
        RpcFake node;
        auto heads = std::make_shared<QList<qint64>>(c.heads);
        node.on("eth_getBlockByNumber", [heads](const QJsonArray &) {
            return Reply::result(head(heads->size() > 1 ? heads->takeFirst() : heads->first()));
        });
        node.on("eth_getTransactionReceipt", [&c](const QJsonArray &params) {
            if (c.lookupFails)
                return Reply::nodeError(-32000, QStringLiteral("header not found"));
            for (qint64 nonce = c.keptFrom; nonce < c.heldBelow; ++nonce)
                if (params.at(0).toString() == hashOf(nonce))
                    return Reply::result(receipt(10 + nonce));
            return Reply::result(QJsonValue::Null);
        });
        runTask(eth::lowerFloorIfChainWentBack(eth::JsonRpcClient(QUrl(node.url())), 9898, kAccount, c.counted));
        if (c.floor) // (from `counted` on: a count the node holds never lowers it)
            EXPECT_EQ(eth::MinedNonces::next(9898, kAccount), BigInt(*c.floor));
        else
            EXPECT_EQ(eth::MinedNonces::next(9898, kAccount), std::nullopt);
        EXPECT_LE(node.count("eth_getTransactionReceipt"), c.mostLookups);
        if (c.counted >= 8)
            EXPECT_TRUE(node.requests().isEmpty()) << "an ordinary write asks nothing more";
        QStringList gone;
        for (qint64 nonce = c.floor.value_or(0); nonce < 8; ++nonce)
            gone << hashOf(nonce);
        EXPECT_EQ(told, gone) << "the rows told, once";
        for (qint64 nonce = 0; nonce < 8; ++nonce)
            EXPECT_EQ(eth::MinedNonces::isOffChain(hashOf(nonce)), gone.contains(hashOf(nonce))) << nonce;
    }
}

// What the store loads as it opens (off the window's thread) is taken in
// whole; receipts the run read meanwhile stay over it, and a load begun
// before a new run is dropped.
TEST_F(MinedFloorTest, TheStoresKnowledgeJoinsTheRuns)
{
    const quint64 load = eth::MinedNonces::beginLoad();
    bool loaded = false;
    auto waiting = [](bool *done) -> QCoro::Task<void> {
        co_await eth::MinedNonces::loaded();
        *done = true;
    }(&loaded);
    eth::MinedNonces::sawReceipt({9898, kAccount, 9, hashOf(9), BigInt(30)});
    eth::MinedNonces::Known stored;
    stored.add({9898, kAccount, 4, hashOf(4), std::nullopt});
    stored.add({9898, kAccount, 9, hashOf(99), BigInt(29)});
    stored.addOffChain(hashOf(12));
    testing_support::spinFor(20);
    EXPECT_FALSE(loaded) << "a write waits for it";
    eth::MinedNonces::endLoad(load, std::move(stored));
    ASSERT_TRUE(testing_support::waitUntil([&loaded] { return loaded; }));
    const QList<eth::MinedReceipt> known = eth::MinedNonces::receiptsFrom(9898, kAccount, 0);
    ASSERT_EQ(known.size(), 2);
    EXPECT_EQ(known[0].hash, hashOf(4));
    EXPECT_EQ(known[1].hash, hashOf(9)) << "the run's own receipt";
    EXPECT_EQ(known[1].block, BigInt(30));
    EXPECT_TRUE(eth::MinedNonces::isOffChain(hashOf(12)));

    const quint64 stale = eth::MinedNonces::beginLoad();
    eth::SentBytes::clear(); // a new run
    eth::MinedNonces::Known late;
    late.add({9898, kAccount, 50, hashOf(50), BigInt(60)});
    eth::MinedNonces::endLoad(stale, std::move(late));
    EXPECT_EQ(eth::MinedNonces::next(9898, kAccount), std::nullopt);
    runTask(eth::MinedNonces::loaded()); // nothing on its way
}

} // namespace test_mined_floor
