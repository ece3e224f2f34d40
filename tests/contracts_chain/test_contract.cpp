// The generic contract type: reads decoded from a real EVM, the failures a
// read can meet, and how a write fills and keeps its transaction parts.
#include <gtest/gtest.h>

#include "ChainFixtures.h"
#include "core/abi/AbiError.h"
#include "core/contracts/Erc20.h"
#include "core/contracts/Swap.h"
#include "core/eth/EthErrors.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/RpcError.h"
#include "eth/FakeChain.h"
#include "support/CappedGateway.h"
#include "support/RpcFake.h"
#include "support/TaskRunner.h"

using namespace contract_tests;
using testing_support::deployTestContract;
using testing_support::RpcFake;
using testing_support::runTask;
using Reply = RpcFake::Reply;

TEST(ContractChain, ReadDecodesARealAnswer)
{
    // The chain behind shared() is reused by other tests, so a fresh CodecProbe is deployed here
    // and the reads depend on no state left by an earlier test.
    const Ganache &chain = Ganache::shared();
    const eth::Contract probe = contractOf(chain, "CodecProbe", deployTestContract(chain, "CodecProbe"));

    // By name and by signature alike.
    for (const QString fn : {"describe", "describe()"}) {
        // read gives the outputs as a list in the order the ABI declares them. The size is
        // asserted first because the indexing below would run past a shorter list.
        const ethabi::Value::List out = runTask(probe.read(fn, {}));
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[0].toInteger(), 42);
        EXPECT_EQ(out[1], (ethabi::Value::List{"0x1111111111111111111111111111111111111111",
                                               "0x2222222222222222222222222222222222222222"}));
        EXPECT_EQ(out[2].toString(), "probe");
    }
    // A tuple is a plain list of its fields in order. The explicit ethabi::Value around it makes
    // the three fields one argument; without that wrapping the braces could be taken as a list of
    // three arguments.
    const ethabi::Value::List item{7, "0x3333333333333333333333333333333333333333", "label"};
    EXPECT_EQ(runTask(probe.readOne("echoItem", {ethabi::Value(item)})), ethabi::Value(item));
}

TEST(ContractChain, ReadFailures)
{
    const Ganache &chain = Ganache::shared();
    const QString reverter = deployTestContract(chain, "Reverter");
    // The ERC-20 binding is laid over a contract that is no token. The binding does not check what
    // is deployed at its address, so the mismatch shows up when a call is made.
    const Erc20 onReverter(eth::Address::parse(reverter), clientOf(chain), chain.chainId());
    const Erc20 onNothing(eth::Address::parse(freshAddress()), clientOf(chain), chain.chainId());

    // A revert is the node's error; an address without code answers nothing to decode.
    try {
        // A try block is used instead of EXPECT_THROW because the kind inside the exception is
        // checked too. An exception of another type would leave the test body, which GoogleTest
        // reports as a failure.
        runTask(onReverter.totalSupply());
        FAIL() << "a reverting read answered";
    } catch (const eth::RpcError &e) {
        EXPECT_EQ(e.kind(), eth::RpcError::Kind::Node);
    }
    EXPECT_THROW(runTask(onNothing.totalSupply()), ethabi::AbiError);
}

// The local chain's revert whose reason says a limit ("VM Exception while
// processing transaction: revert Mint limit exceeded") is the contract's
// answer: a read, a batch of reads and an estimate each fail with it after
// one exchange, and the node's gate stays open for the next call.
TEST(ContractChain, ARevertSayingALimitIsTheContractsAnswer)
{
    const Ganache &chain = Ganache::shared();
    const eth::Contract deployed = contractOf(chain, "Reverter", deployTestContract(chain, "Reverter"));
    // The gateway stands between the client and the chain and counts what passes through. The
    // deployed binding lends its ABI and address alone; reverter is built on the counted client,
    // so its exchanges show up in requestCount().
    const testing_support::CappedGateway counting(chain.rpcUrl());
    const eth::JsonRpcClient client(QUrl(counting.url()));
    const eth::Contract reverter(deployed.abi(), deployed.address(), client);
    const auto from = eth::Address::parse(freshAddress());
    for (const QString reason : {"Mint limit exceeded", "Too many requests"}) {
        SCOPED_TRACE(reason.toStdString());
        // The gateway lives across both rounds of the loop, so the counts are compared as
        // differences from this value and not as totals.
        const int before = counting.requestCount();
        // Shared by the three paths, which report the refusal differently: read and estimateGas
        // throw an RpcError, while readEach puts the text in the answer of the one read that
        // failed.
        const auto saysTheReason = [&](const QString &error) {
            EXPECT_TRUE(error.contains(reason)) << error.toStdString();
            EXPECT_FALSE(client.heldBack()) << "the gate stays open";
        };
        try {
            runTask(reverter.read("refuseWith", {reason}));
            // ADD_FAILURE records the failure and carries on, unlike FAIL, so the estimate and the
            // batch are still exercised when the first path misbehaves.
            ADD_FAILURE() << "a reverting read answered";
        } catch (const eth::RpcError &e) {
            EXPECT_EQ(e.kind(), eth::RpcError::Kind::Node);
            saysTheReason(QString::fromUtf8(e.what()));
        }
        try {
            runTask(reverter.estimateGas("refuseWith", {reason}, from));
            ADD_FAILURE() << "a reverting estimate answered";
        } catch (const eth::RpcError &e) {
            saysTheReason(QString::fromUtf8(e.what()));
        }
        // readEach takes a callable that builds the list of reads, and the lambda holds its own
        // copy of the reason. Answers come back in request order: index 0 is the refused call and
        // index 1 is the counter.
        const QList<eth::ReadAnswer> answers = runTask(reverter.readEach([reason] {
            return QList<eth::ContractRead>{{"refuseWith", {reason}}, {"counter", {}}};
        }));
        ASSERT_EQ(answers.size(), 2);
        saysTheReason(answers.at(0).error);
        ASSERT_TRUE(answers.at(1).values) << "the batch's other read answered: " << answers.at(1).error.toStdString();
        EXPECT_EQ(answers.at(1).values->at(0).toInteger(), 0);
        EXPECT_EQ(counting.requestCount() - before, 3) << "one exchange each";
        // This goes through the client itself. The count rising from 3 to 4 below shows that the
        // call reached the gateway and was neither held back nor answered from a cache.
        EXPECT_EQ(runTask(client.callQuantity("eth_chainId")), chain.chainId()) << "an honest call right after";
        EXPECT_EQ(counting.requestCount() - before, 4);
    }
}

