// The bridge binding and service against TestBridge and its ERC-20 handler
// on the local chain: the deposit data, the fee read, the handler's
// allowance and approval, the deposit's fee estimate and the deposit.
#include <gtest/gtest.h>

#include "ChainFixtures.h"
#include "core/bridge/BridgeService.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Units.h"
#include "core/utils/Web3Utils.h"
#include "support/LogCapture.h"
#include "support/Ports.h"
#include "support/TaskRunner.h"

using namespace contract_tests;
using testing_support::deployTestContract;
using testing_support::LogCapture;
using testing_support::runTask;

namespace {
// Account index for chain.address() and chain.privateKey(). It differs from account 0, which sends
// the setup transactions, so the holder owns only the tokens it is given.
constexpr int kHolder = 3;
// Beyond a double's exact integers: a fee that went through a double would be refused.
const BigInt kFee("12345678901234567");
// 62 zeros and "0a" make 64 hex digits, the 32 bytes of a full resource id.
const QString kResource = QStringLiteral("0x") + QString(62, u'0') + QStringLiteral("0a");
const QString kRecipient = QStringLiteral("0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed");

// Addresses of the deployed contracts. closed is a token that refuses approvals, and it also
// serves as an address with code that is no bridge.
struct Bridge
{
    QString bridge, handler, token, closed;
};

// Deploys on the first call and hands the same contracts to each later one in this process.
// Balances and allowances therefore carry over from test to test, so tests compare differences or
// set up what they need.
const Bridge &bridge()
{
    static const Bridge b = [] {
        const Ganache &chain = Ganache::shared();
        Bridge out;
        out.token = deployTestContract(chain, "TestToken", {"Bridged", "BRG", BigInt(kOneToken * 1000)});
        out.bridge = deployTestContract(chain, "TestBridge", {BigInt(1), kFee});
        // The handler is constructed with the bridge's address, so the bridge has to be deployed
        // first.
        out.handler = deployTestContract(chain, "TestErc20Handler", {out.bridge});
        out.closed = deployTestContract(chain, "ClosedToken");
        const eth::Contract b = contractOf(chain, "TestBridge", out.bridge);
        // Ties the resource id to the handler and the token. A deposit names only the resource id,
        // so without this step the bridge could not tell which handler and token are meant.
        chain.receipt(chain.sendTransaction(
            0, out.bridge, 0, b.encode("adminSetResource", {out.handler, eth::fromHex(kResource), out.token}), 200000));
        const eth::Contract t = contractOf(chain, "TestToken", out.token);
        // Hands the holder 100 tokens; the one successful deposit below takes 2.25 of them.
        chain.receipt(chain.sendTransaction(
            0, out.token, 0, t.encode("transfer", {chain.address(kHolder), BigInt(kOneToken * 100)}), 200000));
        return out;
    }();
    return b;
}

BridgeService service(const Ganache &chain)
{
    return BridgeService(clientOf(chain), chain.chainId(), bridge().bridge);
}

// A mined transaction has a hash even when it reverted, so the receipt's status has to be read as
// well.
bool succeeded(const Ganache &chain, const QString &hash)
{
    return chain.receipt(hash).value("status").toString() == "0x1";
}

// One 32-byte big-endian word, the form in which numbers stand in the deposit data.
QByteArray word(const BigInt &value)
{
    return eth::toBigEndianPadded(value, 32);
}
} // namespace

TEST(BridgeData, KnownAnswers)
{
    const QByteArray address = eth::fromHex(kRecipient);
    struct Case
    {
        const char *amount;
        QString recipient;
    };
    // The second case uppercases only the digits after 0x and must give the same bytes; the third
    // is the smallest amount, one wei.
    for (const Case &c : {Case{"1.5", kRecipient}, Case{"1.5", QStringLiteral("0x") + kRecipient.mid(2).toUpper()},
                          Case{"0.000000000000000001", kRecipient}}) {
        SCOPED_TRACE(c.recipient.toStdString() + " " + c.amount);
        const BigInt amount = eth::parseEther(QString::fromLatin1(c.amount));
        const QByteArray data = BridgeService::createData(amount, c.recipient);
        // 32 bytes of amount, 32 bytes of recipient length and 20 bytes of address make 84. The
        // address closes the data without padding.
        ASSERT_EQ(data.size(), 84);
        EXPECT_EQ(data.left(32), word(amount));
        EXPECT_EQ(data.mid(32, 32), word(BigInt(20)));
        EXPECT_EQ(data.mid(64), address);
    }
    // A literal answer, independent of word(): 1.5 ether is 1500000000000000000 wei, which is
    // 14d1120d7b160000 in hex.
    EXPECT_EQ(BridgeService::createData(eth::parseEther("1.5"), kRecipient).left(32).toHex(),
              QByteArray("00000000000000000000000000000000000000000000000014d1120d7b160000"));
    // Too few digits, no 0x prefix, digits that are not hex, and no digits at all.
    for (const char *bad : {"0x123", "5aaeb6053f3e94c9b9a09f33669435e7ef1beaed", "0xzz", "0x"})
        EXPECT_THROW((void)BridgeService::createData(BigInt(1), QString::fromLatin1(bad)), eth::FormatError) << bad;
    // 2^256 is the first amount that no longer fits 32 bytes; it must be refused, not cut down to
    // zero.
    EXPECT_THROW((void)BridgeService::createData(BigInt(1) << 256, kRecipient), eth::FormatError);
}

