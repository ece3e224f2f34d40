// The token operations against the fake node: the requests they make, and
// the result and log line of each failure.
#include <gtest/gtest.h>

#include "ChainFixtures.h"
#include "core/common/ErrorText.h"
#include "core/contracts/Erc20.h"
#include "core/eth/EthErrors.h"
#include "core/eth/LegacyTransaction.h"
#include "core/wallet/ERC20TokenService.h"
#include "core/wallet/Token.h"
#include "eth/FakeChain.h"
#include "support/LogCapture.h"
#include "support/RpcFake.h"
#include "support/TaskRunner.h"

using namespace contract_tests;
using namespace fake_chain;
using testing_support::LogCapture;
using testing_support::RpcFake;
using testing_support::runTask;
using web3_wallet_backend::Token;
using web3_wallet_backend::TokenDetail;
using Reply = RpcFake::Reply;

namespace {
// All digits and no letters, so the text comparisons below cannot differ by the upper or lower
// case of an address.
const QString kToken = QStringLiteral("0x5555555555555555555555555555555555555555");

// One ABI word holding `value`.
QString word(const BigInt &value)
{
    // Padding to 32 bytes makes this a whole answer to an eth_call that returns one number:
    // word(6) ends in 6 after 63 zero digits.
    return eth::toHex(eth::toBigEndianPadded(value, 32));
}

// The definition comes from the service's own ABI, so the expected call data below test which
// arguments and units are passed, not the encoder itself.
const ethabi::Function &transferFunction()
{
    return ERC20TokenService::abi()->function("transfer");
}
} // namespace

// hasFunction() is asked for the full signature, parameter types included, while
// transferFunction() looks up the bare name. A changed parameter type therefore shows up here
// first.
TEST(TokenFake, AbiAssetDeclaresWhatTheServiceCalls)
{
    EXPECT_FALSE(loadAbi().isEmpty());
    const auto abi = ERC20TokenService::abi();
    for (const QString sig : {"balanceOf(address)", "name()", "symbol()", "decimals()", "transfer(address,uint256)"})
        EXPECT_TRUE(abi->hasFunction(sig)) << sig.toStdString();
}

