// WalletUtil against the fake node: the requests each operation makes, its
// results and texts for every failure, and the replacement rules of cancel
// and speed-up.
#include <gtest/gtest.h>

#include "FakeChain.h"
#include "SignedPending.h"
#include "core/crypto/Digest.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/SentBytes.h"
#include "core/eth/TxSender.h"
#include "core/settings/InstallSettings.h"
#include "core/wallet/CoinService.h"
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
eth::DecodedLegacyTransaction sentTransaction(const RpcFake &fake)
{
    return eth::decodeLegacyTransaction(eth::fromHex(fake.lastParams("eth_sendRawTransaction").at(0).toString()));
}

const QString kOtherKey = QStringLiteral("0x") + QString(64, u'2');

signed_pending::Pending walletPending(int chainId = 1)
{
    return signed_pending::sign(signed_pending::sample(kRecipient), kKey, chainId);
}

QString replaceOn(const RpcFake &fake, bool cancel, const QString &hash, const QString &key = kKey)
{
    return runTask(cancel ? WalletUtil::cancelCoinTrX(fake.url(), kChainId, hash, key, 3)
                          : WalletUtil::speedUpCoinTrX(fake.url(), kChainId, hash, key, 3));
}

// A transfer of 0.5 on the fake: its answer, or the text and the hash to
// follow of a broadcast that may have been sent.
std::pair<QString, std::optional<QString>> transferOn(const RpcFake &fake)
{
    try {
        return {runTask(WalletUtil::transferCoin(kKeyAddress, kRecipient, kKey, "0.5", fake.url(), kChainId)), std::nullopt};
    } catch (const eth::UnconfirmedBroadcastError &e) {
        return {QString::fromUtf8(e.what()), e.sentHash()};
    }
}

QString prefixed(bool cancel, const QString &error)
{
    return (cancel ? QStringLiteral("Cancel Error: ") : QStringLiteral("Speed Up Error: ")) + error;
}
} // namespace