TEST(BridgeData, SelectorsOfTheTwoCalls)
{
    const auto abi = Brevane_bridge::abi();
    const QByteArray call = abi->function("deposit").encodeCall(
        {BigInt(2), eth::fromHex(kResource), BridgeService::createData(BigInt(1), kRecipient)});
    // The first four bytes select the function and derive from its name and parameter types, so
    // any slip in the binding's ABI changes them.
    EXPECT_EQ(call.left(4).toHex(), QByteArray("05e2ca17"));
    // The fee call takes no arguments, so its whole encoding is the selector.
    EXPECT_EQ(abi->function("_fee").encodeCall({}).toHex(), QByteArray("c5b37c22"));
}

TEST(BridgeServiceChain, TheFeeIsExactWeiAndZeroWhenItCannotBeRead)
{
    const Ganache &chain = Ganache::shared();
    // A double holds every integer only up to 2^53, 9007199254740992. Just above that it steps by
    // 2, so the odd kFee would come back changed.
    EXPECT_EQ(runTask(service(chain).getBridgeFee()), kFee);

    LogCapture log;
    // Two ways to fail: a contract that does not answer the fee call, and a node that cannot be
    // reached. Both give zero, and each must leave one log line, hence the count of 2.
    const BridgeService noBridge(clientOf(chain), chain.chainId(), bridge().closed);
    EXPECT_EQ(runTask(noBridge.getBridgeFee()), BigInt(0));
    const BridgeService noNode(eth::JsonRpcClient(QUrl(testing_support::closedOrigin())), chain.chainId(), bridge().bridge);
    EXPECT_EQ(runTask(noNode.getBridgeFee()), BigInt(0));
    EXPECT_EQ(log.lines().filter("Error Get Bridge Fee == ").size(), 2);
    // A malformed address is refused on construction, before any call is made.
    EXPECT_THROW(BridgeService(clientOf(chain), chain.chainId(), "0x1234"), eth::FormatError);
}

TEST(BridgeServiceChain, TheApprovalAllowsEverythingAtTenGweiAboveTheNodesPrice)
{
    const Ganache &chain = Ganache::shared();
    const BridgeService s = service(chain);
    const QString holder = chain.address(kHolder);
    // The allowance lives on the shared chain, and later tests approve the same handler. Zero
    // holds here only while this test runs before them.
    const auto before = runTask(s.getApprovedAmountOfToken(holder, bridge().handler, bridge().token));
    ASSERT_TRUE(std::holds_alternative<BigInt>(before));
    EXPECT_EQ(std::get<BigInt>(before), BigInt(0));

    // Read before the approval is sent, as the base for the check below: 10 gwei is 10000000000
    // wei on top of it.
    const BigInt price = chain.gasPrice();
    const QString hash = runTask(s.approveToken(chain.privateKey(kHolder), bridge().handler, bridge().token));
    ASSERT_TRUE(succeeded(chain, hash)) << hash.toStdString();
    EXPECT_EQ(eth::fromQuantity(chain.transaction(hash).value("gasPrice").toString()), price + BigInt(10000000000LL));
    const auto after = runTask(s.getApprovedAmountOfToken(holder, bridge().handler, bridge().token));
    ASSERT_TRUE(std::holds_alternative<BigInt>(after));
    EXPECT_EQ(std::get<BigInt>(after), kMaxUint256);

    // A refused approval and an unreachable node answer texts.
    const QString refused = runTask(s.approveToken(chain.privateKey(kHolder), bridge().handler, bridge().closed));
    // approveToken() returns one string for both outcomes, so callers tell a sent transaction from
    // an error text by its form.
    EXPECT_FALSE(isTransactionHash(refused));
    EXPECT_TRUE(refused.contains("approvals are closed")) << refused.toStdString();
    const BridgeService noNode(eth::JsonRpcClient(QUrl(testing_support::closedOrigin())), chain.chainId(), bridge().bridge);
    const auto unread = runTask(noNode.getApprovedAmountOfToken(holder, bridge().handler, bridge().token));
    EXPECT_TRUE(std::holds_alternative<QString>(unread));
}

