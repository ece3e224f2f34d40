// WalletUtil against the fake node: the requests each operation makes, its
// results and texts for every failure, and the replacement rules of cancel
// and speed-up.
#include <gtest/gtest.h>

#include "FakeChain.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"
#include "core/eth/LegacyTransaction.h"
#include "core/wallet/CoinService.h"
#include "core/wallet/WalletUtil.h"
#include "support/LogCapture.h"
#include "support/TaskRunner.h"

using namespace fake_chain;
using testing_support::LogCapture;
using testing_support::RpcFake;
using testing_support::runTask;
using Reply = RpcFake::Reply;

namespace {
eth::DecodedLegacyTransaction sentTransaction(const RpcFake &fake)
{
    return eth::decodeLegacyTransaction(eth::fromHex(fake.lastParams("eth_sendRawTransaction").at(0).toString()));
}

QJsonObject pendingTransaction()
{
    return {{"hash", kHash},
            {"from", kKeyAddress},
            {"to", kRecipient},
            {"nonce", "0x9"},
            {"gasPrice", "0x12a05f200"}, // 5 gwei
            {"gas", "0x186a0"},
            {"value", "0xde0b6b3a7640000"},
            {"input", "0xa9059cbb0000"},
            {"blockNumber", QJsonValue::Null}};
}
} // namespace

TEST(WalletUtilFake, TransferFollowsThePipeline)
{
    RpcFake fake;
    answerLikeAChain(fake);
    const QString result = runTask(WalletUtil::transferCoin(kKeyAddress, kRecipient, kKey, "1", fake.url()));
    EXPECT_EQ(result, kHash);
    EXPECT_EQ(fake.methods(), (QStringList{"eth_chainId", "eth_gasPrice", "eth_getTransactionCount",
                                           "eth_estimateGas", "eth_sendRawTransaction"}));
    EXPECT_EQ(fake.lastParams("eth_getTransactionCount"), (QJsonArray{kKeyAddress, "pending"}));
    EXPECT_EQ(fake.lastParams("eth_estimateGas").at(0).toObject(),
              (QJsonObject{{"from", kKeyAddress}, {"to", kRecipient}, {"gasPrice", "0x3b9aca00"},
                           {"value", "0xde0b6b3a7640000"}}));

    const auto sent = sentTransaction(fake);
    EXPECT_EQ(sent.chainId, 1);
    EXPECT_EQ(sent.tx.nonce, 5);
    EXPECT_EQ(sent.tx.gasPrice, 1000000000);
    EXPECT_EQ(sent.tx.gasLimit, 21000);
    EXPECT_EQ(sent.tx.to->toHex(), kRecipient);
    EXPECT_EQ(sent.tx.value, BigInt("1000000000000000000"));
    EXPECT_TRUE(sent.tx.data.isEmpty());
    EXPECT_EQ(sent.sender.toHex(), kKeyAddress);
}

TEST(WalletUtilFake, TransferFailuresBecomeTexts)
{
    ShortTimeout shortTimeout;
    const QList<std::pair<Reply, QString>> cases = {
        {Reply::nodeError(-32000, "nonce too low"), "RPC error -32000: nonce too low"},
        {Reply::httpStatus(500), "HTTP error 500 (Internal Server Error)"},
        {Reply::malformed(), "Malformed JSON-RPC answer: the body is not JSON"},
        {Reply::silent(), "Request timed out: no answer from the node within 300 ms"},
    };
    for (const auto &[reply, text] : cases) {
        RpcFake fake;
        answerLikeAChain(fake);
        fake.on("eth_sendRawTransaction", reply);
        LogCapture log;
        EXPECT_EQ(runTask(WalletUtil::transferCoin(kKeyAddress, kRecipient, kKey, "0.5", fake.url())),
                  "Transfer Error: " + text);
        EXPECT_TRUE(log.contains("Transfer Coin Error = " + text)) << log.joined().toStdString();
        EXPECT_FALSE(log.joined().contains(kKey.mid(2)));
    }
    LogCapture log;
    EXPECT_EQ(runTask(WalletUtil::transferCoin(kKeyAddress, kRecipient, kKey, "1", closedPortUrl())),
              "Transfer Error: Network error: connection refused");
}

