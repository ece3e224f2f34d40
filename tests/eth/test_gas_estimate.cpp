// A gas estimate no block of the chain holds (2^256-1, or one over the
// latest block's gas limit) is the node's error on every path that
// estimates: the coin's fee and a contract's fee shown before a write, and a
// write's own preparation, which then signs and sends nothing.
#include <gtest/gtest.h>

#include "FakeChain.h"
#include "core/common/ErrorText.h"
#include "core/wallet/Token.h"
#include "core/wallet/WalletUtil.h"
#include "support/TaskRunner.h"

using namespace fake_chain;
using testing_support::RpcFake;
using testing_support::runTask;
using Reply = RpcFake::Reply;

namespace {

// Each path's failure text on `url`; "" when it went through.
QCoro::Task<QString> coinFee(QString url)
{
    // The fee call reports failure by throwing; catching it inside the coroutine gives every path
    // the same result type, so one expectation serves all three.
    try {
        (void)co_await WalletUtil::getCoinEstGasFee(kKeyAddress, kRecipient, QStringLiteral("1"), url);
    } catch (const std::exception &e) {
        co_return errorText(e);
    }
    co_return QString();
}

QCoro::Task<QString> contractFee(QString url)
{
    try {
        (void)co_await web3_wallet_backend::Token::getTokenEstGasFee(kRecipient, kKeyAddress, kKeyAddress,
                                                                     QStringLiteral("1"), url, 18);
    } catch (const std::exception &e) {
        co_return errorText(e);
    }
    co_return QString();
}

QCoro::Task<QString> coinWrite(QString url)
{
    // Unlike the fee calls, the write is read through its answer text, which holds either the
    // failure or the result.
    const QString answer = co_await WalletUtil::transferCoin(kKeyAddress, kRecipient, kKey, QStringLiteral("1"), url,
                                                             kChainId);
    // The prefix is taken off so that the rest can equal the text the fee paths give. An answer
    // without it counts as success, which is why the test also counts the transactions sent.
    const QString prefix = QStringLiteral("Transfer Error: ");
    co_return answer.startsWith(prefix) ? answer.mid(prefix.size()) : QString();
}

} // namespace

TEST(GasEstimate, AnEstimateNoBlockHoldsIsTheNodesErrorOnEveryPath)
{
    // The 30000000 in the text is the gas limit of the latest block, 0x1c9c380 in the rows below.
    const QString beyond = QStringLiteral(
        "The node estimated more gas than a block of this chain holds (30000000): no transaction can use it");
    // The limit itself is still allowed: 30000000 passes and 30000001 is refused. An ordinary
    // estimate of 0x5208 (21000) fails too when the block gives no limit to hold it against.
    const struct
    {
        const char *name;
        Reply estimate;
        Reply block;
        QString error;
    } cases[] = {
        {"2^256-1", Reply::result(QStringLiteral("0x") + QString(64, u'f')),
         Reply::result(QJsonObject{{"gasLimit", "0x1c9c380"}}), beyond},
        {"one over the block's gas limit", Reply::result(eth::toQuantity(kBlockGasLimit + 1)),
         Reply::result(QJsonObject{{"gasLimit", "0x1c9c380"}}), beyond},
        {"a block naming no gas limit", Reply::result("0x5208"), Reply::result(QJsonObject{{"number", "0x10"}}),
         QStringLiteral("Malformed JSON-RPC answer: the latest block names no gas limit")},
        {"no latest block", Reply::result("0x5208"), Reply::result(QJsonValue::Null),
         QStringLiteral("Malformed JSON-RPC answer: the latest block names no gas limit")},
        {"the block's whole gas limit", Reply::result(eth::toQuantity(kBlockGasLimit)),
         Reply::result(QJsonObject{{"gasLimit", "0x1c9c380"}}), QString()},
    };
    const struct
    {
        const char *name;
        // The URL is taken by value, so the coroutine's frame owns a copy that lasts across its
        // suspensions.
        QCoro::Task<QString> (*run)(QString url);
        bool sends;
    } paths[] = {{"the coin's fee", coinFee, false}, {"a contract's fee", contractFee, false}, {"a write", coinWrite, true}};
    for (const auto &c : cases) {
        for (const auto &path : paths) {
            SCOPED_TRACE(std::string(c.name) + ", " + path.name);
            // A new fake for each pair starts the count of sent transactions at zero.
            RpcFake fake;
            answerLikeAChain(fake);
            // Set after the healthy chain's answers, so that these two replace its defaults; the
            // other methods keep answering normally.
            fake.on("eth_estimateGas", c.estimate);
            fake.on("eth_getBlockByNumber", c.block);
            EXPECT_EQ(runTask(path.run(fake.url())), c.error);
            // Of the fifteen runs only one may send: the write whose estimate is exactly the
            // block's limit. A fee path must not send even when it succeeds, and a refused write
            // must stop before its broadcast.
            EXPECT_EQ(fake.count("eth_sendRawTransaction"), c.error.isEmpty() && path.sends ? 1 : 0);
        }
    }
}