TEST(WalletUtilFake, TransferFollowsThePipeline)
{
    RpcFake fake;
    answerLikeAChain(fake);
    const QString result = runTask(WalletUtil::transferCoin(kKeyAddress, kRecipient, kKey, "1", fake.url(), kChainId));
    EXPECT_EQ(result, sentHash(fake));
    // (The count once its turn came, after the estimate.)
    EXPECT_EQ(fake.methods(), (QStringList{"eth_chainId", "eth_gasPrice", "eth_estimateGas", "eth_getBlockByNumber",
                                           "eth_getTransactionCount", "eth_sendRawTransaction"}));
    EXPECT_EQ(fake.lastParams("eth_getTransactionCount"), (QJsonArray{kKeyAddress, "pending"}));
    EXPECT_EQ(fake.lastParams("eth_estimateGas").at(0).toObject(),
              (QJsonObject{
                  {"from", kKeyAddress}, {"to", kRecipient}, {"gasPrice", "0x3b9aca00"}, {"value", "0xde0b6b3a7640000"}}));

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

// A node that answered a payment and then dropped it still counts 5: the
// next payment goes past the one the wallet follows (nonce 6), which is sent
// again first, the same bytes, so the chain can mine both in order. Only a
// write given its nonce (a replacement) signs at a followed one.
TEST(WalletUtilFake, ANewWriteGoesPastTheFollowedOnesAndSendsThemFirst)
{
    RpcFake fake;
    answerLikeAChain(fake);
    const auto sentRaws = [&fake] {
        QStringList raws;
        for (const RpcFake::Request &request : fake.requests())
            if (request.method == QLatin1String("eth_sendRawTransaction"))
                raws << request.params.at(0).toString();
        return raws;
    };
    ASSERT_EQ(transferOn(fake).first, sentHash(fake));
    const QString first = sentRaws().value(0);
    ASSERT_EQ(transferOn(fake).first, sentHash(fake));
    EXPECT_EQ(sentTransaction(fake).tx.nonce, 6);
    EXPECT_EQ(sentRaws(), (QStringList{first, first, sentRaws().value(2)})) << "the followed one sent again first";

    eth::TxRequest replacement;
    replacement.to = eth::Address::parse(kRecipient);
    replacement.nonce = BigInt(5);
    replacement.gasPrice = BigInt(4000000000);
    (void)runTask(eth::TxSender::send(eth::JsonRpcClient(QUrl(fake.url())), eth::PrivateKey::fromHex(kKey), kChainId,
                                      replacement)); // its hash is not needed
    EXPECT_EQ(sentTransaction(fake).tx.nonce, 5);
    EXPECT_EQ(sentRaws().size(), 4) << "nothing sent before it";
}

namespace {
QCoro::Task<void> nothingMore()
{
    co_return;
}
} // namespace

// The same write asked again (its signed bytes those of a followed one) is
// that write: nothing remembers it a second time, and the node's answer (a
// refusal here) neither settles nor forgets it: it goes as a re-send and is
// followed under its hash.
TEST(WalletUtilFake, TheSameSignedBytesAreTheFollowedWrite)
{
    RpcFake fake;
    answerLikeAChain(fake);
    int remembered = 0;
    int refused = 0;
    int followed = 0;
    eth::TxRequest request;
    request.to = eth::Address::parse(kRecipient);
    request.value = 1;
    request.nonce = BigInt(5);
    request.hooks.beforeSend = [&remembered](eth::SignedTransaction) {
        ++remembered;
        return nothingMore();
    };
    request.hooks.refused = [&refused](const eth::SignedTransaction &, const QString &) { ++refused; };
    request.hooks.followed = [&followed](const eth::SignedTransaction &) { ++followed; };
    const auto send = [&request, &fake] {
        return eth::TxSender::send(eth::JsonRpcClient(QUrl(fake.url())), eth::PrivateKey::fromHex(kKey), kChainId, request);
    };
    const QString hash = runTask(send());
    fake.on("eth_sendRawTransaction", Reply::nodeError(-32000, "insufficient funds for gas * price + value"));
    std::optional<QString> followedAs;
    try {
        (void)runTask(send());
    } catch (const eth::UnconfirmedBroadcastError &e) {
        followedAs = e.sentHash();
    }
    EXPECT_EQ(followedAs, hash);
    EXPECT_EQ(remembered, 1);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(followed, 1);
    EXPECT_EQ(fake.count("eth_sendRawTransaction"), 2) << "sent again";
    EXPECT_TRUE(eth::SentBytes::bytesOf(hash).has_value()) << "still followed";
}

// An error answer to a broadcast is a refusal only when its message names a
// rejection (one list: eth::namesRejection), it came without a server error
// status, and the node, asked by the transaction's own hash right after,
// does not know it. Everything else may have been sent: it is followed under
// its own hash.
TEST(WalletUtilFake, ABroadcastIsRefusedOnlyOnANamedRejectionOfAnUnknownTransaction)
{
    const fake_chain::ShortRateLimitWaits shortWaits; // a rate limit is waited out first
    // What "eth_getTransactionByHash" of the transaction's own hash answers.
    enum class Lookup { Unknown, Known, Fails };
    struct Answer
    {
        Reply send;
        bool named; // names a rejection: refused when the lookup finds nothing
    };
    const QByteArray timedOut = R"({"jsonrpc":"2.0","id":1,"error":{"code":-32603,"message":"upstream request timed out"}})";
    const QByteArray shortOfFunds =
        R"({"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"insufficient funds for gas * price + value"}})";
    const Answer answers[] = {
        // Each rejection the list names, in the forms nodes write.
        {Reply::nodeError(-32000, "insufficient funds for gas * price + value"), true},
        {Reply::nodeError(-32000, "sender doesn't have enough funds to send tx. The upfront cost is: 21 and the "
                                  "sender's account (0x9d8a62f656a8d1615c1294fd71e9cfb3e4855a4f) only has: 0"),
         true},
        {Reply::nodeError(-32000, "intrinsic gas too low"), true},
        {Reply::nodeError(-32000, "exceeds block gas limit"), true},
        {Reply::nodeError(-32000, "transaction underpriced"), true},
        {Reply::nodeError(-32000, "replacement transaction underpriced"), true},
        {Reply::nodeError(-32000, "TRANSACTION_UNDERPRICED"), true},
        {Reply::nodeError(-32000, "max fee per gas less than block base fee: maxFeePerGas: 1, baseFee: 7"), true},
        {Reply::nodeError(-32000, "invalid sender"), true},
        {Reply::nodeError(-32000, "Invalid Signature"), true},
        {Reply::nodeError(-32000, "only replay-protected (EIP-155) transactions allowed over RPC"), true},
        {Reply::nodeError(-32000, "transaction type not supported"), true},
        {Reply::nodeError(-32000, "oversized data"), true},
        {Reply::nodeError(-32000, "tx fee (1.50 ether) exceeds the configured cap (1.00 ether)"), true},
        {Reply::nodeError(-32000, "invalid chain id for signer"), true},
        {Reply::nodeError(-32000, "chainId mismatch"), true},
        // In other words and forms: CamelCase and snake case read as words.
        {Reply::nodeError(-32010, "InsufficientFunds, Balance is 0 less than sending value + gas 21000"), true},
        {Reply::nodeError(-32010, "FeeTooLow, MaxFeePerGas too low. MaxFeePerGas: 1, BaseFee: 7"), true},
        {Reply::nodeError(-32010, "FeeTooLowToCompete"), true},
        {Reply::nodeError(-32000, "Upfront cost exceeds account balance"), true},
        {Reply::nodeError(-32000, "UPFRONT_COST_EXCEEDS_BALANCE"), true},
        {Reply::nodeError(-32000, "Gas price below configured minimum gas price"), true},
        {Reply::nodeError(-32000, "GAS_PRICE_TOO_LOW"), true},
        {Reply::nodeError(-32000, "fee cap less than block base fee"), true},
        {Reply::nodeError(-32000, "TX_FEECAP_EXCEEDED"), true},
        {Reply::nodeError(-32000, "IntrinsicGasTooLow"), true},
        // A rate limit that outlasted the client's tries at the node's gate:
        // it never reached the node.
        {Reply::nodeError(-32005, "request limit reached"), true},
        {Reply::nodeError(-32000, "rate limit exceeded"), true},
        {Reply::nodeError(-32090, "Too Many Requests"), true},
        {Reply::httpStatus(429, "Too Many Requests"), true},
        // A nonce below the account's: the chain settles it by the follows'
        // rule, never on one read here.
        {Reply::nodeError(-32000, "nonce too low"), false},
        {Reply::nodeError(-32000, "the tx doesn't have the correct nonce. account has nonce of: 5 tx has nonce of: 5"),
         false},
        // Time-outs and internal errors: the transaction may have been passed on.
        {Reply::nodeError(-32603, "upstream request timed out"), false},
        {Reply::nodeError(-32603, "Internal error"), false},
        {Reply::nodeError(-32000, "context deadline exceeded"), false},
        {Reply::nodeError(-32000, "already known"), false},
        {Reply::nodeError(-32010, "Transaction with the same hash was already imported."), false},
        // A server error status, even with a named rejection in its body.
        {Reply::httpStatus(504, timedOut), false},
        {Reply::httpStatus(503, shortOfFunds), false},
        {Reply::httpStatus(500), false},
        {Reply::malformed(), false},
    };
    for (const Answer &a : answers) {
        for (const Lookup lookup : {Lookup::Unknown, Lookup::Known, Lookup::Fails}) {
            SCOPED_TRACE(testing::Message() << a.send.code << " " << a.send.message.toStdString()
                                            << a.send.body.toStdString() << " lookup " << int(lookup));
            RpcFake fake;
            answerLikeAChain(fake);
            fake.on("eth_sendRawTransaction", a.send);
            if (lookup == Lookup::Fails)
                fake.on("eth_getTransactionByHash", Reply::nodeError(-32603, "internal"));
            if (lookup == Lookup::Known)
                fake.on("eth_getTransactionByHash", [](const QJsonArray &params) {
                    return Reply::result(QJsonObject{
                        {"hash", params.at(0)}, {"from", kKeyAddress}, {"nonce", "0x5"}, {"blockNumber", QJsonValue()}});
                });
            LogCapture log;
            const auto [answer, followed] = transferOn(fake);
            const bool refused = a.named && lookup == Lookup::Unknown;
            if (refused) {
                EXPECT_FALSE(followed) << answer.toStdString();
                EXPECT_TRUE(answer.startsWith("Transfer Error: ")) << answer.toStdString();
            } else {
                EXPECT_EQ(followed, sentHash(fake)) << answer.toStdString();
            }
            // The node is asked by the own hash only after a named rejection
            // without a server error status.
            const bool asked = a.named;
            EXPECT_EQ(fake.count("eth_getTransactionByHash"), asked ? 1 : 0);
            if (asked)
                EXPECT_EQ(fake.lastParams("eth_getTransactionByHash"), QJsonArray{sentHash(fake)});
            EXPECT_FALSE(log.joined().contains(kKey.mid(2)));
        }
    }
}

