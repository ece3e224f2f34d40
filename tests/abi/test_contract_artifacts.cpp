// The Solidity test contracts compile, and their ABIs have the shapes the
// wallet's tests rely on.
#include "AbiTestHelpers.h"
#include "support/Contracts.h"

#include "core/abi/ContractAbi.h"

using namespace ethabi;
using namespace testing_support;

namespace {

// Goes through both steps, loading the compiled artifact and parsing its ABI, so a test using it
// also fails if either step throws.
ContractAbi abiOf(const char *name)
{
    return ContractAbi::fromJson(contractArtifact(QString::fromLatin1(name)).abi);
}

} // namespace

TEST(ContractArtifacts, EveryContractIsCompiledWithCode)
{
    // Sorted by name, as contractNames() lists them.
    const QStringList expected = {
        QStringLiteral("ClosedToken"),    QStringLiteral("CodecProbe"),       QStringLiteral("MemberNft"),
        QStringLiteral("MembershipNft"),  QStringLiteral("NamelessToken"),    QStringLiteral("NativeStaking"),
        QStringLiteral("NftMarketplace"), QStringLiteral("NftRewardDao"),     QStringLiteral("NodeKeys"),
        QStringLiteral("Reverter"),       QStringLiteral("SixDecimalToken"),  QStringLiteral("StakeProgram"),
        QStringLiteral("TestBridge"),     QStringLiteral("TestErc20Handler"), QStringLiteral("TestToken"),
        QStringLiteral("WrappedCoin"),
    };
    // The whole list is compared, order included. A contract that is added, removed or renamed
    // therefore needs the same change in expected.
    EXPECT_EQ(contractNames(), expected);
    for (const QString &name : expected) {
        const ContractArtifact artifact = contractArtifact(name);
        // The size is a low floor, not a measure: it catches an artifact whose code is empty, as
        // the compiler leaves it for an interface.
        EXPECT_GT(artifact.bytecode.size(), 100) << name.toStdString();
        EXPECT_NO_THROW(ContractAbi::fromJson(artifact.abi)) << name.toStdString();
    }
    EXPECT_THROW(contractArtifact(QStringLiteral("ERC20Base")), std::runtime_error); // abstract
}

TEST(ContractArtifacts, TokensHaveTheErc20Shape)
{
    // The wallet's own ERC-20 asset is the yardstick here, so a contract and the ABI used to call
    // it cannot drift apart unnoticed.
    const ContractAbi erc20 = ContractAbi::fromFile(
        QStringLiteral(":/packages/web3_wallet_backend/assets/abis/erc20.abi.json"));
    for (const char *name : {"TestToken", "SixDecimalToken", "WrappedCoin"}) {
        SCOPED_TRACE(name);
        const ContractAbi token = abiOf(name);
        // The loop runs over the asset's functions, not the token's, so a token may offer more
        // than the standard ones, as WrappedCoin does with deposit.
        for (const Function &f : erc20.functions()) {
            ASSERT_TRUE(token.hasFunction(f.signature())) << f.signature().toStdString();
            // A signature, and so the selector, says nothing about return types. They need a
            // comparison of their own, or an answer could be decoded as the wrong type.
            const Function &own = token.function(f.signature());
            EXPECT_EQ(typesOf(own.outputs), typesOf(f.outputs)) << f.signature().toStdString();
        }
        // Equal topics mean that the event's name and parameter types agree; which parameters are
        // indexed is not part of the hash.
        EXPECT_EQ(token.event(QStringLiteral("Transfer")).topic0(), erc20.event(QStringLiteral("Transfer")).topic0());
    }
    const ContractAbi nameless = abiOf("NamelessToken");
    // This token lacks name() but keeps symbol() and balanceOf, which gives tests a token whose
    // name cannot be asked for.
    EXPECT_FALSE(nameless.hasFunction(QStringLiteral("name")));
    EXPECT_TRUE(nameless.hasFunction(QStringLiteral("symbol()")));
    EXPECT_TRUE(nameless.hasFunction(QStringLiteral("balanceOf(address)")));
}

TEST(ContractArtifacts, WrappedRevertingAndProbeContractsHaveTheirFunctions)
{
    const ContractAbi wrapped = abiOf("WrappedCoin");
    EXPECT_EQ(wrapped.function(QStringLiteral("deposit")).stateMutability, QStringLiteral("payable"));
    // The fixed selectors tie deposit() and withdraw(uint256) to those of the widely used
    // wrapped-ether contracts, so a changed parameter type would show here.
    EXPECT_EQ(abi_test::hex(wrapped.function(QStringLiteral("deposit")).selector()), QStringLiteral("d0e30db0"));
    EXPECT_EQ(abi_test::hex(wrapped.function(QStringLiteral("withdraw(uint256)")).selector()), QStringLiteral("2e1a7d4d"));
    EXPECT_TRUE(wrapped.hasReceive());

    const ContractAbi reverter = abiOf("Reverter");
    EXPECT_EQ(reverter.error(QStringLiteral("Refused")).signature(), QStringLiteral("Refused(uint256,string)"));
    EXPECT_TRUE(reverter.hasFunction(QStringLiteral("transfer(address,uint256)")));

    // The probe's tuples come with components and struct internal types.
    const ContractAbi probe = abiOf("CodecProbe");
    const Function &describe = probe.function(QStringLiteral("describe"));
    // Wrapping the outputs in a tuple gives one text to compare, covering their number, order and
    // types at once.
    EXPECT_EQ(Type::tuple(typesOf(describe.outputs)).canonical(), QStringLiteral("(uint256,address[],string)"));
    // The outer parentheses are the argument list, the next pair is the one struct passed, and the
    // innermost pair is a struct inside it.
    EXPECT_EQ(probe.function(QStringLiteral("echoBundle")).signature(),
              QStringLiteral("echoBundle(((uint256,address,string),uint32[],bytes3[2]))"));
    EXPECT_EQ(probe.event(QStringLiteral("Stored")).signature(), QStringLiteral("Stored(uint256,string,address,string)"));

    const Function &bundle = probe.function(QStringLiteral("echoBundle"));
    // The outer list is the argument list with a single entry. That entry holds the struct's three
    // members: the inner struct, two uint32 numbers and two bytes3 values.
    const Value::List args = {Value(Value::List{Value::List{1, "0x1111111111111111111111111111111111111111", "one"},
                                                Value::List{10, 20}, Value::List{QByteArray("abc"), QByteArray("def")}})};
    EXPECT_EQ(bundle.decodeCall(bundle.encodeCall(args)), args);
    // The echo answers in the same layout it was called with.
    EXPECT_EQ(bundle.decodeOutput(bundle.encodeCall(args).mid(4)), args);
}
