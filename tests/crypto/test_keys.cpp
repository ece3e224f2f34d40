/*
 * Checks the way from entropy to an account address against known vectors. Entropy becomes a
 * phrase, the phrase with a pass phrase a seed, the seed a master key, and a path leads from there
 * to child keys; WalletKeys goes from phrase to address in one call. Base58 is tested by itself,
 * and its checked decoding also opens an account's extended public key so that its fields can be
 * looked at.
 */
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/crypto/Base58.h"
#include "core/crypto/Bip32.h"
#include "core/crypto/Bip39.h"
#include "core/wallet/Phrases.h"
#include "core/wallet/WalletKeys.h"
#include "support/TaskRunner.h"

namespace {
// Gives count copies of word and then last, so the phrase has count + 1 words: 11 times "abandon"
// and "about" make 12, 23 times and "art" make 24.
QString repeated(const char *word, int count, const char *last)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << QString::fromLatin1(word);
    words << QString::fromLatin1(last);
    return words.join(QLatin1Char(' '));
}

const QString kAbandonAbout = repeated("abandon", 11, "about");
} // namespace

// Trezor's BIP-39 English vectors (pass phrase "TREZOR").
TEST(Bip39, TrezorVectors)
{
    struct Case
    {
        const char *entropy;
        QString phrase;
        const char *seed;
        const char *masterXprv;
    };
    const Case cases[] = {
        {"00000000000000000000000000000000", kAbandonAbout,
         "c55257c360c07c72029aebc1b53c05ed0362ada38ead3e3e9efa3708e53495531f09a6987599d18264c1e1c92f2cf141630c7a3c4ab7c81b"
         "2f001698e7463b04",
         "xprv9s21ZrQH143K3h3fDYiay8mocZ3afhfULfb5GX8kCBdno77K4HiA15Tg23wpbeF1pLfs1c5SPmYHrEpTuuRhxMwvKDwqdKiGJS9XFKzUsAF"},
        {"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
         QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow"),
         "2e8905819b8723fe2c1d161860e5ee1830318dbf49a83bd451cfb8440c28bd6fa457fe1296106559a3c80937a1c1069be3a3a5bd381ee626"
         "0e8d9739fce1f607",
         "xprv9s21ZrQH143K2gA81bYFHqU68xz1cX2APaSq5tt6MFSLeXnCKV1RVUJt9FWNTbrrryem4ZckN8k4Ls1H6nwdvDTvnV7zEXs2HgPezuVccsq"},
        {"80808080808080808080808080808080",
         QStringLiteral("letter advice cage absurd amount doctor acoustic avoid letter advice cage above"),
         "d71de856f81a8acc65e6fc851a38d4d7ec216fd0796d0a6827a3ad6ed5511a30fa280f12eb2e47ed2ac03b5c462a0358d18d69fe4f985ec8"
         "1778c1b370b652a8",
         "xprv9s21ZrQH143K2shfP28KM3nr5Ap1SXjz8gc2rAqqMEynmjt6o1qboCDpxckqXavCwdnYds6yBHZGKHv7ef2eTXy461PXUjBFQg6PrwY4Gzq"},
        {"ffffffffffffffffffffffffffffffff", repeated("zoo", 11, "wrong"),
         "ac27495480225222079d7be181583751e86f571027b0497b5b5d11218e0a8a13332572917f0f8e5a589620c6f15b11c61dee327651a14c34"
         "e18231052e48c069",
         "xprv9s21ZrQH143K2V4oox4M8Zmhi2Fjx5XK4Lf7GKRvPSgydU3mjZuKGCTg7UPiBUD7ydVPvSLtg9hjp7MQTYsW67rZHAXeccqYqrsx8LcXnyd"},
        {"0000000000000000000000000000000000000000000000000000000000000000", repeated("abandon", 23, "art"),
         "bda85446c68413707090a52022edd26a1c9462295029f2e60cd7c4f2bbd3097170af7a4d73245cafa9c3cca8d561a7c3de6f5d4a10be8ed2"
         "a5e608d68f92fcc8",
         "xprv9s21ZrQH143K32qBagUJAMU2LsHg3ka7jqMcV98Y7gVeVyNStwYS3U7yVVoDZ4btbRNf4h6ibWpY22iRmXq35qgLs79f312g2kj5539ebPM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entropy);
        // The last word depends on a checksum: 16 bytes are 128 bits plus 4 check bits, 132 in
        // all, which is 12 words of 11 bits; 32 bytes give 256 + 8 = 264 bits, or 24 words.
        EXPECT_EQ(Bip39::mnemonicFromEntropy(QByteArray::fromHex(c.entropy)), c.phrase);
        // The seed is made from the expected phrase, not from the one just computed, so an error
        // in the word coding does not also fail the two checks below.
        const QByteArray seed = Bip39::seed(c.phrase, QStringLiteral("TREZOR"));
        EXPECT_EQ(seed.toHex(), QByteArray(c.seed));
        EXPECT_EQ(Bip32::serializePrivate(Bip32::masterKey(seed)), QString::fromLatin1(c.masterXprv));
    }
}

TEST(Bip39, EntropySizesAndNewPhrases)
{
    // BIP-39 takes 16 to 32 bytes in steps of 4. 15 and 17 break the step, while 0 and 36 are
    // multiples of 4 and can be refused only by the limits.
    for (const int bytes : {0, 15, 17, 36})
        EXPECT_THROW(Bip39::mnemonicFromEntropy(QByteArray(bytes, '\x01')), std::invalid_argument) << bytes;

    const QString a = Bip39::generateMnemonic();
    const QString b = Bip39::generateMnemonic();
    EXPECT_NE(a, b);
    const QStringList words = a.split(QLatin1Char(' '));
    ASSERT_EQ(words.size(), 12);
    for (const QString &w : words)
        EXPECT_TRUE(phraseList().contains(w)) << w.toStdString();
}

// BIP-32 test vector 1.
TEST(Bip32, TestVectorOne)
{
    struct Case
    {
        const char *path;
        const char *xpub;
        const char *xprv;
    };
    // Each path after the first adds one step to the path above it, with hardened steps (marked ')
    // and plain ones mixed, so the first row that fails shows which step went wrong.
    const Case cases[] = {
        {"m",
         "xpub661MyMwAqRbcFtXgS5sYJABqqG9YLmC4Q1Rdap9gSE8NqtwybGhePY2gZ29ESFjqJoCu1Rupje8YtGqsefD265TMg7usUDFdp6W1EGMcet8",
         "xprv9s21ZrQH143K3QTDL4LXw2F7HEK3wJUD2nW2nRk4stbPy6cq3jPPqjiChkVvvNKmPGJxWUtg6LnF5kejMRNNU3TGtRBeJgk33yuGBxrMPHi"},
        {"m/0'",
         "xpub68Gmy5EdvgibQVfPdqkBBCHxA5htiqg55crXYuXoQRKfDBFA1WEjWgP6LHhwBZeNK1VTsfTFUHCdrfp1bgwQ9xv5ski8PX9rL2dZXvgGDnw",
         "xprv9uHRZZhk6KAJC1avXpDAp4MDc3sQKNxDiPvvkX8Br5ngLNv1TxvUxt4cV1rGL5hj6KCesnDYUhd7oWgT11eZG7XnxHrnYeSvkzY7d2bhkJ7"},
        {"m/0'/1",
         "xpub6ASuArnXKPbfEwhqN6e3mwBcDTgzisQN1wXN9BJcM47sSikHjJf3UFHKkNAWbWMiGj7Wf5uMash7SyYq527Hqck2AxYysAA7xmALppuCkwQ",
         "xprv9wTYmMFdV23N2TdNG573QoEsfRrWKQgWeibmLntzniatZvR9BmLnvSxqu53Kw1UmYPxLgboyZQaXwTCg8MSY3H2EU4pWcQDnRnrVA1xe8fs"},
        {"m/0'/1/2'",
         "xpub6D4BDPcP2GT577Vvch3R8wDkScZWzQzMMUm3PWbmWvVJrZwQY4VUNgqFJPMM3No2dFDFGTsxxpG5uJh7n7epu4trkrX7x7DogT5Uv6fcLW5",
         "xprv9z4pot5VBttmtdRTWfWQmoH1taj2axGVzFqSb8C9xaxKymcFzXBDptWmT7FwuEzG3ryjH4ktypQSAewRiNMjANTtpgP4mLTj34bhnZX7UiM"},
        {"m/0'/1/2'/2",
         "xpub6FHa3pjLCk84BayeJxFW2SP4XRrFd1JYnxeLeU8EqN3vDfZmbqBqaGJAyiLjTAwm6ZLRQUMv1ZACTj37sR62cfN7fe5JnJ7dh8zL4fiyLHV",
         "xprvA2JDeKCSNNZky6uBCviVfJSKyQ1mDYahRjijr5idH2WwLsEd4Hsb2Tyh8RfQMuPh7f7RtyzTtdrbdqqsunu5Mm3wDvUAKRHSC34sJ7in334"},
        {"m/0'/1/2'/2/1000000000",
         "xpub6H1LXWLaKsWFhvm6RVpEL9P4KfRZSW7abD2ttkWP3SSQvnyA8FSVqNTEcYFgJS2UaFcxupHiYkro49S8yGasTvXEYBVPamhGW6cFJodrTHy",
         "xprvA41z7zogVVwxVSgdKUHDy1SKmdb533PjDz7J6N6mV6uS3ze1ai8FHa8kmHScGpWmj4WggLyQjgPie1rFSruoUihUZREPSL39UNdE3BBDu76"},
    };
    const ExtendedKey master = Bip32::masterKey(QByteArray::fromHex("009e604a6e419cd6a010ed980eea3d8a"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const ExtendedKey key = Bip32::derivePath(master, QString::fromLatin1(c.path));
        EXPECT_EQ(Bip32::serializePublic(key), QString::fromLatin1(c.xpub));
        EXPECT_EQ(Bip32::serializePrivate(key), QString::fromLatin1(c.xprv));
    }
}

TEST(Bip32, PathParsing)
{
    const quint32 h = Bip32::kHardened;
    // A hardened step is the index with the top bit set: 44' is 0x8000002c, and 0' is the bare
    // bit, written here as h.
    EXPECT_EQ(Bip32::parsePath(QStringLiteral("m/44'/60'/0'/0/0")), (QList<quint32>{44 | h, 60 | h, h, 0, 0}));
    // Empty parts between slashes are skipped and a capital M is taken as the root, so this leaves
    // the single index 1.
    EXPECT_EQ(Bip32::parsePath(QStringLiteral("M//1/")), (QList<quint32>{1}));
    EXPECT_TRUE(Bip32::parsePath(QStringLiteral("m")).isEmpty());
    // Written out by hand because the message text is checked too; ADD_FAILURE covers the case
    // where nothing is thrown.
    try {
        Bip32::parsePath(QStringLiteral("44'/60'"));
        ADD_FAILURE() << "path without m accepted";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "Path needs to start with 'm' or 'M'");
    }
    // Signs and spaces are listed since common number parsers let some of them through. 2147483648
    // is 2^31, the first index that would run into the hardened bit, and the last two show that
    // the root part must be exactly one letter.
    for (const char *bad : {"m/x", "m/-1", "m/+1", "m/ 1", "m/1 ", "m/'", "m/2147483648", "m/1''", "m44'/60'", "mx/1"})
        EXPECT_THROW(Bip32::parsePath(QString::fromLatin1(bad)), std::invalid_argument) << bad;
}

TEST(WalletKeys, AccountFromPhrase)
{
    struct Case
    {
        QString phrase;
        const char *address;
        const char *privateKeyText; // "" when not pinned
    };
    const Case cases[] = {
        {kAbandonAbout, "0x9858effd232b4033e47d90003d41ec34ecaeda94", ""},
        // ganache's deterministic accounts phrase: its first account.
        {QStringLiteral("myth like bonus scare over problem client lizard pioneer submit female collect"),
         "0x90f8bf6a479f320ead074411a4b0e7944ea8c9c1", "004f3edf983ac636a65a842ce7c78d9aa706d3b113bce9c46f30d7d21715b23b1d"},
    };
    // The key text is "00" followed by the 32 key bytes in lower-case hex, 66 characters in all.
    static const QRegularExpression keyText(QStringLiteral("^00[0-9a-f]{64}$"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        const WalletKeysResult keys = WalletKeys::derive(c.phrase);
        EXPECT_EQ(keys.address, QString::fromLatin1(c.address));
        EXPECT_TRUE(keyText.match(keys.privateKeyText).hasMatch()) << keys.privateKeyText.size();
        if (*c.privateKeyText)
            EXPECT_EQ(keys.privateKeyText, QString::fromLatin1(c.privateKeyText));

        ASSERT_EQ(keys.extendedPublicKey.size(), 111);
        const auto payload = crypto::base58CheckDecode(keys.extendedPublicKey);
        ASSERT_TRUE(payload.has_value());
        ASSERT_EQ(payload->size(), 78);
        // BIP-32 layout: 4 version bytes, 1 of depth, 4 of parent fingerprint, 4 of child number,
        // 32 of chain code and 33 of key, 78 together. These version bytes make the text begin
        // with xpub.
        EXPECT_EQ(payload->left(4).toHex(), QByteArray("0488b21e"));
        EXPECT_EQ(payload->at(4), 5);                                     // depth
        // The child number starts at 4 + 1 + 4 = 9, most significant byte first. Zero means that
        // the last step was a plain 0; 0' would have the top bit set.
        EXPECT_EQ(qFromBigEndian<quint32>(payload->constData() + 9), 0u); // child number
    }

    // Spacing and letter case are part of the phrase.
    const QString first = WalletKeys::derive(kAbandonAbout).address;
    // derive does not trim, fold case or refuse such text: it gives another wallet. Tidying the
    // phrase inside derive would change the address that such a spelling leads to.
    EXPECT_NE(WalletKeys::derive(kAbandonAbout + QLatin1Char(' ')).address, first);
    EXPECT_NE(WalletKeys::derive(kAbandonAbout.toUpper()).address, first);

    const WalletKeysResult async = testing_support::runTask(WalletKeys::deriveAsync(kAbandonAbout));
    EXPECT_EQ(async.address, first);
}

TEST(Base58, EncodeDecodeAndChecksum)
{
    struct Case
    {
        const char *hex;
        const char *text;
    };
    // Leading zero bytes become one "1" each, and the rest is a number in base 58: 0000ff gives
    // "11", then 255 = 4 * 58 + 23, the digits "5" and "Q".
    const Case cases[] = {{"", ""}, {"00", "1"}, {"0000ff", "115Q"}, {"48656c6c6f20576f726c6421", "2NEpo7TZRRrLZSi2U"}};
    for (const Case &c : cases) {
        EXPECT_EQ(crypto::base58Encode(QByteArray::fromHex(c.hex)), QString::fromLatin1(c.text));
        EXPECT_EQ(crypto::base58Decode(QString::fromLatin1(c.text)), QByteArray::fromHex(c.hex));
    }
    EXPECT_FALSE(crypto::base58Decode(QStringLiteral("0OIl")).has_value());

    QString text = crypto::base58CheckEncode(QByteArrayLiteral("payload"));
    EXPECT_EQ(crypto::base58CheckDecode(text), QByteArrayLiteral("payload"));
    // The replacement is itself a Base58 digit and differs from the old one, so it is the checksum
    // that has to catch it.
    text[2] = text.at(2) == QLatin1Char('2') ? QLatin1Char('3') : QLatin1Char('2');
    EXPECT_FALSE(crypto::base58CheckDecode(text).has_value());
}