// "nonce too low" is never settled on one read: it also comes for the
// transaction itself once it was mined, and a lagging or load-balanced node
// may not have its receipt yet. It is followed under its own hash, whatever
// the chain shows right then, and the follows' one rule settles it.
TEST(WalletUtilFake, NonceTooLowIsFollowedNeverSettledOnOneRead)
{
    struct Case
    {
        const char *name;
        QString minedCount;
        QJsonValue receipt;
    };
    const Case cases[] = {
        {"its nonce still open", "0x5", QJsonValue::Null},
        {"mined", "0x6", QJsonObject{{"status", "0x1"}}},
        {"its nonce taken, or its receipt not here yet", "0x6", QJsonValue::Null},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RpcFake fake;
        answerLikeAChain(fake);
        fake.on("eth_sendRawTransaction", Reply::nodeError(-32000, "nonce too low"));
        fake.on("eth_getTransactionCount", [&c](const QJsonArray &params) {
            return Reply::result(params.at(1) == QJsonValue("latest") ? c.minedCount : "0x5");
        });
        fake.on("eth_getTransactionReceipt", Reply::result(c.receipt));
        LogCapture log;
        const auto [answer, followed] = transferOn(fake);
        EXPECT_EQ(followed, sentHash(fake)) << answer.toStdString();
        EXPECT_EQ(fake.count("eth_getTransactionReceipt"), 0) << "nothing settled here";
    }
}

