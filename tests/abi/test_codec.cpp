// Round trips of every type family, the exact words of the edge values, and
// the refusals of values that do not fit and of malformed data.
#include "AbiTestHelpers.h"

#include "core/abi/AbiCodec.h"

using namespace ethabi;
using namespace abi_test;

namespace {

// Writes a list of types as one tuple text and returns its members, the form encode and decode
// take: "(uint256,bool)" gives two types. The outer brackets are therefore not part of what is
// encoded, and a tuple as a value needs a second pair.
std::vector<Type> typesOf(const char *tupleText)
{
    return Type::parse(QString::fromLatin1(tupleText)).members();
}

// 2^256 itself needs 257 bits, so the shift relies on BigInt being wider than the ABI's largest
// integer.
const BigInt kMaxU256 = (BigInt(1) << 256) - 1;
const BigInt kMinI256 = -(BigInt(1) << 255);
// Digits only, so the text has no letter case: it carries no checksum to get wrong and compares
// equal after decoding, which gives lower-case text.
const char *kHolder = "0x1111111111111111111111111111111111111111";

} // namespace

// Checks that short names are widened, that spaces are dropped and that nested suffixes survive in
// the canonical text, then the layout facts the codec depends on, and last the texts that must not
// parse.
TEST(AbiTypes, ParseAndCanonicalForms)
{
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"uint", "uint256"},
        {"int", "int256"},
        {"bytes3[2]", "bytes3[2]"},
        {" ( uint256 , address[] ) [] ", "(uint256,address[])[]"},
        {"(uint256,(bool,string)[2])[][3]", "(uint256,(bool,string)[2])[][3]"},
        {"()", "()"},
    };
    for (const auto &[text, canonical] : cases)
        EXPECT_EQ(Type::parse(QString::fromLatin1(text)).canonical(), QString::fromLatin1(canonical)) << text;

    // T[2][] is a dynamic list of pairs.
    const Type pairs = Type::parse(QStringLiteral("uint8[2][]"));
    // The last suffix is the outermost one, the reverse of how C++ declares arrays: [] gives the
    // kind here and [2] belongs to the element.
    EXPECT_EQ(pairs.kind(), Type::Kind::Array);
    EXPECT_EQ(pairs.element().kind(), Type::Kind::FixedArray);
    EXPECT_EQ(pairs.element().size(), 2);

    // A fixed array of static items is static itself and lies in the head in full: 32 bytes for
    // the uint256 and 3 * 32 for the array make 128. One string member is enough to make a tuple,
    // and the fixed array around it, dynamic.
    EXPECT_FALSE(Type::parse(QStringLiteral("(uint256,bytes32[3])")).isDynamic());
    EXPECT_EQ(Type::parse(QStringLiteral("(uint256,bytes32[3])")).headSize(), 128);
    EXPECT_TRUE(Type::parse(QStringLiteral("(uint256,string)[2]")).isDynamic());

    // Among these are widths that are not whole bytes, are zero or exceed the largest, numbers
    // with a leading zero, unclosed brackets and unknown names. The huge size is tried on an empty
    // tuple too, whose items take no bytes, so a limit on the total byte size alone would let it
    // through.
    for (const char *bad :
         {"uint7", "uint264", "uint0", "bytes0", "bytes33", "fixed128x18", "function", "uint256[0]", "uint256[",
          "uint256[1000000000]", "()[1000000000]", "uint256[01]", "(uint256", "address payable", "", "uint08"})
        EXPECT_THROW(Type::parse(QString::fromLatin1(bad)), AbiError) << bad;
}

