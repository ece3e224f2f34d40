// The node contract's four reads through NodeService, against the project's
// node contract on the local chain.
#include <gtest/gtest.h>

#include "ChainFixtures.h"
#include "core/node/NodeService.h"
#include "support/LogCapture.h"
#include "support/TaskRunner.h"

using namespace contract_tests;
using testing_support::deployTestContract;
using testing_support::LogCapture;
using testing_support::runTask;

namespace {

// Every test deploys its own NodeKeys contract, so stock, owners and key types set by one test are
// not seen by the next.
class NodeServiceChain : public ::testing::Test
{
protected:
    // The constructor arguments are the normal stock and the trial stock, 25 and 0. The setting is
    // filled before the service is built.
    NodeServiceChain()
        : chain(Ganache::shared()), address(deployTestContract(chain, "NodeKeys", {BigInt(25), BigInt(0)})),
          setting("nodeContractAddress", address), service(clientOf(chain))
    {
    }

    // Changes the contract's state from account 0 and waits for the receipt. A failing ASSERT
    // leaves this helper alone and not the test that called it, so the test goes on to its own
    // checks.
    void call(const QString &function, const ethabi::Value::List &args)
    {
        const QByteArray data = contractOf(chain, "NodeKeys", address).encode(function, args);
        const QString hash = chain.sendTransaction(0, address, 0, data, 200000);
        ASSERT_EQ(chain.receipt(hash).value("status").toString(), "0x1");
    }

    const Ganache &chain;
    QString address;
    SettingFor setting;
    NodeService service;
};

} // namespace

TEST_F(NodeServiceChain, StocksAreReadAsNumbersZeroIncluded)
{
    EXPECT_EQ(runTask(service.getStock()), 25);
    EXPECT_EQ(runTask(service.getTrialStock()), 0);
    // Swaps which of the two is zero. Each read must follow its own slot, and an empty stock must
    // come back as the number 0 and not as a failure.
    call("setSlots", {BigInt(0), BigInt(7)});
    EXPECT_EQ(runTask(service.getStock()), 0);
    EXPECT_EQ(runTask(service.getTrialStock()), 7);
}

TEST_F(NodeServiceChain, ReferCodeIsSharedOnlyWhileNobodyOwnsIt)
{
    const QString code = QStringLiteral("ABC123-0001");
    EXPECT_TRUE(runTask(service.showReferShare(code)));
    call("setReferOwner", {code, chain.address(3)});
    EXPECT_FALSE(runTask(service.showReferShare(code)));
    // Ownership is kept per code, so a code that differs in its last digit stays free to share.
    EXPECT_TRUE(runTask(service.showReferShare(QStringLiteral("ABC123-0002"))));
}

TEST_F(NodeServiceChain, KeyTypeOfAnAddressInAnyCase)
{
    const QString wallet = freshAddress();
    call("setKeyType", {wallet, BigInt(2)});
    EXPECT_EQ(runTask(service.getNodeKeyType(wallet)), 2);
    const QString mixed = eth::Address::parse(wallet).toChecksumHex();
    EXPECT_EQ(runTask(service.getNodeKeyType(mixed)), 2);
    // toUpper also turns the prefix into "0X", so that part is restored and the hex digits alone
    // stay in capitals.
    EXPECT_EQ(runTask(service.getNodeKeyType(mixed.toUpper().replace("0X", "0x"))), 2);
    // An address without a key reads as type 0, which differs from the empty result given for a
    // failed read.
    EXPECT_EQ(runTask(service.getNodeKeyType(freshAddress())), 0);
}

TEST_F(NodeServiceChain, KeyTypeFailuresAnswerNothingAndAreLogged)
{
    LogCapture log;
    EXPECT_EQ(runTask(service.getNodeKeyType(QStringLiteral("0x1234"))), std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("Node Key Type Error = ")));

    // No contract at the address: the read's answer does not decode.
    SettingFor nowhere("nodeContractAddress", freshAddress());
    const NodeService empty(clientOf(chain));
    EXPECT_EQ(runTask(empty.getNodeKeyType(freshAddress())), std::nullopt);
    // The stock and referral reads let the failure through to the caller, while the key type read
    // catches it and returns nothing. Callers have to handle both styles.
    EXPECT_THROW((void)runTask(empty.getStock()), std::exception);
    EXPECT_THROW((void)runTask(empty.showReferShare(QStringLiteral("X"))), std::exception);
}

TEST_F(NodeServiceChain, AnInvalidContractSettingFailsEachRead)
{
    SettingFor placeholder("nodeContractAddress", QStringLiteral("not an address"));
    // Building the service with an unusable address does not throw; the failure appears with each
    // read.
    const NodeService none(clientOf(chain));
    EXPECT_THROW((void)runTask(none.getTrialStock()), std::exception);
    EXPECT_EQ(runTask(none.getNodeKeyType(freshAddress())), std::nullopt);
}
