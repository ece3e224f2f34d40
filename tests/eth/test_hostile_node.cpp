// Every signed write against a node that lies: it names another chain, it
// answers another hash than the one sent, or it sends megabytes of error
// text. Nothing is signed for a chain the caller did not name, a hash the
// wallet did not compute is never taken, and no outside text grows past its
// bound.
#include <gtest/gtest.h>

#include <functional>

#include "FakeChain.h"
#include "SignedPending.h"
#include "core/common/OutsideText.h"
#include "core/contracts/Erc20.h"
#include "core/eth/EthErrors.h"
#include "core/wallet/Token.h"
#include "core/wallet/WalletUtil.h"
#include "support/LogCapture.h"
#include "support/TaskRunner.h"

using namespace fake_chain;
using testing_support::LogCapture;
using testing_support::RpcFake;
using testing_support::runTask;
using Reply = RpcFake::Reply;

namespace {
const QString kToken = QStringLiteral("0x5555555555555555555555555555555555555555");

// One signed write made for `chainId` through `url`: its answer text, or the
// text of what it threw (the contract binding throws its failures).
using Write = std::function<QCoro::Task<QString>(QString url, BigInt chainId)>;

struct Writer
{
    const char *name;
    Write write;
    bool replacement = false; // the node must describe the wallet's pending transaction
};

const signed_pending::Pending &pending()
{
    static const signed_pending::Pending p = signed_pending::sign(signed_pending::sample(kRecipient), kKey, 1);
    return p;
}

QList<Writer> writers()
{
    return {
        {"coin send",
         [](QString url, BigInt id) { return WalletUtil::transferCoin(kKeyAddress, kRecipient, kKey, "1", url, id); }},
        {"token send",
         [](QString url, BigInt id) {
             return web3_wallet_backend::Token::transferToken(kToken, kRecipient, "1", kKey, url, id, 18);
         }},
        {"contract write",
         [](QString url, BigInt id) {
             const Erc20 token(eth::Address::parse(kToken), eth::JsonRpcClient(QUrl(url)), id);
             return token.approve(eth::Address::parse(kRecipient), 5, eth::PrivateKey::fromHex(kKey));
         }},
        {"cancel", [](QString url, BigInt id) { return WalletUtil::cancelCoinTrX(url, id, pending().hash, kKey, 0); }, true},
        {"speed-up", [](QString url, BigInt id) { return WalletUtil::speedUpCoinTrX(url, id, pending().hash, kKey, 0); },
         true},
    };
}

struct Answer
{
    QString text;
    std::optional<QString> unconfirmedHash; // thrown UnconfirmedBroadcastError's own hash
};

Answer run(const Writer &w, const RpcFake &fake, BigInt chainId)
{
    try {
        return {runTask(w.write(fake.url(), chainId)), std::nullopt};
    } catch (const eth::UnconfirmedBroadcastError &e) {
        return {QString::fromUtf8(e.what()), e.sentHash()};
    } catch (const std::exception &e) {
        return {QString::fromUtf8(e.what()), std::nullopt};
    }
}

// The node describes the wallet's pending transaction, and knows no other.
void answerForReplacement(RpcFake &fake)
{
    fake.on("eth_getTransactionByHash", [](const QJsonArray &params) {
        return Reply::result(params.at(0).toString() == pending().hash ? QJsonValue(pending().json) : QJsonValue());
    });
}
} // namespace