// The reads and the fee throw a FormatError for bad input, while transferToken() returns its
// reason as text. One fake serves both groups, so the request check at the end covers them all.
TEST(TokenFake, UnreadableInputsFailBeforeAnyRequest)
{
    RpcFake fake;
    // The node is ready to answer, so an empty request list means that the input stopped the call,
    // not that an answer was lacking.
    answerLikeAChain(fake);
    const QString url = fake.url();
    // Each call is wrapped in a lambda so that it runs inside its own EXPECT_THROW. A throw while
    // the list was being built would end the test.
    const QList<std::function<void()>> calls = {
        [&] { runTask(Token::getTokenBalance("0x12", kRecipient, url)); },
        [&] { runTask(Token::getTokenBalance(kToken, "not an address", url)); },
        [&] { runTask(Token::getTokenDetail(kToken + "0", url)); },
        [&] { runTask(Token::getTokenEstGasFee(kToken, kKeyAddress, "0xzz", "1", url)); },
        [&] { runTask(Token::getTokenEstGasFee(kToken, kKeyAddress, kRecipient, "1,5", url)); },
    };
    for (const auto &call : calls)
        EXPECT_THROW(call(), eth::FormatError);

    // Capture starts only now, so the empty log speaks for the transfers alone: refused input is
    // returned to the caller but not logged, unlike the node failures tested further down.
    LogCapture log;
    const QList<std::pair<QStringList, QString>> transfers = {
        {{kToken, "0x12", "1", kKey}, "Transfer Error: invalid address"},
        {{"0x12", kRecipient, "1", kKey}, "Transfer Error: invalid address"},
        {{kToken, kRecipient, "abc", kKey}, "Transfer Error: abc is not a valid format"},
        {{kToken, kRecipient, "1", kKey.left(20)}, "Transfer Error: invalid private key"},
    };
    for (const auto &[args, text] : transfers)
        EXPECT_EQ(runTask(Token::transferToken(args[0], args[1], args[2], args[3], url, kChainId)), text);
    EXPECT_TRUE(fake.requests().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(TokenFake, BalanceReadsDecimalsUnlessGiven)
{
    RpcFake fake;
    // This one reply answers both balanceOf() and decimals(), so 300 is read once as the balance
    // and once as the number of decimals.
    fake.on("eth_call", Reply::result(word(300)));
    // 300 is no uint8: the token has no readable decimals(), so 18 apply.
    EXPECT_EQ(runTask(Token::getTokenBalance(kToken, kRecipient, fake.url())), QString("0.000000000000000300"));
    // One call for the balance and one for the decimals; the balance goes out first, which is why
    // request 0 is examined next.
    EXPECT_EQ(fake.count("eth_call"), 2);
    const QJsonObject balanceCall = fake.requests().at(0).params.at(0).toObject();
    EXPECT_EQ(balanceCall.value("to").toString(), kToken);
    // Call data are the 4-byte selector of balanceOf(address) and one 32-byte word: 24 zero
    // digits, then the 40 digits of the address without its 0x.
    EXPECT_EQ(balanceCall.value("data").toString(), "0x70a08231" + QString(24, u'0') + kRecipient.mid(2));
    EXPECT_EQ(fake.requests().at(0).params.at(1).toString(), "latest");

    fake.clearRequests();
    // Given decimals save the second request, so these two reads make two calls in all. Zero
    // counts as given: 300 units then read as 300 with no decimal point, where 2 decimals give
    // 3.00.
    EXPECT_EQ(runTask(Token::getTokenBalance(kToken, kRecipient, fake.url(), 2)), QString("3.00"));
    EXPECT_EQ(runTask(Token::getTokenBalance(kToken, kRecipient, fake.url(), 0)), QString("300"));
    EXPECT_EQ(fake.count("eth_call"), 2);
}

TEST(TokenFake, FailuresBecomeTheDocumentedResults)
{
    // (reply, text, whether a broadcast answered so is refused)
    const QList<std::tuple<Reply, QString, bool>> failures = {
        {Reply::nodeError(-32000, "insufficient funds for gas * price + value"),
         "RPC error -32000: insufficient funds for gas * price + value", true},
        {Reply::nodeError(-32000, "execution reverted"), "RPC error -32000: execution reverted", false},
        {Reply::httpStatus(502), "HTTP error 502 (Bad Gateway)", false},
        {Reply::silent(), "Request timed out: no answer from the node within 1000 ms", false},
    };
    // The silent row's text names 1000 ms, which is the one second given to ShortTimeout below;
    // the two must change together.
    for (const auto &failure : failures) {
        const auto &[reply, text, refused] = failure;
        SCOPED_TRACE(text.toStdString());
        // The other calls of a write meet the short time-out too: time for them on a busy machine.
        const ShortTimeout shortTimeout(reply, std::chrono::seconds(1));
        RpcFake fake;
        answerLikeAChain(fake);
        // This replaces the chain-like answer to eth_call only, so the remaining methods still
        // work.
        fake.on("eth_call", reply);
        LogCapture log;
        // The reads swallow the failure: the caller gets no balance, or an empty detail, and the
        // reason is found only in the log.
        EXPECT_EQ(runTask(Token::getTokenBalance(kToken, kRecipient, fake.url())), std::nullopt);
        EXPECT_EQ(runTask(Token::getTokenDetail(kToken, fake.url())), TokenDetail{});
        // With the caller's decimals, the fee and the transfer make no eth_call.
        fake.on("eth_estimateGas", reply);
        // A fee that could not be estimated is no fee: its failure is thrown.
        try {
            (void)runTask(Token::getTokenEstGasFee(kToken, kKeyAddress, kRecipient, "1", fake.url(), 18));
            ADD_FAILURE() << "an estimate without an answer";
        } catch (const eth::RpcError &e) {
            EXPECT_EQ(errorText(e), text);
        }
        // 0x5208 is 21000 gas. The estimate has to succeed again, or the transfer would stop there
        // and never reach the broadcast under test.
        fake.on("eth_estimateGas", Reply::result("0x5208"));
        fake.on("eth_sendRawTransaction", reply);
        // Only the node's refusal (a rejection it names) is a failure; any
        // other broadcast answer may have been sent and names its own hash.
        try {
            // If transferToken() throws, neither this comparison nor the next check runs, and
            // control passes to the handler. Each row thus proves its flag on exactly one of the
            // two paths.
            EXPECT_EQ(runTask(Token::transferToken(kToken, kRecipient, "1", kKey, fake.url(), kChainId, 18)),
                      "Transfer Error: " + text);
            EXPECT_TRUE(refused);
        } catch (const eth::UnconfirmedBroadcastError &e) {
            EXPECT_FALSE(refused);
            EXPECT_EQ(QString::fromUtf8(e.what()), text);
            // The exception carries the hash of the very transaction the fake received, so a
            // caller can look it up later instead of sending again.
            EXPECT_EQ(e.sentHash(), fake_chain::sentHash(fake));
        }
        // One line for each of the four operations, in the order they ran above; a repeated or
        // missing line fails too.
        EXPECT_EQ(log.lines(), (QStringList{"Fetching Token Balance Error = " + text, "Fetching Detail Error = " + text,
                                            "Fetching Est Gas Fee Error = " + text, "Transfer token Error = " + text}));
        // The key is searched for without its 0x, so it would be found however it was prefixed.
        EXPECT_FALSE(log.joined().contains(kKey.mid(2)));
    }
}

TEST(TokenFake, FeeAsksPriceThenEstimateOfTheTransferCall)
{
    RpcFake fake;
    fake.on("eth_call", Reply::result(word(6)));
    fake.on("eth_gasPrice", Reply::result("0x3b9aca00"));
    fake.on("eth_estimateGas", Reply::result("0xea60"));
    fake.on("eth_getBlockByNumber", Reply::result(QJsonObject{{"gasLimit", "0x1c9c380"}}));
    LogCapture log;
    // 60000 gas (0xea60) at 1000000000 wei (0x3b9aca00) is 60000000000000 wei, or 0.00006 of the
    // coin with its 18 decimals.
    EXPECT_DOUBLE_EQ(runTask(Token::getTokenEstGasFee(kToken, kKeyAddress, kRecipient, "1.5", fake.url())), 0.00006);
    EXPECT_EQ(fake.methods(), (QStringList{"eth_call", "eth_gasPrice", "eth_estimateGas", "eth_getBlockByNumber"}));
    // The call goes to the token contract, and the recipient appears only inside the data. With 6
    // decimals, 1.5 becomes 1500000 units.
    EXPECT_EQ(fake.lastParams("eth_estimateGas").at(0).toObject(),
              (QJsonObject{{"from", kKeyAddress},
                           {"to", kToken},
                           {"data", eth::toHex(transferFunction().encodeCall({kRecipient, 1500000}))}}));
    EXPECT_EQ(log.lines(), (QStringList{"gas price = 1000000000", "gas fee = 60000", "fee = 0.00006"}));
}

TEST(TokenFake, TransferSendsTheTokensUnitsToTheContract)
{
    // The amount is "1" in each row, so the units show which decimals were used. The last row
    // offers 6 from the node, yet the caller's 0 makes it a single unit.
    const QList<std::tuple<std::optional<int>, QString, BigInt>> cases = {
        {std::nullopt, word(6), BigInt(1000000)},            // read from decimals()
        {std::nullopt, "0x", BigInt("1000000000000000000")}, // unreadable: 18
        {0, word(6), BigInt(1)},                             // the caller's wins
    };
    for (const auto &[given, decimalsAnswer, units] : cases) {
        RpcFake fake;
        answerLikeAChain(fake);
        fake.on("eth_call", Reply::result(decimalsAnswer));
        const QString hash = runTask(Token::transferToken(kToken, kRecipient, "1", kKey, fake.url(), kChainId, given));
        EXPECT_EQ(hash, sentHash(fake));
        // Decoding the raw bytes checks what was signed and sent, not what the service meant to
        // send.
        const auto sent = eth::decodeLegacyTransaction(
            eth::fromHex(fake.lastParams("eth_sendRawTransaction").at(0).toString()));
        EXPECT_EQ(sent.tx.to->toHex(), kToken);
        // No coin moves with a token transfer; the amount stands in the call data.
        EXPECT_EQ(sent.tx.value, 0);
        EXPECT_EQ(sent.tx.data, transferFunction().encodeCall({kRecipient, units}));
        EXPECT_EQ(sent.chainId, 1);
        // A legacy transaction has no sender field, so the address has to come from its signature,
        // which shows that the right key signed.
        EXPECT_EQ(sent.sender.toHex(), kKeyAddress);
        QStringList expected{
            "eth_chainId",           "eth_gasPrice", "eth_estimateGas", "eth_getBlockByNumber", "eth_getTransactionCount",
            "eth_sendRawTransaction"};
        // Only the rows without given decimals ask the contract first.
        if (!given)
            expected.prepend("eth_call");
        EXPECT_EQ(fake.methods(), expected);
    }
}

TEST(TokenFake, AmountsOutOfRangeAreRefused)
{
    RpcFake fake;
    answerLikeAChain(fake);
    LogCapture log;
    // This is 10 to the power 80, already beyond a uint256 (about 1.16 times 10 to the 77) before
    // the 18 decimals are applied.
    const QString tooBig = "1" + QString(80, u'0');
    EXPECT_TRUE(runTask(Token::transferToken(kToken, kRecipient, tooBig, kKey, fake.url(), kChainId, 18))
                    .startsWith("Transfer Error: "));
    EXPECT_TRUE(runTask(Token::transferToken(kToken, kRecipient, "-1", kKey, fake.url(), kChainId, 18))
                    .startsWith("Transfer Error: "));
    // Only the broadcast is counted: what matters is that no transaction leaves, whatever was
    // asked of the node before.
    EXPECT_EQ(fake.count("eth_sendRawTransaction"), 0);
}
