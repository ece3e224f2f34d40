// The nonce a new write takes (the lowest free one at or above the node's
// count and what the wallet saw mined), the bound on a count, and the line
// in which writes of one account take their nonces.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "FakeChain.h"
#include "core/common/Completion.h"
#include "core/eth/EthErrors.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/MinedNonces.h"
#include "core/eth/NonceChoice.h"
#include "core/eth/NonceTurns.h"
#include "core/eth/SentBytes.h"
#include "core/eth/TxSender.h"
#include "core/utils/Web3Utils.h"
#include "support/HttpFake.h"
#include "support/TaskRunner.h"

namespace test_nonce_choice {

using namespace fake_chain;
using testing_support::RpcFake;
using testing_support::runTask;
using testing_support::waitUntil;

const QString kAccount = QStringLiteral("0x1111111111111111111111111111111111111111");
const QString kOther = QStringLiteral("0x2222222222222222222222222222222222222222");

// A followed write of `from` at `nonce` on `chainId` (bytes that are only
// remembered, never sent).
void follow(const QString &from, qint64 nonce, const BigInt &chainId = 9898)
{
    static int made = 0;
    eth::SignedTransaction tx;
    tx.hash = QStringLiteral("0x%1").arg(++made, 64, 16, QLatin1Char('0'));
    tx.nonce = nonce;
    tx.from = eth::Address::parse(from);
    tx.chainId = chainId;
    tx.raw = QByteArray("\xc0", 1);
    ASSERT_TRUE(eth::SentBytes::remember(tx, false));
}

class NonceChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override { eth::SentBytes::clear(); }
    void TearDown() override { eth::SentBytes::clear(); }
};