TEST(BridgeServiceChain, TheDepositPaysExactlyTheFeeAndTheHandlerTakesTheAmount)
{
    const Ganache &chain = Ganache::shared();
    const BridgeService s = service(chain);
    const QString holder = chain.address(kHolder);
    // The handler draws the tokens through this allowance. Approving here keeps the test
    // independent of the approval test.
    ASSERT_TRUE(succeeded(chain, runTask(s.approveToken(chain.privateKey(kHolder), bridge().handler, bridge().token))));
    const BigInt tokensBefore = tokenUnits(chain, bridge().token, holder);
    const BigInt handlerBefore = tokenUnits(chain, bridge().token, bridge().handler);

    // The recipient has a leading space that the service must drop; the estimate and the deposit
    // get the same arguments.
    const BigInt fee = runTask(s.getDepositGas("2.25", kFee, "2", " " + kRecipient, kResource, holder));
    EXPECT_GT(fee, BigInt(0));
    EXPECT_EQ(fee % chain.gasPrice(), BigInt(0)) << "gas times the node's price";

    const QString hash = runTask(s.deposit("2.25", chain.privateKey(kHolder), "2", kFee, " " + kRecipient, kResource));
    ASSERT_TRUE(succeeded(chain, hash)) << hash.toStdString();
    // The fee travels as the transaction's own value, apart from the tokens: 2.25 tokens, or
    // 2250000000000000000 units, leave the holder and arrive at the handler whole.
    EXPECT_EQ(eth::fromQuantity(chain.transaction(hash).value("value").toString()), kFee);
    EXPECT_EQ(tokensBefore - tokenUnits(chain, bridge().token, holder), eth::parseEther("2.25"));
    EXPECT_EQ(tokenUnits(chain, bridge().token, bridge().handler) - handlerBefore, eth::parseEther("2.25"));
    const eth::Contract handler = contractOf(chain, "TestErc20Handler", bridge().handler);
    // Read back from the contract, this shows that it finds the address where createData() puts
    // it, and that the space is gone.
    EXPECT_EQ(runTask(handler.readOne("lastRecipient", {})).toBytes(), eth::fromHex(kRecipient));
}

TEST(BridgeServiceChain, AFeeOffByOneWeiOrABadArgumentFails)
{
    const Ganache &chain = Ganache::shared();
    const BridgeService s = service(chain);
    const QString holder = chain.address(kHolder);
    const QString key = chain.privateKey(kHolder);
    // With the allowance in place, each failure below comes from the one argument that is wrong.
    ASSERT_TRUE(succeeded(chain, runTask(s.approveToken(key, bridge().handler, bridge().token))));

    // The estimate throws; the write answers the text.
    EXPECT_ANY_THROW(runTask(s.getDepositGas("1", kFee - 1, "2", kRecipient, kResource, holder)));
    const QString wrongFee = runTask(s.deposit("1", key, "2", kFee - 1, kRecipient, kResource));
    EXPECT_TRUE(wrongFee.contains("Incorrect fee supplied")) << wrongFee.toStdString();
    struct Case
    {
        const char *what, *amount, *destination;
        QString recipient, resource;
    };
    // Each case spoils one argument: a recipient too short, a destination one past what eight bits
    // hold, a resource id of one byte instead of 32, and an amount that is no number.
    for (const Case &c :
         {Case{"recipient", "1", "2", "0x123", kResource}, Case{"destination", "1", "256", kRecipient, kResource},
          Case{"short resource", "1", "2", kRecipient, "0x0a"}, Case{"amount", "one", "2", kRecipient, kResource}}) {
        SCOPED_TRACE(c.what);
        EXPECT_ANY_THROW(runTask(s.getDepositGas(c.amount, kFee, c.destination, c.recipient, c.resource, holder)));
        const QString answer = runTask(s.deposit(c.amount, key, c.destination, kFee, c.recipient, c.resource));
        EXPECT_FALSE(answer.isEmpty());
        // The answer must be a text, and one that cannot be mistaken for the hash of a sent
        // deposit.
        EXPECT_FALSE(isTransactionHash(answer)) << answer.toStdString();
    }
}