TEST(HostileNode, AnotherChainGetsNothingSigned)
{
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        RpcFake fake;
        answerLikeAChain(fake);
        answerForReplacement(fake);
        fake.on("eth_chainId", Reply::result("0x89")); // 137, where the same units are worth something else
        const Answer answer = run(w, fake, kChainId);
        EXPECT_TRUE(answer.text.contains("The node serves chain 137, not chain 1 of this network; nothing was signed"))
            << answer.text.toStdString();
        EXPECT_EQ(fake.count("eth_sendRawTransaction"), 0);
        EXPECT_EQ(fake.count("eth_estimateGas"), 0); // refused before the transaction is even made up
    }
    // The caller's chain id decides, never the node's: the same node and the
    // same request signed for the row's chain 137.
    for (const Writer &w : writers()) {
        if (w.replacement)
            continue; // the pending transaction is chain 1's
        SCOPED_TRACE(w.name);
        RpcFake fake;
        answerLikeAChain(fake);
        fake.on("eth_chainId", Reply::result("0x89"));
        const QString answer = run(w, fake, 137).text;
        EXPECT_EQ(answer, sentHash(fake));
        const QString raw = fake.lastParams("eth_sendRawTransaction").at(0).toString();
        EXPECT_EQ(eth::decodeLegacyTransaction(eth::fromHex(raw)).chainId, 137);
    }
}

TEST(HostileNode, ABroadcastNeitherRefusedNorAnsweredWithItsHashFollowsTheSentOne)
{
    // Every end of a broadcast but the node's own refusal may have left the
    // transaction with the node: each one names the transaction's own hash.
    struct Case
    {
        const char *name;
        Reply reply;
        const char *says;
    };
    const QList<Case> lost{
        {"another hash", Reply::result(kHash), "not the transaction's own"},
        {"an HTTP error", Reply::httpStatus(502, "Bad Gateway"), "HTTP error 502"},
        {"no answer", Reply::silent(), "timed out"},
        {"no JSON-RPC answer", Reply::malformed(), "Malformed"},
        {"no hash", Reply::result(QJsonValue()), "no hash"},
    };
    for (const Case &c : lost) {
        // The silent node's wait, long enough for the write's other calls on a busy machine.
        const ShortTimeout shortTimeout(c.reply, std::chrono::seconds(1));
        for (const Writer &w : writers()) {
            SCOPED_TRACE(std::string(c.name) + " / " + w.name);
            RpcFake fake;
            answerLikeAChain(fake);
            answerForReplacement(fake);
            fake.on("eth_sendRawTransaction", c.reply);
            const Answer answer = run(w, fake, kChainId);
            ASSERT_TRUE(answer.unconfirmedHash) << answer.text.toStdString();
            EXPECT_EQ(*answer.unconfirmedHash, sentHash(fake));
            EXPECT_TRUE(answer.text.contains(c.says)) << answer.text.toStdString();
        }
    }
    // The node's refusal is a failure: nothing to follow.
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        RpcFake fake;
        answerLikeAChain(fake);
        answerForReplacement(fake);
        fake.on("eth_sendRawTransaction", Reply::nodeError(-32000, "insufficient funds"));
        const Answer answer = run(w, fake, kChainId);
        EXPECT_FALSE(answer.unconfirmedHash);
        EXPECT_TRUE(answer.text.contains("insufficient funds")) << answer.text.toStdString();
    }
}

TEST(HostileNode, AMegabyteOfErrorTextIsCut)
{
    const QString huge(1 << 20, u'x');
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        RpcFake fake;
        answerLikeAChain(fake);
        answerForReplacement(fake);
        fake.on("eth_sendRawTransaction", Reply::nodeError(-32000, huge));
        LogCapture log;
        const Answer answer = run(w, fake, kChainId);
        EXPECT_TRUE(answer.text.contains(QStringLiteral("(cut: %1 characters in all)").arg(huge.size() + 18)))
            << answer.text.left(400).toStdString();
        EXPECT_LE(answer.text.size(), outside_text::kMaxLength + 100);
        for (const QString &line : log.lines())
            EXPECT_LE(line.size(), outside_text::kMaxLength + 100);
    }
}

TEST(HostileNode, ChainIdsOfChainRows)
{
    EXPECT_EQ(eth::chainIdFromText("9898"), 9898);
    EXPECT_EQ(eth::chainIdFromText("137"), 137);
    for (const QString bad : {"", "0", "-1", "0x89", "1.5", " 137", "99999999999999999999999"})
        EXPECT_THROW((void)eth::chainIdFromText(bad), eth::FormatError) << bad.toStdString();
}
