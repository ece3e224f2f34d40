// Known answers: the worked examples of the Solidity ABI documentation (contract
// Foo and the dynamic-tuple example) and the standard ERC-20 identifiers.
#include "AbiTestHelpers.h"

#include "core/abi/AbiCodec.h"
#include "core/abi/ContractAbi.h"

using namespace ethabi;
using namespace abi_test;

namespace {

// Builds a Function from its signature alone, with no ABI JSON. The text before the first
// parenthesis is the name, and the rest is parsed as a tuple type whose members become unnamed
// inputs: "baz(uint32,bool)" gives the name baz with a uint32 and a bool.
Function functionOf(const char *signature)
{
    const QString text = QString::fromLatin1(signature);
    // The signature must contain a parenthesis. Without one indexOf answers -1, and left and mid
    // would no longer split the text into a name and a type.
    const int open = text.indexOf(u'(');
    Function f;
    f.name = text.left(open);
    // Kept in a variable so that it outlives the loop; a temporary inside the range expression
    // could be gone before its members are walked.
    const Type arguments = Type::parse(text.mid(open));
    for (const Type &t : arguments.members())
        f.inputs.push_back(Param{{}, t});
    f.stateMutability = QStringLiteral("nonpayable");
    return f;
}

// One row of the table. The selector and the arguments are kept apart, so that a wrong signature
// hash and a wrong argument encoding show up as different failures.
struct Example
{
    const char *signature;
    // Eight hex digits without 0x: the first four bytes of the Keccak-256 hash of the signature.
    const char *selector;
    // One value for each top-level argument, in order. An argument that is itself an array takes
    // one nested list, as in bar, where the two bytes3 values are a single argument.
    Value::List args;
    // Lower-case hex without 0x or selector, 64 digits to each 32-byte word.
    const char *encodedArgs;
};

} // namespace

TEST(AbiKnownAnswers, CallDataMatchesThePublishedEncodings)
{
    // A dynamic argument leaves an offset in the head, counted from the first byte after the
    // selector. In sam the head is three words, so the bytes start at 0x60; their length and one
    // padded word take 64 more, so the array starts at 0xa0. Inside a dynamic array the offsets
    // count from the word after its length: in g, two offset words put [1,2] at 0x40, and its
    // three words put [3] at 0xa0. Numbers are padded on the left, bytes and text on the right.
    const std::vector<Example> examples = {
        {"baz(uint32,bool)",
         "cdcd77c0",
         {69, true},
         "0000000000000000000000000000000000000000000000000000000000000045"
         "0000000000000000000000000000000000000000000000000000000000000001"},
        {"bar(bytes3[2])",
         "fce353f6",
         {Value(Value::List{QByteArray("abc"), QByteArray("def")})},
         "6162630000000000000000000000000000000000000000000000000000000000"
         "6465660000000000000000000000000000000000000000000000000000000000"},
        {"sam(bytes,bool,uint256[])",
         "a5643bf2",
         {QByteArray("dave"), true, Value::List{1, 2, 3}},
         "0000000000000000000000000000000000000000000000000000000000000060"
         "0000000000000000000000000000000000000000000000000000000000000001"
         "00000000000000000000000000000000000000000000000000000000000000a0"
         "0000000000000000000000000000000000000000000000000000000000000004"
         "6461766500000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000003"
         "0000000000000000000000000000000000000000000000000000000000000001"
         "0000000000000000000000000000000000000000000000000000000000000002"
         "0000000000000000000000000000000000000000000000000000000000000003"},
        {"f(uint256,uint32[],bytes10,bytes)",
         "8be65246",
         {0x123, Value::List{0x456, 0x789}, QByteArray("1234567890"), QByteArray("Hello, world!")},
         "0000000000000000000000000000000000000000000000000000000000000123"
         "0000000000000000000000000000000000000000000000000000000000000080"
         "3132333435363738393000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000e0"
         "0000000000000000000000000000000000000000000000000000000000000002"
         "0000000000000000000000000000000000000000000000000000000000000456"
         "0000000000000000000000000000000000000000000000000000000000000789"
         "000000000000000000000000000000000000000000000000000000000000000d"
         "48656c6c6f2c20776f726c642100000000000000000000000000000000000000"},
        {"g(uint256[][],string[])",
         "2289b18c",
         {Value::List{Value::List{1, 2}, Value::List{3}}, Value::List{"one", "two", "three"}},
         "0000000000000000000000000000000000000000000000000000000000000040"
         "0000000000000000000000000000000000000000000000000000000000000140"
         "0000000000000000000000000000000000000000000000000000000000000002"
         "0000000000000000000000000000000000000000000000000000000000000040"
         "00000000000000000000000000000000000000000000000000000000000000a0"
         "0000000000000000000000000000000000000000000000000000000000000002"
         "0000000000000000000000000000000000000000000000000000000000000001"
         "0000000000000000000000000000000000000000000000000000000000000002"
         "0000000000000000000000000000000000000000000000000000000000000001"
         "0000000000000000000000000000000000000000000000000000000000000003"
         "0000000000000000000000000000000000000000000000000000000000000003"
         "0000000000000000000000000000000000000000000000000000000000000060"
         "00000000000000000000000000000000000000000000000000000000000000a0"
         "00000000000000000000000000000000000000000000000000000000000000e0"
         "0000000000000000000000000000000000000000000000000000000000000003"
         "6f6e650000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000003"
         "74776f0000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000005"
         "7468726565000000000000000000000000000000000000000000000000000000"},
    };
    for (const Example &ex : examples) {
        SCOPED_TRACE(ex.signature);
        const Function f = functionOf(ex.signature);
        // Checked before the selector because the selector is hashed from this text. If both fail,
        // the signature is the place to look.
        EXPECT_EQ(f.signature(), QString::fromLatin1(ex.signature));
        EXPECT_EQ(hex(f.selector()), QString::fromLatin1(ex.selector));
        const QByteArray call = f.encodeCall(ex.args);
        // Selector and arguments are compared as one string, so stray bytes between or behind them
        // would be noticed too.
        EXPECT_EQ(hex(call), QString::fromLatin1(ex.selector) + QString::fromLatin1(ex.encodedArgs));
        // And back: the published bytes decode into the same values.
        EXPECT_EQ(f.decodeCall(call), ex.args);
    }
}