TEST_F(NonceChoiceTest, ANewWriteTakesTheLowestNonceNoFollowedWriteHolds)
{
    const struct
    {
        const char *name;
        qint64 counted;
        std::optional<qint64> mined; // the highest nonce the wallet saw mined
        QList<qint64> followed;      // nonces of the account's followed writes on its chain
        qint64 expected;
    } cases[] = {
        {"the node's count", 5, std::nullopt, {}, 5},
        {"past the followed writes the node forgot", 5, std::nullopt, {5, 6}, 7},
        {"a hole under a followed write is filled", 5, std::nullopt, {6, 7}, 5},
        {"a count that lags the chain: past the mined one", 3, 4, {}, 5},
        {"past the mined one and the followed ones", 3, 4, {5, 7}, 6},
        {"below a write signed past a count a node lied about", 0, std::nullopt, {5}, 0},
        {"a count ahead of what was mined", 9, 4, {}, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        eth::SentBytes::clear();
        if (c.mined)
            eth::MinedNonces::sawReceipt({9898, kAccount, *c.mined, QStringLiteral("0xa1"), std::nullopt});
        for (const qint64 nonce : c.followed)
            follow(kAccount, nonce);
        // Another account's, and the account's on another chain, hold nothing here.
        follow(kOther, c.expected);
        follow(kAccount, c.expected, 137);
        eth::MinedNonces::sawReceipt({137, kAccount, 50, QStringLiteral("0xa2"), std::nullopt});
        EXPECT_EQ(eth::chooseNonce(9898, kAccount, c.counted), c.expected);
    }
}

// A count is outside input: at or past 2^64-1, the last nonce a chain takes,
// nothing is signed, whatever gave the nonce.
TEST_F(NonceChoiceTest, ANoncePastTheLastAChainTakesSignsNothing)
{
    const BigInt limit = (BigInt(1) << 64) - 1;
    const struct
    {
        const char *name;
        QString count;             // the node's pending count
        std::optional<BigInt> own; // a nonce the write gives
        bool followLast;           // a followed write holds 2^64-2
    } cases[] = {
        {"a count of 2^64-1", eth::toQuantity(limit), std::nullopt, false},
        {"a count of 2^256-1", QStringLiteral("0x") + QString(64, u'f'), std::nullopt, false},
        {"the last nonce held: the next would be 2^64-1", eth::toQuantity(limit - 1), std::nullopt, true},
        {"a nonce given", QStringLiteral("0x1"), limit, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RpcFake fake;
        answerLikeAChain(fake); // (a new chain: the run's followed writes go)
        fake.on("eth_getTransactionCount", RpcFake::Reply::result(c.count));
        if (c.followLast) {
            eth::SignedTransaction held;
            held.hash = QStringLiteral("0x") + QString(64, u'a');
            held.nonce = limit - 1;
            held.from = eth::Address::parse(kKeyAddress);
            held.chainId = kChainId;
            ASSERT_TRUE(eth::SentBytes::remember(held, false));
        }
        eth::TxRequest request;
        request.to = eth::Address::parse(kRecipient);
        request.nonce = c.own;
        request.gasLimit = BigInt(21000);
        QString error;
        try {
            (void)runTask(eth::TxSender::send(eth::JsonRpcClient(QUrl(fake.url())), eth::PrivateKey::fromHex(kKey), kChainId,
                                              request));
        } catch (const eth::FormatError &e) {
            error = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(error.endsWith(QStringLiteral("nothing was signed"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("18446744073709551614"))) << "the last nonce named";
        EXPECT_EQ(fake.count("eth_sendRawTransaction"), 0);
    }
}

// Writes of one account on one chain take their nonces one at a time: each
// waits for the answer to the one before it (and is told whose), at most its
// bound; a write of another account or chain does not wait.
TEST_F(NonceChoiceTest, WritesOfAnAccountTakeTheirTurnsInLine)
{
    const auto take = [](const BigInt &chainId, const QString &from, std::chrono::milliseconds bound, QStringList *heard) {
        eth::TurnListener listener;
        if (heard)
            listener = [heard](const QString &before) { heard->append(before); };
        return eth::awaitNonceTurn(chainId, from, bound, listener);
    };
    const std::chrono::minutes patient(3);
    const eth::NonceTurn first = runTask(take(9898, kAccount, patient, nullptr));
    first.signedAs(QStringLiteral("0xAA"));
    (void)runTask(take(137, kAccount, patient, nullptr)).end(); // another chain: at once
    (void)runTask(take(9898, kOther, patient, nullptr)).end();  // another account: at once

    QStringList heard;
    std::optional<eth::NonceTurn> second;
    QStringList heardThird;
    std::optional<eth::NonceTurn> third;
    const auto wait = [](QCoro::Task<eth::NonceTurn> task, std::optional<eth::NonceTurn> *into) -> QCoro::Task<void> {
        into->emplace(co_await std::move(task));
    };
    QCoro::Task<void> secondWaits = wait(take(9898, kAccount, patient, &heard), &second);
    QCoro::Task<void> thirdWaits = wait(take(9898, kAccount, patient, &heardThird), &third);
    EXPECT_EQ(heard, QStringList{QStringLiteral("0xaa")}) << "told whose answer it waits for";
    EXPECT_EQ(heardThird, QStringList{QStringLiteral("0xaa")}) << "the signed one the line waits for";
    testing_support::spinFor(50);
    EXPECT_FALSE(second.has_value());

    first.end();
    ASSERT_TRUE(waitUntil([&] { return second.has_value(); }));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("0xaa"), QString()}));
    EXPECT_FALSE(third.has_value()) << "behind the second, still in its turn";
    second->signedAs(QStringLiteral("0xbb"));
    second->end();
    ASSERT_TRUE(waitUntil([&] { return third.has_value(); }));
    EXPECT_EQ(heardThird, (QStringList{QStringLiteral("0xaa"), QString()}));
    third->signedAs(QStringLiteral("0xcc"));

    // Past its bound a write goes on, whatever the one before it does.
    QStringList heardLate;
    const eth::NonceTurn late = runTask(take(9898, kAccount, std::chrono::milliseconds(50), &heardLate));
    EXPECT_EQ(heardLate, (QStringList{QStringLiteral("0xcc"), QString()}));
    late.end();
    third->end();

    // The screens' listeners, registered as their writes start, are taken by
    // the account's writes in that order, once each, while they live.
    QStringList order;
    {
        const eth::TurnListenerRegistration a(9898, kAccount, [&order](const QString &) { order << "a"; });
        const eth::TurnListenerRegistration b(9898, kAccount, [&order](const QString &) { order << "b"; });
        const eth::TurnListenerRegistration gone(9898, kOther, [&order](const QString &) { order << "other"; });
        EXPECT_FALSE(eth::takeTurnListener(137, kAccount)) << "another chain's";
        eth::takeTurnListener(9898, kAccount)(QString());
        eth::takeTurnListener(9898, kAccount)(QString());
        EXPECT_FALSE(eth::takeTurnListener(9898, kAccount));
    }
    EXPECT_FALSE(eth::takeTurnListener(9898, kOther)) << "gone with its write";
    EXPECT_EQ(order, (QStringList{"a", "b"}));
}

// A write's bound counts from when the write just before it takes its own
// turn: with the first write's answer never coming, the second goes on past
// its bound, and the third does not choose while the second's first
// broadcast is out, however long it has itself waited already.
TEST_F(NonceChoiceTest, AWritesBoundStartsAgainWhenTheOneJustBeforeItTakesItsTurn)
{
    using Clock = std::chrono::steady_clock;
    const eth::NonceTurn first = runTask(eth::awaitNonceTurn(9898, kAccount, std::chrono::minutes(3), {}));
    first.signedAs(QStringLiteral("0xaa"));
    const std::chrono::milliseconds bound(200);
    struct Taken
    {
        std::optional<eth::NonceTurn> turn;
        Clock::time_point at;
    };
    const auto wait = [](QCoro::Task<eth::NonceTurn> task, Taken *into) -> QCoro::Task<void> {
        into->turn.emplace(co_await std::move(task));
        into->at = Clock::now();
    };
    Taken second;
    Taken third;
    QCoro::Task<void> secondWaits = wait(eth::awaitNonceTurn(9898, kAccount, bound, {}), &second);
    QCoro::Task<void> thirdWaits = wait(eth::awaitNonceTurn(9898, kAccount, bound, {}), &third);
    ASSERT_TRUE(waitUntil([&] { return second.turn.has_value(); })) << "past its bound";
    ASSERT_TRUE(waitUntil([&] { return third.turn.has_value(); }));
    EXPECT_GE(third.at - second.at, bound) << "its bound counted again from the second's turn";
    third.turn->end();
    second.turn->end();
    first.end();
}

namespace {
// A chain node whose count holds the transactions it answered, and which
// holds its answer to the first one until it has estimated a second write.
struct QueueNode
{
    struct State
    {
        int estimates = 0;
        int answered = 0;
        QString first; // the hash of the first transaction sent
        async::Completion<bool> secondEstimated;
        QStringList methods;
        QList<BigInt> nonces; // of the transactions sent, in order
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    testing_support::HttpFake http;

    static QCoro::Task<testing_support::HttpFake::Reply> answer(std::shared_ptr<State> state,
                                                                testing_support::HttpFake::Request request)
    {
        const QJsonObject call = QJsonDocument::fromJson(request.body).object();
        const QString method = call.value(QStringLiteral("method")).toString();
        state->methods << method;
        QJsonValue result;
        if (method == QLatin1String("eth_chainId"))
            result = QStringLiteral("0x1");
        else if (method == QLatin1String("eth_gasPrice"))
            result = QStringLiteral("0x3b9aca00");
        else if (method == QLatin1String("eth_estimateGas")) {
            result = QStringLiteral("0x5208");
            if (++state->estimates == 2)
                state->secondEstimated.resolve(true);
        } else if (method == QLatin1String("eth_getBlockByNumber"))
            result = QJsonObject{{QStringLiteral("number"), QStringLiteral("0x10")},
                                 {QStringLiteral("gasLimit"), QStringLiteral("0x1c9c380")}};
        else if (method == QLatin1String("eth_getTransactionCount"))
            result = eth::toQuantity(5 + state->answered);
        else if (method == QLatin1String("eth_sendRawTransaction")) {
            const QByteArray raw = eth::fromHex(call.value(QStringLiteral("params")).toArray().at(0).toString());
            const QString hash = eth::toHex(crypto::keccak256(raw));
            state->nonces << eth::decodeLegacyTransaction(raw).tx.nonce;
            if (state->first.isEmpty()) {
                state->first = hash;
                const async::Completion<bool> estimated = state->secondEstimated;
                (void)co_await estimated.wait();
            }
            ++state->answered;
            result = hash;
        }
        const QJsonObject reply{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                {QStringLiteral("id"), call.value(QStringLiteral("id"))},
                                {QStringLiteral("result"), result}};
        co_return testing_support::HttpFake::Reply::json(reply);
    }

    QueueNode()
    {
        std::shared_ptr<State> shared = state;
        http.routeUnmatchedAsync([shared](testing_support::HttpFake::Request r) { return answer(shared, std::move(r)); });
    }
};

QCoro::Task<void> sendInto(eth::JsonRpcClient client, eth::TxRequest request, std::optional<QString> *hash)
{
    try {
        hash->emplace(co_await eth::TxSender::send(client, eth::PrivateKey::fromHex(kKey), kChainId, request));
    } catch (const std::exception &e) {
        hash->emplace(QString::fromUtf8(e.what()));
    }
}
} // namespace

// A write made while the one before it of the account waits for its first
// broadcast's answer reads the node's count once its turn came: the count
// then holds the one before it, so it signs at the next nonce with no second
// look at that one. Each write makes five calls: the chain id, the price,
// the estimate, the count and its broadcast (beside the block gas limit an
// estimate is checked against, which a node's next estimates take as read).
TEST_F(NonceChoiceTest, AQueuedWriteReadsTheCountAfterItsTurn)
{
    QueueNode node;
    const eth::JsonRpcClient client{QUrl(node.http.url(QStringLiteral("/")))};
    eth::TxRequest request;
    request.to = eth::Address::parse(kRecipient);
    request.value = 1;
    std::optional<QString> first;
    std::optional<QString> queued;
    QCoro::Task<void> firstSent = sendInto(client, request, &first);
    request.value = 2;
    QCoro::Task<void> queuedSent = sendInto(client, request, &queued);
    ASSERT_TRUE(waitUntil([&] { return first.has_value() && queued.has_value(); }));
    ASSERT_TRUE(isTransactionHash(*first)) << first->toStdString();
    ASSERT_TRUE(isTransactionHash(*queued)) << queued->toStdString();
    EXPECT_EQ(node.state->nonces, (QList<BigInt>{5, 6}));
    QStringList methods = node.state->methods;
    methods.removeAll(QStringLiteral("eth_getBlockByNumber"));
    EXPECT_EQ(methods.count(QStringLiteral("eth_getTransactionCount")), 2);
    EXPECT_EQ(methods.count(QStringLiteral("eth_getTransactionByHash")), 0) << "no second look at the first";
    EXPECT_EQ(methods.size(), 10) << methods.join(QStringLiteral(", ")).toStdString();
}

} // namespace test_nonce_choice