TEST(WalletUtilFake, UnreadableInputsAnswerBeforeAnyRequest)
{
    RpcFake fake;
    answerLikeAChain(fake);
    const QString longBadKey = kKey + "77";
    const QList<std::tuple<QString, QString, QString>> cases = { // to, key, amount -> error
        {kRecipient, kKey, "abc"},
        {kRecipient, "0x1234", "1"},
        {kRecipient, longBadKey, "1"},
        {"0x12", kKey, "1"},
    };
    const QStringList errors = {"abc is not a valid format", "invalid private key", "invalid private key",
                                "invalid address"};
    for (int i = 0; i < cases.size(); ++i) {
        const auto &[to, key, amount] = cases[i];
        LogCapture log;
        const QString result = runTask(WalletUtil::transferCoin(kKeyAddress, to, key, amount, fake.url()));
        EXPECT_EQ(result, "Transfer Error: " + errors[i]);
        EXPECT_TRUE(log.contains("Error in transfer = " + errors[i]));
        EXPECT_FALSE(result.contains(longBadKey.mid(2, 20)));
    }
    EXPECT_TRUE(fake.requests().isEmpty());

    EXPECT_THROW(runTask(WalletUtil::getCoinBalance("0x12", fake.url())), eth::FormatError);
    EXPECT_THROW(runTask(WalletUtil::getNonce(fake.url(), "nope")), eth::FormatError);
    EXPECT_THROW(runTask(WalletUtil::getCoinEstGasFee(kKeyAddress, kRecipient, "1,5", fake.url())), eth::FormatError);
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST(WalletUtilFake, ReadsAndTheirFallbacks)
{
    RpcFake fake;
    answerLikeAChain(fake);
    fake.on("eth_getBalance", Reply::result("0x112210f47de98115")); // 1.234567890123456789 coins
    fake.on("eth_getTransactionCount", Reply::result("0x7"));
    EXPECT_EQ(runTask(WalletUtil::getCoinBalance(kKeyAddress, fake.url())), QString("1.234567890123456789"));
    EXPECT_EQ(fake.lastParams("eth_getBalance"), (QJsonArray{kKeyAddress, "latest"}));
    EXPECT_EQ(runTask(WalletUtil::getNonce(fake.url(), kKeyAddress)), 7);
    EXPECT_EQ(fake.lastParams("eth_getTransactionCount"), (QJsonArray{kKeyAddress, "latest"}));
    EXPECT_DOUBLE_EQ(runTask(WalletUtil::getCoinEstGasFee(kKeyAddress, kRecipient, "2", fake.url())), 0.000021);
    EXPECT_EQ(fake.lastParams("eth_estimateGas").at(0).toObject(),
              (QJsonObject{{"from", kKeyAddress}, {"to", kRecipient}, {"value", "0x1bc16d674ec80000"}}));

    RpcFake broken;
    broken.onAny(Reply::nodeError(-32603, "internal"));
    LogCapture log;
    EXPECT_EQ(runTask(WalletUtil::getCoinBalance(kKeyAddress, broken.url())), std::nullopt);
    EXPECT_EQ(runTask(WalletUtil::getNonce(broken.url(), kKeyAddress)), 0);
    EXPECT_EQ(runTask(WalletUtil::getCoinEstGasFee(kKeyAddress, kRecipient, "1", broken.url())), 0.0);
    EXPECT_EQ(runTask(WalletUtil::checkTrxStatus(broken.url(), kHash)), 0);
    for (const char *prefix : {"Fetching BVA Balance Error = ", "Fetching Transaction Error = ",
                               "Fetching BVA EST Gas Fee Error = ", "Fetching Status Error = "})
        EXPECT_TRUE(log.contains(QString(prefix) + "RPC error -32603: internal")) << prefix;
}

TEST(WalletUtilFake, CheckTrxStatusCodes)
{
    const QList<std::pair<QJsonValue, int>> cases = {
        {QJsonValue::Null, 0},
        {QJsonObject{{"status", "0x1"}}, 1},
        {QJsonObject{{"status", "0x0"}}, 2},
    };
    for (const auto &[receipt, code] : cases) {
        RpcFake fake;
        fake.on("eth_getTransactionReceipt", Reply::result(receipt));
        EXPECT_EQ(runTask(WalletUtil::checkTrxStatus(fake.url(), kHash)), code);
        EXPECT_EQ(fake.lastParams("eth_getTransactionReceipt"), QJsonArray{kHash});
    }
}

TEST(WalletUtilFake, ReplacementGasPriceRule)
{
    const BigInt gwei = 1000000000;
    EXPECT_EQ(CoinService::replacementGasPrice(gwei, 5 * gwei), BigInt(5500000001));
    EXPECT_EQ(CoinService::replacementGasPrice(2 * gwei, 5 * gwei), 8 * gwei);
    EXPECT_EQ(CoinService::replacementGasPrice(gwei, std::nullopt), 4 * gwei);
    EXPECT_EQ(CoinService::replacementGasPrice(0, 0), 1);
    // Far beyond 64 bits, still exact.
    const BigInt huge = BigInt(1) << 200;
    EXPECT_EQ(CoinService::replacementGasPrice(huge, huge), huge * 4);
}

TEST(WalletUtilFake, CancelAndSpeedUpReplaceThePendingTransaction)
{
    for (const bool cancel : {true, false}) {
        RpcFake fake;
        answerLikeAChain(fake);
        fake.on("eth_getTransactionByHash", Reply::result(pendingTransaction()));
        const QString result = runTask(cancel ? WalletUtil::cancelCoinTrX(fake.url(), kHash, kKey, 3)
                                              : WalletUtil::speedUpCoinTrX(fake.url(), kHash, kKey, 3));
        EXPECT_EQ(result, kHash);
        EXPECT_EQ(fake.methods(), (QStringList{"eth_getTransactionReceipt", "eth_getTransactionByHash",
                                               "eth_gasPrice", "eth_chainId", "eth_estimateGas",
                                               "eth_sendRawTransaction"}));
        const auto sent = sentTransaction(fake);
        EXPECT_EQ(sent.tx.nonce, 9); // the pending transaction's, not the passed 3
        EXPECT_EQ(sent.tx.gasPrice, BigInt(5500000001));
        EXPECT_EQ(sent.tx.to->toHex(), kRecipient);
        EXPECT_EQ(sent.sender.toHex(), kKeyAddress);
        EXPECT_EQ(sent.tx.value, cancel ? BigInt(0) : BigInt("1000000000000000000"));
        EXPECT_EQ(sent.tx.data, cancel ? QByteArray() : QByteArray::fromHex("a9059cbb0000"));
        const QJsonObject estimate = fake.lastParams("eth_estimateGas").at(0).toObject();
        EXPECT_EQ(estimate.value("gasPrice").toString(), "0x147d35701");
        EXPECT_EQ(estimate.contains("data"), !cancel);
    }
}

TEST(WalletUtilFake, ReplacementFallsBackToThePassedNonce)
{
    RpcFake fake;
    answerLikeAChain(fake);
    QJsonObject pending = pendingTransaction();
    pending.remove("nonce");
    pending.remove("gasPrice");
    fake.on("eth_getTransactionByHash", Reply::result(pending));
    EXPECT_EQ(runTask(WalletUtil::speedUpCoinTrX(fake.url(), kHash, kKey, 3)), kHash);
    EXPECT_EQ(sentTransaction(fake).tx.nonce, 3);
    EXPECT_EQ(sentTransaction(fake).tx.gasPrice, 4000000000);
}

TEST(WalletUtilFake, ReplacementRefusals)
{
    struct Case {
        const char *name;
        QJsonValue receipt;
        QJsonValue transaction;
        QString key;
        QString cancelText;
        QString speedUpText;
    };
    QJsonObject foreign = pendingTransaction();
    foreign["from"] = kRecipient;
    QJsonObject minedMeanwhile = pendingTransaction();
    minedMeanwhile["blockNumber"] = "0x10";
    const QList<Case> cases = {
        {"mined ok", QJsonObject{{"status", "0x1"}}, pendingTransaction(), kKey, "Transaction Already Mined",
         "Transaction Already Mined"},
        {"mined failed", QJsonObject{{"status", "0x0"}}, pendingTransaction(), kKey, "Transaction Already Mined",
         "Transaction Already Mined"},
        {"mined meanwhile", QJsonValue::Null, minedMeanwhile, kKey, "Transaction Already Mined",
         "Transaction Already Mined"},
        {"unknown", QJsonValue::Null, QJsonValue::Null, kKey, "Transaction not found!", "Transaction not found!"},
        {"foreign", QJsonValue::Null, foreign, kKey, "Cancel Error: the transaction was not sent from this wallet",
         "Speed Up Error: the transaction was not sent from this wallet"},
        {"bad key", QJsonValue::Null, pendingTransaction(), "0x" + QString(63, u'7'),
         "Cancel Error: invalid private key", "Speed Up Error: invalid private key"},
    };
    for (const Case &c : cases) {
        for (const bool cancel : {true, false}) {
            RpcFake fake;
            answerLikeAChain(fake);
            fake.on("eth_getTransactionReceipt", Reply::result(c.receipt));
            fake.on("eth_getTransactionByHash", Reply::result(c.transaction));
            LogCapture log;
            const QString result = runTask(cancel ? WalletUtil::cancelCoinTrX(fake.url(), kHash, c.key, 9)
                                                  : WalletUtil::speedUpCoinTrX(fake.url(), kHash, c.key, 9));
            EXPECT_EQ(result, cancel ? c.cancelText : c.speedUpText) << c.name;
            EXPECT_EQ(fake.count("eth_sendRawTransaction"), 0) << c.name;
            EXPECT_EQ(log.contains("Transaction not found!"), QString(c.name) == "unknown") << c.name;
            EXPECT_FALSE(log.contains("Error in Cancel") || log.contains("Error in speed up")) << c.name;
        }
    }
}

TEST(WalletUtilFake, FailedReplacementIsAnErrorTextAndALogLine)
{
    for (const bool cancel : {true, false}) {
        RpcFake fake;
        answerLikeAChain(fake);
        fake.on("eth_getTransactionByHash", Reply::result(pendingTransaction()));
        fake.on("eth_sendRawTransaction", Reply::nodeError(-32000, "replacement transaction underpriced"));
        LogCapture log;
        const QString result = runTask(cancel ? WalletUtil::cancelCoinTrX(fake.url(), kHash, kKey, 9)
                                              : WalletUtil::speedUpCoinTrX(fake.url(), kHash, kKey, 9));
        const QString error = "RPC error -32000: replacement transaction underpriced";
        EXPECT_EQ(result, (cancel ? "Cancel Error: " : "Speed Up Error: ") + error);
        EXPECT_TRUE(log.contains((cancel ? "Error in Cancel: " : "Error in speed up: ") + error));
    }
    // A node that cannot be read in the first steps answers the prefix without a log line.
    RpcFake broken;
    broken.on("eth_getTransactionReceipt", Reply::result(QJsonValue::Null));
    broken.on("eth_getTransactionByHash", Reply::httpStatus(502));
    LogCapture log;
    EXPECT_EQ(runTask(WalletUtil::cancelCoinTrX(broken.url(), kHash, kKey, 9)),
              "Cancel Error: HTTP error 502 (Bad Gateway)");
    EXPECT_FALSE(log.contains("Error in Cancel"));
}