TEST(AbiKnownAnswers, StandardTokenIdentifiers)
{
    const ContractAbi erc20 = ContractAbi::fromFile(
        QStringLiteral(":/packages/web3_wallet_backend/assets/abis/erc20.abi.json"));
    // The functions are looked up by bare name, which works as long as the asset declares none of
    // these names twice; an overloaded name would be refused.
    const std::vector<std::pair<const char *, const char *>> selectors = {
        {"transfer", "a9059cbb"}, {"balanceOf", "70a08231"}, {"name", "06fdde03"},
        {"symbol", "95d89b41"},   {"decimals", "313ce567"},  {"totalSupply", "18160ddd"},
        {"approve", "095ea7b3"},  {"allowance", "dd62ed3e"}, {"transferFrom", "23b872dd"},
    };
    for (const auto &[name, selector] : selectors)
        EXPECT_EQ(hex(erc20.function(QString::fromLatin1(name)).selector()), QString::fromLatin1(selector)) << name;

    EXPECT_EQ(erc20.function(QStringLiteral("transfer")).signature(), QStringLiteral("transfer(address,uint256)"));
    // An event is identified by the full 32-byte hash of its signature, where a function uses just
    // the first four bytes. Here the signature is Transfer(address,address,uint256), without the
    // word indexed.
    EXPECT_EQ(hex(erc20.event(QStringLiteral("Transfer")).topic0()),
              QStringLiteral("ddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef"));
    EXPECT_EQ(hex(erc20.event(QStringLiteral("Approval")).topic0()),
              QStringLiteral("8c5be1e5ebec7d5bd14f71427d1e84f3dd0314c0f7b2291e5b200ac8c7c3b925"));
}

TEST(AbiKnownAnswers, TokenAssetDeclaresTheStandardShapes)
{
    const ContractAbi erc20 = ContractAbi::fromFile(
        QStringLiteral(":/packages/web3_wallet_backend/assets/abis/erc20.abi.json"));
    // Pairs a full signature with its output types. The selectors checked above do not cover the
    // outputs, so an asset that declared decimals() as text would still pass there.
    const std::vector<std::pair<const char *, const char *>> shapes = {
        {"balanceOf(address)", "(uint256)"},
        {"name()", "(string)"},
        {"symbol()", "(string)"},
        {"decimals()", "(uint8)"},
        {"transfer(address,uint256)", "(bool)"},
        {"totalSupply()", "(uint256)"},
        {"allowance(address,address)", "(uint256)"},
        {"approve(address,uint256)", "(bool)"},
        {"transferFrom(address,address,uint256)", "(bool)"},
    };
    for (const auto &[signature, outputs] : shapes) {
        SCOPED_TRACE(signature);
        // An assertion and not an expectation, as function() on the next line throws for a
        // signature it cannot find.
        ASSERT_TRUE(erc20.hasFunction(QString::fromLatin1(signature)));
        const Function &f = erc20.function(QString::fromLatin1(signature));
        // The tuple's parentheses stay even around a single output, hence "(uint256)" and not
        // "uint256" in the table.
        EXPECT_EQ(Type::tuple(typesOf(f.outputs)).canonical(), QString::fromLatin1(outputs));
    }
    // Whether a function is read-only decides if it can be asked for free or needs a transaction,
    // so one of each kind is checked.
    EXPECT_TRUE(erc20.function(QStringLiteral("balanceOf")).isReadOnly());
    EXPECT_FALSE(erc20.function(QStringLiteral("transfer")).isReadOnly());

    // A transfer call as a wallet sends it.
    const QByteArray call = erc20.function(QStringLiteral("transfer"))
                                .encodeCall({"0x9858EfFD232B4033E47d90003D41EC34EcaEda94", BigInt("1000000000000000000")});
    // The call is 4 + 32 + 32 = 68 bytes. The address was given in mixed case, which does not
    // alter its bytes, and it is padded on the left to a full word. The amount 10^18 is
    // 0x0de0b6b3a7640000.
    EXPECT_EQ(hex(call), QStringLiteral("a9059cbb"
                                        "0000000000000000000000009858effd232b4033e47d90003d41ec34ecaeda94"
                                        "0000000000000000000000000000000000000000000000000de0b6b3a7640000"));
}
