// Byte-level building blocks: hashing, hex, RLP, addresses, keys and the
// signed legacy transaction, checked against the published examples.
#include <gtest/gtest.h>

#include <QList>

#include "core/crypto/Digest.h"
#include "core/eth/Address.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/Rlp.h"
#include "core/eth/SignedTransaction.h"
#include "support/NestedLists.h"

using namespace eth;

namespace {
// Takes ints so that literals above 0x7f can be listed without a narrowing error; the cast to char
// keeps the bit pattern, so 0xab stays the byte ab even where char is signed.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Holds the 0x prefix and 64 digits. Tests below cut it with mid(2) for the bare digits and mid(3)
// for a key one digit short, so the prefix must stay.
const QString kEip155Key = QStringLiteral("0x4646464646464646464646464646464646464646464646464646464646464646");
} // namespace

TEST(Keccak, KnownDigests)
{
    // These are digests of the original Keccak padding. The standardised SHA3-256 pads differently
    // and gives other values for the same input.
    EXPECT_EQ(crypto::keccak256("").toHex(), "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
    EXPECT_EQ(crypto::keccak256("abc").toHex(), "4e03657aea45a94fc7d47ba826c8d667c0d1e6e33a64a036ec44f58fa12d6c45");
}

TEST(Hex, BytesAndQuantities)
{
    EXPECT_EQ(toHex(bytes({0x00, 0xab, 0x10})), "0x00ab10");
    EXPECT_EQ(toHex(QByteArray()), "0x");
    // Reading ignores the case of the digits and takes the prefix as optional, but needs two
    // digits per byte, so the three digits of 0xabc are refused.
    EXPECT_EQ(fromHex(u"0x00AB10"), bytes({0x00, 0xab, 0x10}));
    EXPECT_EQ(fromHex(u"ab"), bytes({0xab}));
    EXPECT_THROW(fromHex(u"0xabc"), FormatError);
    EXPECT_THROW(fromHex(u"0xzz"), FormatError);

    // Unlike byte text, a quantity is written without leading zeros and may have an odd number of
    // digits: 1024 is 0x400, and zero keeps one digit.
    const QList<std::pair<BigInt, QString>> quantities = {
        {0, "0x0"}, {1, "0x1"}, {15, "0xf"}, {1024, "0x400"}, {BigInt("1000000000000000000"), "0xde0b6b3a7640000"}};
    for (const auto &[value, text] : quantities) {
        EXPECT_EQ(toQuantity(value), text);
        EXPECT_EQ(fromQuantity(text), value);
    }
    // Reading is laxer than writing: padded zeros are accepted although toQuantity does not
    // produce them.
    EXPECT_EQ(fromQuantity("0x0010"), 16);
    EXPECT_THROW(toQuantity(-1), FormatError);
    // The prefix is required here, unlike in fromHex, so 12 cannot be mistaken for a decimal
    // number.
    for (const char *bad : {"", "0x", "12", "0xg"})
        EXPECT_THROW(fromQuantity(QString::fromLatin1(bad)), FormatError) << bad;
}

TEST(Rlp, WikiExamplesEncodeAndDecode)
{
    using rlp::Item;
    const QByteArray lorem = "Lorem ipsum dolor sit amet, consectetur adipisicing elit";
    // A short string starts with 0x80 plus its length and a short list with 0xc0 plus its payload
    // size: cat and dog take 4 bytes each, hence 0xc8. From 56 bytes on, the head gives the size
    // of the length first, so lorem starts with 0xb8, then 0x38. The number 0 is the empty string
    // 0x80, while a single zero byte stands for itself.
    const QList<std::pair<Item, QByteArray>> cases = {
        {Item::bytes("dog"), bytes({0x83, 'd', 'o', 'g'})},
        {Item::list({Item::bytes("cat"), Item::bytes("dog")}), bytes({0xc8, 0x83, 'c', 'a', 't', 0x83, 'd', 'o', 'g'})},
        {Item::bytes(""), bytes({0x80})},
        {Item::list({}), bytes({0xc0})},
        {Item::uint(0), bytes({0x80})},
        {Item::bytes(QByteArray(1, '\0')), bytes({0x00})},
        {Item::uint(15), bytes({0x0f})},
        {Item::uint(1024), bytes({0x82, 0x04, 0x00})},
        // [ [], [[]], [ [], [[]] ] ]
        {Item::list(
             {Item::list({}), Item::list({Item::list({})}), Item::list({Item::list({}), Item::list({Item::list({})})})}),
         bytes({0xc7, 0xc0, 0xc1, 0xc0, 0xc3, 0xc0, 0xc1, 0xc0})},
        {Item::bytes(lorem), bytes({0xb8, 0x38}) + lorem},
    };
    for (const auto &[item, encoded] : cases) {
        EXPECT_EQ(rlp::encode(item).toHex(), encoded.toHex());
        // The encoding carries no type, so Item equality must go by content: 0x80 decodes to one
        // item that has to equal both bytes("") and uint(0).
        EXPECT_EQ(rlp::decode(encoded), item) << encoded.toHex().constData();
    }
    EXPECT_EQ(rlp::decode(bytes({0x82, 0x04, 0x00})).toUint(), 1024);
}

TEST(Rlp, RejectsBrokenInput)
{
    // Beyond missing or surplus bytes, decoding refuses a second spelling of a value: 5 must be
    // the byte 0x05 rather than 0x81 0x05, and a five-byte string must start with 0x85.
    const QList<QByteArray> broken = {
        QByteArray(),                       // nothing
        bytes({0x83, 'd', 'o'}),            // truncated string
        bytes({0x83, 'd', 'o', 'g', 0x00}), // trailing byte
        bytes({0x81, 0x05}),                // single byte not encoded as itself
        bytes({0xb8, 0x05, 1, 2, 3, 4, 5}), // long form for a short string
        bytes({0xc2, 0x83, 'd'}),           // list payload truncated
        bytes({0xb9, 0x00, 0x40}),          // length with a leading zero
    };
    for (const QByteArray &b : broken)
        EXPECT_THROW(rlp::decode(b), FormatError) << b.toHex().constData();
}

// Lists nested as deep as stored or forged bytes may hold them: read up to
// the fixed depth, refused past it with a clear error, never by running out
// of stack.
TEST(Rlp, NestingIsReadUpToAFixedDepth)
{
    // Follows only the first child of each list, which is enough for a single chain. An empty list
    // ends the walk after being counted, so [] gives 1, [[]] gives 2 and a plain string gives 0.
    const auto depthOf = [](const rlp::Item &item) {
        int depth = 0;
        for (const rlp::Item *at = &item; at && at->isList(); ++depth)
            at = at->items().isEmpty() ? nullptr : &at->items().first();
        return depth;
    };
    // The two values around kMaxDepth pin the exact limit; the far larger ones would expose a
    // decoder that recurses before it checks the depth.
    for (const int depth : {3, rlp::kMaxDepth, rlp::kMaxDepth + 1, 1000, 38000}) {
        SCOPED_TRACE(depth);
        const QByteArray encoded = testing_support::nestedLists(depth);
        ASSERT_LE(encoded.size(), kMaxSignedBytes) << "fits where signed bytes are stored";
        if (depth <= rlp::kMaxDepth) {
            const rlp::Item item = rlp::decode(encoded);
            EXPECT_EQ(depthOf(item), depth);
            EXPECT_EQ(rlp::encode(item), encoded);
            continue;
        }
        // Caught by hand because the message matters as well as the type. The level in the text
        // has to agree with kMaxDepth.
        try {
            (void)rlp::decode(encoded);
            ADD_FAILURE() << "read";
        } catch (const FormatError &e) {
            EXPECT_STREQ(e.what(), "RLP lists nested deeper than 16 levels");
        }
        // The same bytes given to signedTransactionOf yield an empty optional instead of an
        // exception.
        EXPECT_FALSE(signedTransactionOf(encoded).has_value());
    }
}

TEST(Address, Eip55Examples)
{
    const QStringList examples = {
        "0x52908400098527886E0F7030069857D2E4169EE7", "0x8617E340B3D01FA5F11F306F4090FD50E238070D",
        "0xde709f2102306220921060314715629080e2fb77", "0x27b1fdb04752bbc536007a920d24acb045561c26",
        "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed", "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359",
        "0xdbF03B407c01E7cD3CBea99509d93f8DDDC8C6FB", "0xD1220A0cf47c7B9Be7A2E6BA89F429762e7b9aDb",
    };
    for (const QString &text : examples) {
        const Address a = Address::parse(text);
        // True only for all-lower-case digits, so the examples in capitals are still compared with
        // their checksum form.
        const bool singleCase = text.mid(2) == text.mid(2).toLower();
        if (!singleCase)
            EXPECT_EQ(a.toChecksumHex(), text);
        EXPECT_EQ(a.toHex(), text.toLower());
        EXPECT_EQ(Address::parse(a.toChecksumHex()), a);
    }
}

TEST(Address, ParseKeepsTheValidationRulesWithoutTrimming)
{
    EXPECT_THROW((void)Address::parse(" 0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed"), FormatError);
    EXPECT_THROW((void)Address::parse("0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAeD"), FormatError); // bad checksum
    EXPECT_EQ(Address::parse("5aaeb6053f3e94c9b9a09f33669435e7ef1beaed").toHex(),
              "0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed");
    // tryParse reports a refusal through its result, where parse throws.
    EXPECT_FALSE(Address::tryParse("0X5aaeb6053f3e94c9b9a09f33669435e7ef1beaed"));
}

TEST(Address, PrefixedTextNeedsTheLowerCaseXAndJudgesCaseOnTheDigits)
{
    // Stricter than parse, which accepts bare digits. The case rule looks past the prefix, or the
    // lower-case x would make all-capital digits count as mixed and need a checksum. The doubled
    // prefix has the right total length of 42, so length alone cannot reject it.
    const std::pair<const char *, bool> cases[] = {
        {"0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed", true},
        {"0x5AAEB6053F3E94C9B9A09F33669435E7EF1BEAED", true},
        {"0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed", true},
        {"0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAeD", false}, // checksum broken
        {"5aaeb6053f3e94c9b9a09f33669435e7ef1beaed", false},
        {"0X5aaeb6053f3e94c9b9a09f33669435e7ef1beaed", false},
        {"0x0x5aaeb6053f3e94c9b9a09f33669435e7ef1bea", false},
        {"0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed ", false},
    };
    for (const auto &[text, valid] : cases)
        EXPECT_EQ(Address::isValidPrefixedText(QString::fromLatin1(text)), valid) << text;
}

TEST(PrivateKey, AcceptedTextFormsGiveOneAddress)
{
    const QString digits = kEip155Key.mid(2);
    const QString expected = "0x9d8a62f656a8d1615c1294fd71e9cfb3e4855a4f";
    // A key may carry one extra leading zero byte, 66 digits in all; the next test shows that any
    // other extra byte, such as 11, is refused.
    for (const QString &text : {digits, "0x" + digits, "00" + digits, "0x00" + digits, digits.toUpper()})
        EXPECT_EQ(PrivateKey::fromHex(text).address().toHex(), expected) << text.toStdString();
}

TEST(PrivateKey, RejectsBadKeysWithoutEchoingThem)
{
    const QString zero(64, u'0');
    // Valid keys run from 1 to n - 1, so zero and n are the nearest values outside the range.
    const QString aboveOrder = "fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141"; // = n
    const QStringList bad = {
        "", "0x1234", kEip155Key.mid(3), "11" + kEip155Key.mid(2), zero, aboveOrder, "0x" + QString(62, u'4') + "zz"};
    for (const QString &text : bad) {
        try {
            PrivateKey::fromHex(text);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const InvalidKeyError &e) {
            // One fixed text for every cause keeps the key's digits out of the message.
            EXPECT_STREQ(e.what(), "invalid private key");
        }
    }
}

TEST(LegacyTransaction, Eip155ExampleByteForByte)
{
    LegacyTransaction tx;
    tx.nonce = 9;
    tx.gasPrice = BigInt("20000000000");
    tx.gasLimit = 21000;
    tx.to = Address::parse("0x3535353535353535353535353535353535353535");
    tx.value = BigInt("1000000000000000000");

    EXPECT_EQ(tx.signingHash(1).toHex(), "daf5a779ae972f972197303d7b574746c7ef83eadac0f2791ad23db92e4c8e53");
    const QByteArray raw = tx.sign(PrivateKey::fromHex(kEip155Key), 1);
    // An exact match is possible only because signing is deterministic: the same key and
    // transaction must give the same r and s each time.
    EXPECT_EQ(raw.toHex(),
              "f86c098504a817c800825208943535353535353535353535353535353535353535880de0b6b3a76400008025a028ef61340bd939bc"
              "2195fe537567866003e1a15d3c71ff63e1590620aa636276a067cbe9d8997f761aecb703304b3800ccf555c9f3dc64214b297fb1"
              "966a3b6d83");

    const DecodedLegacyTransaction back = decodeLegacyTransaction(raw);
    // v is chainId * 2 + 35 plus a parity bit of 0 or 1, here 2 + 35 + 0 = 37. Decoding reverses
    // this to get the chain id.
    EXPECT_EQ(back.v, 37);
    EXPECT_EQ(back.chainId, 1);
    EXPECT_EQ(back.tx.nonce, 9);
    EXPECT_EQ(back.tx.value, tx.value);
    // The encoded fields hold no sender, so it has to be recovered from the signature and the
    // signing hash.
    EXPECT_EQ(back.sender, PrivateKey::fromHex(kEip155Key).address());
}

TEST(LegacyTransaction, LargeChainIdAndContractCreation)
{
    const PrivateKey key = PrivateKey::fromHex(kEip155Key);
    LegacyTransaction tx;
    tx.gasPrice = 1;
    tx.gasLimit = 100000;
    tx.data = bytes({0x60, 0x00});
    // tx.to is left unset, which marks a contract creation and must come back as an empty optional
    // rather than a zero address.
    const DecodedLegacyTransaction back = decodeLegacyTransaction(tx.sign(key, 9898));
    EXPECT_EQ(back.chainId, 9898);
    // The parity depends on the signature, so 19831 and 19832 are both right. Neither fits in one
    // byte, so v must not be narrowed.
    EXPECT_TRUE(back.v == 9898 * 2 + 35 || back.v == 9898 * 2 + 36);
    EXPECT_FALSE(back.tx.to.has_value());
    EXPECT_EQ(back.tx.data, tx.data);
    EXPECT_EQ(back.sender, key.address());
    // The s value is in the lower half of the curve order.
    EXPECT_LT(fromBigEndian(back.signature.s),
              BigInt("0x7fffffffffffffffffffffffffffffff5d576e7357a4501ddfe92f46681b20a0") + 1);

    // RLP integers have no sign, so a negative amount must stop signing with an error.
    tx.value = -1;
    EXPECT_THROW(tx.sign(key, 1), FormatError);
}