TEST(WalletUtilFake, TransferFailuresBecomeTexts)
{
    // The texts of a refusal, of the answers that are followed, and of a
    // failure before the broadcast.
    struct Case
    {
        Reply send;
        QString text;
        bool mayBeSent;
    };
    const QByteArray gatewayError =
        R"({"jsonrpc":"2.0","id":1,"error":{"code":-32603,"message":"upstream request timed out"}})";
    const Case cases[] = {
        {Reply::nodeError(-32000, "insufficient funds for gas * price + value"),
         "RPC error -32000: insufficient funds for gas * price + value", false},
        {Reply::nodeError(-32603, "upstream request timed out"), "RPC error -32603: upstream request timed out", true},
        {Reply::httpStatus(504, gatewayError),
         "RPC error -32603: upstream request timed out (HTTP 504 from the node's gateway)", true},
        {Reply::httpStatus(500), "HTTP error 500 (Internal Server Error)", true},
        {Reply::malformed(), "Malformed JSON-RPC answer: the body is not JSON", true},
        {Reply::silent(), "Request timed out: no answer from the node within 1000 ms", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The preparation's calls meet the short time-out too: time for them on a busy machine.
        const ShortTimeout shortTimeout(c.send, std::chrono::seconds(1));
        RpcFake fake;
        answerLikeAChain(fake);
        fake.on("eth_sendRawTransaction", c.send);
        LogCapture log;
        const auto [answer, followed] = transferOn(fake);
        if (c.mayBeSent) {
            EXPECT_EQ(answer, c.text);
            EXPECT_EQ(followed, sentHash(fake));
        } else {
            EXPECT_EQ(answer, "Transfer Error: " + c.text);
            EXPECT_FALSE(followed);
        }
        EXPECT_TRUE(log.contains("Transfer Coin Error = " + c.text)) << log.joined().toStdString();
    }
    LogCapture log;
    EXPECT_EQ(runTask(WalletUtil::transferCoin(kKeyAddress, kRecipient, kKey, "1", closedPortUrl(), kChainId)),
              "Transfer Error: Network error: connection refused");
}

TEST(WalletUtilFake, UnreadableInputsAnswerBeforeAnyRequest)
{
    RpcFake fake;
    answerLikeAChain(fake);
    const QString longBadKey = kKey + "77";
    const QList<std::tuple<QString, QString, QString>> cases = {
        // to, key, amount -> error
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
        const QString result = runTask(WalletUtil::transferCoin(kKeyAddress, to, key, amount, fake.url(), kChainId));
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
    // A fee that could not be estimated is no fee of 0: its failure is thrown.
    EXPECT_THROW((void)runTask(WalletUtil::getCoinEstGasFee(kKeyAddress, kRecipient, "1", broken.url())), eth::RpcError);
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
    EXPECT_EQ(CoinService::replacementGasPrice(0, 0), 1);
    // Far beyond 64 bits, still exact.
    const BigInt huge = BigInt(1) << 200;
    EXPECT_EQ(CoinService::replacementGasPrice(huge, huge), huge * 4);
}

TEST(WalletUtilFake, CancelAndSpeedUpReplaceThePendingTransaction)
{
    {
        const int signedFor = 1;
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(testing::Message() << "chain " << signedFor << (cancel ? " cancel" : " speed-up"));
            RpcFake fake;
            answerLikeAChain(fake);
            const signed_pending::Pending pending = walletPending(signedFor);
            fake.on("eth_getTransactionByHash", Reply::result(pending.json));
            const QString answer = replaceOn(fake, cancel, pending.hash);
            EXPECT_EQ(answer, sentHash(fake));
            // A speed-up does what the pending one does: its gas limit, no estimate.
            QStringList asked{
                "eth_getTransactionReceipt", "eth_getTransactionByHash", "eth_gasPrice",          "eth_chainId",
                "eth_estimateGas",           "eth_getBlockByNumber",     "eth_sendRawTransaction"};
            if (!cancel) {
                asked.removeAll("eth_estimateGas");
                asked.removeAll("eth_getBlockByNumber");
            }
            EXPECT_EQ(fake.methods(), asked);
            const auto sent = sentTransaction(fake);
            EXPECT_EQ(sent.chainId, 1);
            EXPECT_EQ(sent.tx.nonce, 9); // the pending transaction's, not the passed 3
            EXPECT_EQ(sent.tx.gasPrice, BigInt(5500000001));
            EXPECT_EQ(sent.tx.to->toHex(), cancel ? kKeyAddress : kRecipient) << "a cancel calls no one";
            EXPECT_EQ(sent.sender.toHex(), kKeyAddress);
            EXPECT_EQ(sent.tx.value, cancel ? BigInt(0) : BigInt("1000000000000000000"));
            EXPECT_EQ(sent.tx.data, cancel ? QByteArray() : QByteArray::fromHex("a9059cbb0000"));
            if (cancel) {
                const QJsonObject estimate = fake.lastParams("eth_estimateGas").at(0).toObject();
                EXPECT_EQ(estimate.value("gasPrice").toString(), "0x147d35701");
                EXPECT_FALSE(estimate.contains("data"));
            } else {
                EXPECT_EQ(sent.tx.gasLimit, 100000) << "the pending one's own limit";
            }
        }
    }
}

// A pending row whose bytes the wallet lost and that no node holds (stored
// cut short; dropped by its node) holds the account's later nonces. While
// its nonce is open, Cancel and Speed UP sign anew at the row's nonce and
// outbid every member of its group the wallet holds (a payment there at
// 7 gwei), so a replaced payment never becomes the one sent again; a speed-up
// pays what the row says (a token's transfer on its contract). Once the
// chain passed its nonce nothing is signed.
TEST(WalletUtilFake, ARowWhoseBytesAreLostIsReplacedAnewWhileItsNonceIsOpen)
{
    const QString lost = QStringLiteral("0x") + QString(64, u'd');
    const eth::Address token = eth::Address::parse(QStringLiteral("0x3333333333333333333333333333333333333333"));
    const QByteArray transfer = web3_wallet_backend::Token::transferCallData(eth::Address::parse(kRecipient), 5);
    const PendingRow row{7, token, 0, transfer};
    const struct
    {
        const char *name;
        bool cancel;
        QString minedCount;
    } cases[] = {
        {"cancel", true, "0x7"},
        {"speed-up", false, "0x7"},
        {"its nonce passed", true, "0x8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RpcFake fake;
        answerLikeAChain(fake);
        fake.on("eth_getTransactionCount", Reply::result(c.minedCount));
        eth::LegacyTransaction held;
        held.nonce = 7;
        held.gasPrice = BigInt(7000000000);
        held.gasLimit = 21000;
        held.to = eth::Address::parse(kRecipient);
        const QByteArray raw = held.sign(eth::PrivateKey::fromHex(kKey), kChainId);
        ASSERT_TRUE(eth::SentBytes::remember(
            {eth::toHex(crypto::keccak256(raw)), 7, eth::Address::parse(kKeyAddress), kChainId, raw}, false));

        const QString cut = QStringLiteral("0xf86c07");
        const QString answer = runTask(c.cancel
                                           ? WalletUtil::cancelCoinTrX(fake.url(), kChainId, lost, kKey, 0, {}, cut, row)
                                           : WalletUtil::speedUpCoinTrX(fake.url(), kChainId, lost, kKey, 0, {}, cut, row));
        if (c.minedCount == QLatin1String("0x8")) {
            EXPECT_EQ(answer, QStringLiteral("Transaction not found!"));
            EXPECT_EQ(fake.count("eth_sendRawTransaction"), 0);
            continue;
        }
        ASSERT_EQ(answer, sentHash(fake));
        const auto sent = sentTransaction(fake);
        EXPECT_EQ(sent.tx.nonce, 7) << "at the row's nonce";
        EXPECT_EQ(sent.tx.gasPrice, BigInt(7700000001)) << "1.1 x the group's highest + 1, above 4 x 1 gwei";
        EXPECT_EQ(sent.tx.to->toHex(), c.cancel ? kKeyAddress : token.toHex());
        EXPECT_EQ(sent.tx.value, 0);
        EXPECT_EQ(sent.tx.data, c.cancel ? QByteArray() : transfer);
        EXPECT_TRUE(eth::SentBytes::newest(sentHash(fake)).has_value()) << "the newest of its group";
    }
}

TEST(WalletUtilFake, ReplacementRefusals)
{
    struct Case
    {
        const char *name;
        QJsonValue receipt;
        QJsonValue transaction;
        QString key;
        QString cancelText;
        QString speedUpText;
    };
    const signed_pending::Pending pending = walletPending();
    const QJsonObject foreign = signed_pending::sign(signed_pending::sample(kRecipient), kOtherKey).json;
    QJsonObject minedMeanwhile = pending.json;
    minedMeanwhile["blockNumber"] = "0x10";
    const QList<Case> cases = {
        {"mined ok", QJsonObject{{"status", "0x1"}}, pending.json, kKey, "Transaction Already Mined",
         "Transaction Already Mined"},
        {"mined failed", QJsonObject{{"status", "0x0"}}, pending.json, kKey, "Transaction Already Mined",
         "Transaction Already Mined"},
        {"mined meanwhile", QJsonValue::Null, minedMeanwhile, kKey, "Transaction Already Mined",
         "Transaction Already Mined"},
        {"unknown", QJsonValue::Null, QJsonValue::Null, kKey, "Transaction not found!", "Transaction not found!"},
        {"foreign", QJsonValue::Null, foreign, kKey, "Cancel Error: the transaction was not sent from this wallet",
         "Speed Up Error: the transaction was not sent from this wallet"},
        {"bad key", QJsonValue::Null, pending.json, "0x" + QString(63, u'7'), "Cancel Error: invalid private key",
         "Speed Up Error: invalid private key"},
    };
    for (const Case &c : cases) {
        for (const bool cancel : {true, false}) {
            RpcFake fake;
            answerLikeAChain(fake);
            fake.on("eth_getTransactionReceipt", Reply::result(c.receipt));
            fake.on("eth_getTransactionByHash", Reply::result(c.transaction));
            // The foreign transaction is asked for by its own hash.
            const QString hash = c.transaction.toObject().value("hash").toString(pending.hash);
            LogCapture log;
            EXPECT_EQ(replaceOn(fake, cancel, hash, c.key), cancel ? c.cancelText : c.speedUpText) << c.name;
            EXPECT_EQ(fake.count("eth_sendRawTransaction"), 0) << c.name;
            EXPECT_EQ(log.contains("Transaction not found!"), QString(c.name) == "unknown") << c.name;
            EXPECT_FALSE(log.contains("Error in Cancel") || log.contains("Error in speed up")) << c.name;
        }
    }
}

// A node that lies about the pending transaction gets nothing signed: only
// what the transaction's own signature vouches for is used, and the price a
// node can make the wallet pay is capped.
TEST(WalletUtilFake, ForgedPendingTransactionsAreNeverSigned)
{
    const signed_pending::Pending pending = walletPending();
    auto forged = [&](const char *member, QJsonValue value) {
        QJsonObject json = pending.json;
        if (value.isUndefined())
            json.remove(member);
        else
            json[member] = value;
        return json;
    };
    eth::LegacyTransaction expensive = signed_pending::sample(kRecipient);
    expensive.gasPrice = BigInt("10000000000000000000000"); // 10^13 gwei
    const signed_pending::Pending costly = signed_pending::sign(expensive, kKey);
    eth::LegacyTransaction later = signed_pending::sample(kRecipient);
    later.nonce = 10;
    const signed_pending::Pending otherOwn = signed_pending::sign(later, kKey);
    const signed_pending::Pending otherSigner = signed_pending::sign(signed_pending::sample(kRecipient), kOtherKey);
    QJsonObject claimsWallet = otherSigner.json;
    claimsWallet["from"] = kKeyAddress;
    const signed_pending::Pending otherChain = walletPending(5);
    const signed_pending::Pending preEip155 = walletPending(0); // v 27/28: valid on every chain

    const QString mismatch = "the node's answer does not match the transaction hash";
    const QString lacking = "the node's answer lacks fields of the signed transaction";
    struct Case
    {
        const char *name;
        QJsonObject answer;
        QString askedHash;
        QString nodeGasPrice;
        QString error;
    };
    const Case cases[] = {
        {"other recipient", forged("to", "0x" + QString(40, u'6')), pending.hash, "0x3b9aca00", mismatch},
        {"no recipient", forged("to", QJsonValue::Null), pending.hash, "0x3b9aca00", mismatch},
        {"other value", forged("value", "0xffffffffffffffffff"), pending.hash, "0x3b9aca00", mismatch},
        {"other data", forged("input", "0xdeadbeef"), pending.hash, "0x3b9aca00", mismatch},
        {"other gas price", forged("gasPrice", "0x1"), pending.hash, "0x3b9aca00", mismatch},
        {"another transaction of the wallet", otherOwn.json, pending.hash, "0x3b9aca00", mismatch},
        {"other signer claiming the wallet", claimsWallet, otherSigner.hash, "0x3b9aca00",
         "the transaction was not sent from this wallet"},
        {"no signature", forged("r", QJsonValue::Undefined), pending.hash, "0x3b9aca00", lacking},
        {"no nonce", forged("nonce", QJsonValue::Undefined), pending.hash, "0x3b9aca00", lacking},
        {"typed transaction", forged("type", "0x2"), pending.hash, "0x3b9aca00",
         "the pending transaction is not a legacy transaction"},
        {"signed for another chain", otherChain.json, otherChain.hash, "0x3b9aca00",
         "the pending transaction was signed for another chain"},
        {"signed before EIP-155", preEip155.json, preEip155.hash, "0x3b9aca00",
         "the pending transaction was signed without replay protection (before EIP-155): a replacement is not "
         "signed for it"},
        {"huge original price", costly.json, costly.hash, "0x3b9aca00",
         "the replacement would pay 11000000000000.000000001 gwei per gas, above the limit of 5000 gwei"},
        {"huge current price", pending.json, pending.hash, "0xffffffffffffffffffffffff",
         "the replacement would pay 316912650057057350374.17580134 gwei per gas, above the limit of 5000 gwei"},
    };
    for (const Case &c : cases) {
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (cancel ? " cancel" : " speed-up"));
            RpcFake fake;
            answerLikeAChain(fake);
            fake.on("eth_gasPrice", Reply::result(c.nodeGasPrice));
            fake.on("eth_getTransactionByHash", Reply::result(c.answer));
            EXPECT_EQ(replaceOn(fake, cancel, c.askedHash), prefixed(cancel, c.error));
            EXPECT_EQ(fake.count("eth_sendRawTransaction"), 0);
        }
    }

    // The ceiling is the installation's.
    auto &settings = InstallSettings::instance();
    const QString shipped = settings.maxReplacementGasPriceGwei();
    EXPECT_EQ(shipped, "5000");
    for (const auto &[ceiling, result] : QList<std::pair<QString, QString>>{
             {"5.500000001", QString()},
             {"5.4", prefixed(true, "the replacement would pay 5.500000001 gwei per gas, above the limit of 5.4 gwei")},
             {"lots", prefixed(true, "the setting maxReplacementGasPriceGwei is not a number")}}) {
        settings.setValue("maxReplacementGasPriceGwei", ceiling);
        RpcFake fake;
        answerLikeAChain(fake);
        fake.on("eth_getTransactionByHash", Reply::result(pending.json));
        const QString answer = replaceOn(fake, true, pending.hash);
        EXPECT_EQ(answer, result.isEmpty() ? sentHash(fake) : result) << ceiling.toStdString();
    }
    settings.setValue("maxReplacementGasPriceGwei", shipped);
}

TEST(WalletUtilFake, FailedReplacementIsAnErrorTextAndALogLine)
{
    const signed_pending::Pending pending = walletPending();
    for (const bool cancel : {true, false}) {
        RpcFake fake;
        answerLikeAChain(fake);
        fake.on("eth_getTransactionByHash", Reply::result(pending.json));
        fake.on("eth_sendRawTransaction", Reply::nodeError(-32000, "replacement transaction underpriced"));
        LogCapture log;
        const QString error = "RPC error -32000: replacement transaction underpriced";
        EXPECT_EQ(replaceOn(fake, cancel, pending.hash), prefixed(cancel, error));
        EXPECT_TRUE(log.contains((cancel ? "Error in Cancel: " : "Error in speed up: ") + error));
    }
    // A node that cannot be read in the first steps answers the prefix without a log line.
    RpcFake broken;
    broken.on("eth_getTransactionReceipt", Reply::result(QJsonValue::Null));
    broken.on("eth_getTransactionByHash", Reply::httpStatus(502));
    LogCapture log;
    EXPECT_EQ(replaceOn(broken, true, pending.hash), "Cancel Error: HTTP error 502 (Bad Gateway)");
    EXPECT_FALSE(log.contains("Error in Cancel"));
}