// Encodes and decodes each case and expects the same values back. That alone would miss an error
// made alike in both directions, which is why the exact words are checked in a test of their own.
TEST(AbiCodec, RoundTripsEveryTypeFamily)
{
    struct Case
    {
        const char *types;
        Value::List values;
    };
    // Lengths are picked around the word size: empty, 1, 32 and 33 bytes, the last needing a
    // second, padded word. The one-byte zero is given with its length, as a C string would end at
    // it, and the text with non-ASCII letters has more UTF-8 bytes than characters.
    const std::vector<Case> cases = {
        {"(uint256,uint8,uint256)", {0, 255, kMaxU256}},
        {"(int8,int8,int256,int256,int64)", {-128, 127, kMinI256, -1, BigInt("-9223372036854775808")}},
        {"(address,bool,bool)", {QString::fromLatin1(kHolder), true, false}},
        {"(bytes1,bytes32)", {QByteArray("\x00", 1), QByteArray(32, '\xab')}},
        {"(bytes,bytes,string,string)", {QByteArray(), QByteArray(33, '\x01'), QString(), QStringLiteral("grüße ✓")}},
        {"(uint256[],string[],address[2])",
         {Value::List{}, Value::List{"a", "", "ccc"},
          Value::List{QString::fromLatin1(kHolder), "0x2222222222222222222222222222222222222222"}}},
        // A tuple with a dynamic member, and the shape of the probe contract's bundle.
        {"((uint256,address,string))", {Value(Value::List{7, QString::fromLatin1(kHolder), "seven"})}},
        {"(((uint256,address,string),uint32[],bytes3[2]),uint256)",
         {Value::List{Value::List{1, QString::fromLatin1(kHolder), "one"}, Value::List{4294967295u, 0},
                      Value::List{QByteArray("abc"), QByteArray("xyz")}},
          9}},
        {"((uint256,string)[],(bool,uint8)[2][])",
         {Value::List{Value::List{1, "x"}, Value::List{2, "yy"}},
          Value::List{Value(Value::List{Value::List{true, 1}, Value::List{false, 2}})}}},
        {"(uint256[][],string[2])", {Value::List{Value::List{}, Value::List{5, 6}}, Value::List{"left", "right"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.types);
        const std::vector<Type> types = typesOf(c.types);
        const QByteArray encoded = encode(types, c.values);
        // Every part of an encoding fills whole 32-byte words, so a remainder would mean missing
        // padding.
        EXPECT_EQ(encoded.size() % 32, 0);
        EXPECT_EQ(decode(types, encoded), c.values);
    }
}

// Compares against words written out by hand, independently of the decoder. Negative numbers are
// sign-extended over the whole word, so -128 as int8 ends in 80 after 31 bytes of ff. Integers and
// addresses stand at the right end of the word, while bytes2 stands at the left with zeros after
// it.
TEST(AbiCodec, EdgeValuesHaveTheirExactWords)
{
    const std::vector<std::tuple<const char *, Value, const char *>> cases = {
        {"int8", -1, "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"},
        {"int8", -128, "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff80"},
        {"int256", kMinI256, "8000000000000000000000000000000000000000000000000000000000000000"},
        {"uint256", kMaxU256, "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"},
        {"uint256", ~U256(0), "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"},
        // Upper-case hex is accepted; the address decodes lower-case.
        {"address", "0xABCDEFABCDEFABCDEFABCDEFABCDEFABCDEFABCD",
         "000000000000000000000000abcdefabcdefabcdefabcdefabcdefabcdefabcd"},
        {"bytes2", QByteArray("\x12\x34", 2), "1234000000000000000000000000000000000000000000000000000000000000"},
    };
    for (const auto &[type, value, word] : cases) {
        SCOPED_TRACE(type);
        const std::vector<Type> types = {Type::parse(QString::fromLatin1(type))};
        EXPECT_EQ(hex(encode(types, {value})), QString::fromLatin1(word));
    }
    // Decoded separately, because the loop above only encodes: the upper-case input has to come
    // back in lower case.
    const Value address = decode({Type::parse(QStringLiteral("address"))},
                                 bytes("000000000000000000000000abcdefabcdefabcdefabcdefabcdefabcdefabcd"))
                              .front();
    EXPECT_EQ(address.toString(), QStringLiteral("0xabcdefabcdefabcdefabcdefabcdefabcdefabcd"));
}

// Each value is either just past a limit of its type or of another kind altogether. Integers are
// tried one step outside, such as 256 for uint8 and 128 or -129 for int8, and lists with one item
// too few or too many.
TEST(AbiCodec, RefusesValuesThatDoNotFitTheirType)
{
    // The address refusals cover a short text, a missing 0x, a digit that is not hex and mixed
    // case with a wrong checksum. The kind refusals show that nothing is converted: 1 is no bool,
    // and "12" is no integer.
    const std::vector<std::tuple<const char *, Value, const char *>> cases = {
        {"uint256", BigInt(1) << 256, "does not fit in 256 bits"},
        {"uint256", -1, "negative value -1"},
        {"uint8", 256, "does not fit in 8 bits"},
        {"int8", 128, "out of range"},
        {"int8", -129, "out of range"},
        {"int256", BigInt(1) << 255, "out of range"},
        {"bytes32", QByteArray(33, 'a'), "needs exactly 32 bytes, has 33"},
        {"bytes3", QByteArray("ab"), "needs exactly 3 bytes, has 2"},
        {"address", "0x1234", "malformed address"},
        {"address", "1111111111111111111111111111111111111111", "malformed address"},
        {"address", "0x111111111111111111111111111111111111111g", "malformed address"},
        {"address", "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAeD", "malformed address"}, // checksum broken
        {"address", QByteArray(20, '\x11'), "expected an address text"},
        {"uint256[2]", Value::List{1}, "needs 2 items, has 1"},
        {"uint256[2]", Value::List{1, 2, 3}, "needs 2 items, has 3"},
        {"(uint256,bool)", Value::List{1}, "needs 2 items, has 1"},
        {"bool", 1, "expected a bool"},
        {"uint256", "12", "expected an integer"},
        {"string", QByteArray("x"), "expected text"},
        {"bytes", "x", "expected bytes"},
        {"uint256[]", 5, "expected a list"},
    };
    for (const auto &[type, value, expected] : cases) {
        SCOPED_TRACE(type);
        // The names are captured with initialisers because a plain capture of a structured binding
        // is not allowed before C++20.
        const QString message = errorOf(
            [&type = type, &value = value] { encode({Type::parse(QString::fromLatin1(type))}, {value}); });
        EXPECT_TRUE(message.contains(QString::fromLatin1(expected))) << message.toStdString();
        // The message has to open with the value's position, counted from 1, and its canonical
        // type, so that a caller can tell which argument was refused.
        EXPECT_TRUE(
            message.startsWith(QStringLiteral("value 1 (%1)").arg(Type::parse(QString::fromLatin1(type)).canonical())))
            << message.toStdString();
    }

    // The message points at the nested item.
    const QString nested = errorOf([] {
        // 300 is the only value that does not fit: it is the uint8 of the second pair in the
        // second value.
        encode(typesOf("(uint256,(address,uint8)[])"), {1, Value::List{Value::List{QString::fromLatin1(kHolder), 1},
                                                                       Value::List{QString::fromLatin1(kHolder), 300}}});
    });
    // The top-level position counts from 1, but list items and tuple members count from 0: value
    // 2, its item [1], that item's member .1.
    EXPECT_TRUE(nested.startsWith(QStringLiteral("value 2[1].1 (uint8)"))) << nested.toStdString();
    // One value for two types is refused by the count.
    EXPECT_TRUE(
        errorOf([] { encode(typesOf("(uint256,bool)"), {1}); }).contains(QStringLiteral("expected 2 values, got 1")));
}

// Feeds the decoder data that breaks one rule at a time and expects an AbiError with a fitting
// text, never a value. Unused bytes of a word must be zero or a proper sign extension, and offsets
// and lengths must stay within the data.
TEST(AbiCodec, RefusesTruncatedAndMalformedData)
{
    const QByteArray word1 = bytes("0000000000000000000000000000000000000000000000000000000000000001");
    // 0x20 is 32, the offset of a tail that starts right after a head of one word; the cases with
    // a dynamic type put their length word there.
    const QByteArray word20 = bytes("0000000000000000000000000000000000000000000000000000000000000020");
    // Numbers behind some cases: 0x100 is 256, one more than uint8 holds; 0x80 without sign
    // extension is 128, not -128; length 0x21 asks for 33 bytes where 32 follow; 0x64 asks for 100
    // items where 64 bytes hold two. The last array length is 2^64, which would turn into 0 if it
    // were cut to 64 bits before the check.
    const std::vector<std::tuple<const char *, QByteArray, const char *>> cases = {
        {"(uint256)", QByteArray(31, '\0'), "data too short"},
        {"(uint256,uint256)", word1, "data too short"},
        {"(bool)", bytes("0000000000000000000000000000000000000000000000000000000000000002"), "neither 0 nor 1"},
        {"(address)", bytes("0000000000000000000000010000000000000000000000000000000000000001"), "non-zero high bytes"},
        {"(uint8)", bytes("0000000000000000000000000000000000000000000000000000000000000100"), "does not fit in 8 bits"},
        {"(int8)", bytes("0000000000000000000000000000000000000000000000000000000000000080"), "out of range"},
        {"(bytes3)", bytes("6162636400000000000000000000000000000000000000000000000000000000"),
         "non-zero bytes after the value"},
        // Offset past the end, and an offset so large it cannot be a position.
        {"(string)", bytes("0000000000000000000000000000000000000000000000000000000000000040"),
         "offset 64 exceeds the data"},
        {"(string)", bytes("ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffe0"), "exceeds the data"},
        // Length larger than the bytes that follow.
        {"(bytes)", word20 + bytes("0000000000000000000000000000000000000000000000000000000000000021") + QByteArray(32, 'a'),
         "data too short"},
        // A forged array length: refused before any item is read.
        {"(uint256[])",
         word20 + bytes("0000000000000000000000000000000000000000000000000000000000000064") + QByteArray(64, '\0'),
         "array length 100 exceeds the data"},
        {"(uint256[])", word20 + bytes("0000000000000000000000000000000000000000000000010000000000000000"),
         "exceeds the data"},
        {"(uint256[2])", word1 + QByteArray(16, '\0'), "data too short"},
        {"(string)", QByteArray(), "data too short"},
    };
    for (const auto &[types, data, expected] : cases) {
        SCOPED_TRACE(types);
        const QString message = errorOf([&types = types, &data = data] { decode(typesOf(types), data); });
        EXPECT_TRUE(message.contains(QString::fromLatin1(expected))) << message.toStdString();
    }
}

// An accessor returns only the kind the value was made with and throws for others, so a mix-up
// shows as an AbiError instead of an empty or converted result.
TEST(AbiCodec, ValueAccessorsRefuseTheWrongKind)
{
    const Value n = 5;
    EXPECT_EQ(n.toInteger(), 5);
    EXPECT_THROW(n.toString(), AbiError);
    EXPECT_THROW(Value("x").toBytes(), AbiError);
    EXPECT_THROW(Value(true).toList(), AbiError);
    // debugText feeds the failure messages, so kinds must stay distinguishable in it: text is
    // quoted, and bytes are hex after 0x.
    EXPECT_EQ(Value(Value::List{1, "a", QByteArray("\x01", 1), false}).debugText(),
              QStringLiteral("[1, \"a\", 0x01, false]"));
}
