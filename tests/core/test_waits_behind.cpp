// What a write waits for below it: the lowest nonce group of its account on
// its chain below its own nonce whose last word is a refusal, and the nonces
// between the account's mined count and its own that no followed write
// holds. (How the screens say it: test_transaction_detail.)
#include <gtest/gtest.h>

#include "core/eth/FollowWord.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/MinedNonces.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/SentBytes.h"
#include "core/eth/WaitsBehind.h"

namespace test_waits_behind {

const QString kKey = QStringLiteral("0x") + QString(64, u'4');
const QString kOtherKey = QStringLiteral("0x") + QString(64, u'5');
const QString kRefusal = QStringLiteral("transaction underpriced");

// A payment of the key's account at `nonce` for `chainId`, remembered as sent.
eth::SignedTransaction remembered(const QString &key, qint64 nonce, int chainId = 9898, qint64 gasPrice = 1)
{
    eth::LegacyTransaction tx;
    tx.nonce = nonce;
    tx.gasPrice = gasPrice;
    tx.gasLimit = 21000;
    tx.to = eth::Address::parse(QStringLiteral("0x3535353535353535353535353535353535353535"));
    const eth::SignedTransaction signedTx =
        eth::signedTransactionOf(tx.sign(eth::PrivateKey::fromHex(key), chainId)).value();
    eth::SentBytes::remember(signedTx, true);
    return signedTx;
}

class WaitsBehind : public ::testing::Test
{
protected:
    void SetUp() override
    {
        eth::SentBytes::clear();
        eth::ReadCounts::clear();
    }
    void TearDown() override
    {
        eth::FollowWords::instance().forget(said);
        eth::SentBytes::clear();
        eth::ReadCounts::clear();
    }
    void say(const eth::SignedTransaction &tx, const QString &answer,
             eth::FollowWord::Heard heard = eth::FollowWord::Heard::Refusal)
    {
        eth::FollowWords::instance().say({tx.hash}, {answer, std::chrono::steady_clock::now(), heard});
        said << tx.hash;
    }
    QStringList said;
};

TEST_F(WaitsBehind, TheLowestRefusedGroupOfTheSameAccountAndChainBelow)
{
    const struct
    {
        const char *name;
        // The words on the groups at nonces 3 and 4 ("" taken; none: no re-send yet).
        std::optional<QString> at3;
        std::optional<QString> at4;
        std::optional<qint64> behindNonce; // of the write at nonce 5
        // How the word at nonce 3 was heard: a try that never reached the
        // node, or a text that names no rejection, refuses nothing.
        eth::FollowWord::Heard heard3 = eth::FollowWord::Heard::Refusal;
    } cases[] = {
        {"both refused: the lowest", kRefusal, QStringLiteral("insufficient funds"), 3},
        {"the lower one taken", QString(), kRefusal, 4},
        {"the lower one not sent again yet", std::nullopt, kRefusal, 4},
        {"none refused", QString(), std::nullopt, std::nullopt},
        {"the lower one rate limited", QStringLiteral("rate limited (HTTP status 429)"), kRefusal, 4,
         eth::FollowWord::Heard::Unreached},
        {"the lower one behind a gateway's HTTP 502", QStringLiteral("HTTP status 502"), std::nullopt, std::nullopt,
         eth::FollowWord::Heard::Unreached},
        {"the lower one answered otherwise", QStringLiteral("upstream request timed out"), std::nullopt, std::nullopt,
         eth::FollowWord::Heard::Answer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        eth::SentBytes::clear();
        eth::FollowWords::instance().forget(said);
        const eth::SignedTransaction third = remembered(kKey, 3);
        const eth::SignedTransaction fourth = remembered(kKey, 4);
        const eth::SignedTransaction fifth = remembered(kKey, 5);
        if (c.at3)
            say(third, *c.at3, c.heard3);
        if (c.at4)
            say(fourth, *c.at4);
        const std::optional<eth::WaitedBehind> behind = eth::waitedBehind(fifth.hash);
        ASSERT_EQ(behind.has_value(), c.behindNonce.has_value());
        if (!behind)
            continue;
        const eth::SignedTransaction &below = *c.behindNonce == 3 ? third : fourth;
        EXPECT_EQ(*behind, (eth::WaitedBehind{below.hash, BigInt(*c.behindNonce), *c.behindNonce == 3 ? *c.at3 : *c.at4}));
        EXPECT_EQ(eth::waitedBehind(third.hash), std::nullopt) << "nothing below the lowest";
    }
}

TEST_F(WaitsBehind, OnlyItsOwnAccountAndChainAndTheNewestOfAGroup)
{
    const eth::SignedTransaction otherAccount = remembered(kOtherKey, 3);
    const eth::SignedTransaction otherChain = remembered(kKey, 3, 137);
    say(otherAccount, kRefusal);
    say(otherChain, kRefusal);
    const eth::SignedTransaction later = remembered(kKey, 5);
    EXPECT_EQ(eth::waitedBehind(later.hash), std::nullopt);
    EXPECT_EQ(eth::waitedBehind(QStringLiteral("0x") + QString(64, u'a')), std::nullopt) << "bytes not kept";

    // A payment refused, then its cancel at a higher price: the cancel is the
    // group's newest, the one named (and sent again).
    const eth::SignedTransaction payment = remembered(kKey, 4);
    const eth::SignedTransaction cancel = remembered(kKey, 4, 9898, 8);
    say(payment, kRefusal);
    EXPECT_EQ(eth::waitedBehind(later.hash), std::nullopt) << "the refusal was the replaced payment's";
    say(cancel, kRefusal);
    ASSERT_TRUE(eth::waitedBehind(later.hash).has_value());
    EXPECT_EQ(eth::waitedBehind(later.hash)->hash, cancel.hash);
}

// The nonces below a write that no transaction holds, from the account's
// mined count as a node last answered it (or one past what the wallet saw
// mined, where that is higher); none before a count was read.
TEST_F(WaitsBehind, TheEmptyNoncesBelowAWriteFromItsAccountsReadCount)
{
    using Spans = QList<eth::NonceSpan>;
    const auto span = [](qint64 first, qint64 last) { return eth::NonceSpan{BigInt(first), BigInt(last)}; };
    const struct
    {
        const char *name;
        std::optional<qint64> read;  // the account's mined count a node answered
        std::optional<qint64> mined; // the highest nonce the wallet saw mined
        QList<qint64> held;          // nonces of the account's followed writes below 15
        Spans empty;                 // below the write at nonce 15
    } cases[] = {
        {"no count read yet", std::nullopt, std::nullopt, {}, {}},
        {"a count that lied by five", 10, std::nullopt, {}, {span(10, 14)}},
        {"held nonces between", 10, std::nullopt, {11, 12, 14}, {span(10, 10), span(13, 13)}},
        {"all held", 10, std::nullopt, {10, 11, 12, 13, 14}, {}},
        {"the count has reached it", 15, std::nullopt, {}, {}},
        {"a count behind what the wallet saw mined", 10, 12, {}, {span(13, 14)}},
        {"a count past what the wallet saw mined", 12, 4, {}, {span(12, 14)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        eth::SentBytes::clear();
        eth::ReadCounts::clear();
        const eth::SignedTransaction own = remembered(kKey, 15);
        if (c.mined)
            eth::MinedNonces::sawReceipt(
                {9898, own.from.toHex(), *c.mined, QStringLiteral("0x") + QString(64, u'b'), BigInt(1)});
        for (const qint64 nonce : c.held)
            remembered(kKey, nonce);
        remembered(kOtherKey, 10); // another account's holds nothing of it
        remembered(kKey, 10, 137); // nor the account's on another chain
        eth::ReadCounts::read(137, own.from.toHex(), BigInt(0));
        if (c.read)
            eth::ReadCounts::read(9898, own.from.toHex().toUpper(), BigInt(*c.read));
        EXPECT_EQ(eth::emptyBelow(own.hash), c.empty);
    }
    EXPECT_EQ(eth::emptyBelow(QStringLiteral("0x") + QString(64, u'a')), Spans{}) << "bytes not kept";
}

// A new count read tells the screens of the account's followed writes.
TEST_F(WaitsBehind, ANewCountTellsTheAccountsWrites)
{
    const eth::SignedTransaction own = remembered(kKey, 5);
    const eth::SignedTransaction other = remembered(kOtherKey, 5);
    QStringList told;
    const QMetaObject::Connection heard = QObject::connect(&eth::FollowWords::instance(), &eth::FollowWords::changed,
                                                           [&told](const QString &hash) { told << hash; });
    eth::ReadCounts::read(9898, own.from.toHex(), BigInt(2));
    eth::ReadCounts::read(9898, own.from.toHex(), BigInt(2)); // the same again: nothing new
    QObject::disconnect(heard);
    EXPECT_EQ(told, QStringList{own.hash.toLower()});
    EXPECT_FALSE(told.contains(other.hash.toLower()));
}

} // namespace test_waits_behind