TEST(ContractFake, BadCallsFailBeforeAnyRequest)
{
    RpcFake fake;
    // The fake can answer every step of a normal write. If one of the calls below got past its
    // argument checks, it would leave a recorded request behind and not just fail for lack of a
    // reply.
    fake_chain::answerLikeAChain(fake);
    const Erc20 token(eth::Address::parse(fake_chain::kRecipient), eth::JsonRpcClient(QUrl(fake.url())), 9898);
    const auto key = eth::PrivateKey::fromHex(fake_chain::kKey);
    const auto spender = eth::Address::parse(fake_chain::kKeyAddress);

    // Each call breaks a different rule: a name the ABI lacks, a function with nothing to return,
    // a value one above the uint256 range, a value below zero, and a text too short to be an
    // address.
    EXPECT_THROW(runTask(token.contract().read("noSuchFunction", {})), ethabi::AbiError);
    EXPECT_THROW(runTask(token.contract().readOne("deposit", {})), ethabi::AbiError); // no output
    EXPECT_THROW(runTask(token.approve(spender, kMaxUint256 + 1, key)), ethabi::AbiError);
    EXPECT_THROW(runTask(token.withdraw(-1, key)), ethabi::AbiError);
    EXPECT_THROW(runTask(token.contract().estimateFee("approve", {"0x12", 1}, spender)), ethabi::AbiError);
    // Even the chain id query must not have gone out, so the arguments have to be encoded before
    // the write sequence begins.
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST(ContractFake, WriteFillsOnlyWhatIsMissing)
{
    const auto key = eth::PrivateKey::fromHex(fake_chain::kKey);
    const auto spender = eth::Address::parse(fake_chain::kKeyAddress);
    const auto tokenAddress = eth::Address::parse(fake_chain::kRecipient);
    // The expected call data is encoded straight from the ABI, independently of approve(), so the
    // comparison below covers both the selector and the argument order.
    const QByteArray approveCall = Erc20::abi()->function("approve").encodeCall({spender.toHex(), 5});

    // One row of the table: what the caller hands in, then the exact sequence of RPC methods and
    // the chain id, price and nonce that must end up in the signed transaction. An empty tx stands
    // for a caller who passes nothing.
    struct Case
    {
        const char *name;
        BigInt bindingChainId;
        std::optional<eth::TxRequest> tx;
        QStringList methods;
        BigInt chainId, gasPrice, nonce;
    };
    // The price and nonce differ from what the fake node supplies (1000000000 and 5), so the
    // signed transaction reveals which source was used. The target and data are set to values that
    // must not survive.
    eth::TxRequest given;
    given.gasPrice = BigInt(7000000000);
    given.nonce = BigInt(42);
    given.to = eth::Address::parse("0x4444444444444444444444444444444444444444"); // replaced by the contract
    given.data = "ignored";
    // The node is always asked for its chain id, and only checked against
    // the binding's.
    const QList<Case> cases = {
        {"nothing given",
         fake_chain::kChainId,
         std::nullopt,
         {"eth_chainId", "eth_gasPrice", "eth_estimateGas", "eth_getBlockByNumber", "eth_getTransactionCount",
          "eth_sendRawTransaction"},
         1,
         1000000000,
         5},
        {"caller's price and nonce",
         fake_chain::kChainId,
         given,
         {"eth_chainId", "eth_estimateGas", "eth_getBlockByNumber", "eth_sendRawTransaction"},
         1,
         7000000000,
         42},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each row keeps methods() and lastParams() limited to the requests of that
        // row.
        RpcFake fake;
        fake_chain::answerLikeAChain(fake);
        const Erc20 token(tokenAddress, eth::JsonRpcClient(QUrl(fake.url())), c.bindingChainId);
        const QString hash = runTask(token.approve(spender, 5, key, c.tx));
        EXPECT_EQ(hash, fake_chain::sentHash(fake));
        EXPECT_EQ(fake.methods(), c.methods);
        // The raw bytes that were sent are decoded again, so the checks cover what was really
        // signed. The sender is recovered from the signature and therefore proves which key was
        // used.
        const auto sent = eth::decodeLegacyTransaction(
            eth::fromHex(fake.lastParams("eth_sendRawTransaction").at(0).toString()));
        EXPECT_EQ(sent.chainId, c.chainId);
        EXPECT_EQ(sent.tx.gasPrice, c.gasPrice);
        EXPECT_EQ(sent.tx.nonce, c.nonce);
        EXPECT_EQ(sent.tx.gasLimit, 21000);
        EXPECT_EQ(sent.tx.to, tokenAddress);
        EXPECT_EQ(sent.tx.value, 0);
        EXPECT_EQ(sent.tx.data, approveCall);
        EXPECT_EQ(sent.sender, key.address());
        // The estimate has to describe the transaction that is then sent, with the same target,
        // data and price. A price of 7000000000 travels as the hex quantity 0x1a13b8600.
        const QJsonObject estimate = fake.lastParams("eth_estimateGas").at(0).toObject();
        EXPECT_EQ(estimate.value("to").toString(), tokenAddress.toHex());
        EXPECT_EQ(estimate.value("data").toString(), eth::toHex(approveCall));
        EXPECT_EQ(estimate.value("gasPrice").toString(), eth::toQuantity(c.gasPrice));
    }
}

TEST(ContractChain, WriteKeepsTheCallersGasPrice)
{
    const Ganache &chain = Ganache::shared();
    const QString tokenAddress = deployTestContract(chain, "TestToken", {"Tok", "TOK", kOneToken});
    const Erc20 token(eth::Address::parse(tokenAddress), clientOf(chain), 9898);
    const auto key = eth::PrivateKey::fromHex(chain.privateKey(1));
    const auto spender = eth::Address::parse(freshAddress());

    eth::TxRequest tx;
    // Three times the node's price cannot be confused with the default. Nonce and gas limit stay
    // unset and are filled in by the write.
    tx.gasPrice = chain.gasPrice() * 3;
    const QString kept = runTask(token.approve(spender, 1, key, tx));
    EXPECT_EQ(eth::fromQuantity(chain.transaction(kept).value("gasPrice").toString()), *tx.gasPrice);
    // The second write passes no transaction parts and must return to the node's own price, which
    // shows that the price of the first call is not remembered.
    const QString current = runTask(token.approve(spender, 2, key));
    EXPECT_EQ(eth::fromQuantity(chain.transaction(current).value("gasPrice").toString()), chain.gasPrice());
    EXPECT_EQ(chain.receipt(current).value("status").toString(), "0x1");
}

TEST(ContractFake, BuiltInAbisDeclareWhatTheBindingsCall)
{
    const auto erc20 = Erc20::abi();
    QStringList names;
    // Each entry joins signature and mutability, such as "decimals():view". The list comparison
    // also depends on order, so adding, dropping or moving a function in the ABI fails here.
    for (const ethabi::Function &f : erc20->functions())
        names << f.signature() + ":" + f.stateMutability;
    EXPECT_EQ(names, (QStringList{"name():view", "approve(address,uint256):nonpayable", "totalSupply():view",
                                  "transferFrom(address,address,uint256):nonpayable", "decimals():view",
                                  "balanceOf(address):view", "symbol():view", "transfer(address,uint256):nonpayable",
                                  "allowance(address,address):view", "deposit():payable", "withdraw(uint256):nonpayable"}));
    EXPECT_TRUE(erc20->hasFallback());
    EXPECT_TRUE(erc20->hasEvent("Transfer(address,address,uint256)"));
    EXPECT_TRUE(erc20->hasEvent("Approval(address,address,uint256)"));

    const auto router = Swap::abi();
    // The router's ABI is checked for the presence of these functions and may hold others. The
    // full signature pins the parameter types, which a lookup by bare name would not.
    for (const QString sig : {"getAmountsOut(uint256,address[])", "getAmountsIn(uint256,address[])",
                              "swapExactTokensForTokens(uint256,uint256,address[],address,uint256)",
                              "swapExactETHForTokens(uint256,address[],address,uint256)",
                              "swapExactTokensForETH(uint256,uint256,address[],address,uint256)"})
        EXPECT_TRUE(router->hasFunction(sig)) << sig.toStdString();
    EXPECT_TRUE(router->function("getAmountsOut").isReadOnly());
    // The input amount of this swap travels as the transaction's value. That is why its signature
    // has one uint256 fewer at the front than swapExactTokensForTokens and why it must be payable.
    EXPECT_EQ(router->function("swapExactETHForTokens").stateMutability, "payable");
}
