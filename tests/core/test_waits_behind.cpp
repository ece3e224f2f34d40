// Which followed write a write waits behind: the lowest nonce group of its
// account on its chain below its own nonce whose last word is a refusal.
// (How the screens say it: test_transaction_detail.)
#include <gtest/gtest.h>

#include "core/eth/FollowWord.h"
#include "core/eth/LegacyTransaction.h"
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
    void SetUp() override { eth::SentBytes::clear(); }
    void TearDown() override
    {
        eth::FollowWords::instance().forget(said);
        eth::SentBytes::clear();
    }
    void say(const eth::SignedTransaction &tx, const QString &answer)
    {
        eth::FollowWords::instance().say({tx.hash}, {answer, std::chrono::steady_clock::now()});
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
    } cases[] = {
        {"both refused: the lowest", kRefusal, QStringLiteral("insufficient funds"), 3},
        {"the lower one taken", QString(), kRefusal, 4},
        {"the lower one not sent again yet", std::nullopt, kRefusal, 4},
        {"none refused", QString(), std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        eth::SentBytes::clear();
        eth::FollowWords::instance().forget(said);
        const eth::SignedTransaction third = remembered(kKey, 3);
        const eth::SignedTransaction fourth = remembered(kKey, 4);
        const eth::SignedTransaction fifth = remembered(kKey, 5);
        if (c.at3)
            say(third, *c.at3);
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

} // namespace test_waits_behind
