// A start takes up the own sends an earlier run left pending. A payment the
// user replaced is never sent again, whatever became of its replacement's
// stored bytes (sound, cut short, another row's, none), its nonce always has
// a way out, and the chain still ends its group. Rows whose receipts come after the start end at the receipt
// poller's pace, all rows of a group at once, however far apart their
// follows' own reads have grown.
#include <QDateTime>
#include <QJsonObject>
#include <QPushButton>

#include "ReplaceFixture.h"
#include "app/startup/EarlierRun.h"
#include "core/crypto/Digest.h"
#include "core/eth/Address.h"
#include "core/eth/Hex.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/SentBytes.h"
#include "core/eth/SentFollow.h"
#include "core/eth/Units.h"
#include "core/utils/Web3Utils.h"
#include "support/LossyNode.h"

using app_test::spinUntil;

namespace test_start_follows {

using Rows = QList<QStringList>;

// A transaction signed by the test wallet at a nonce of its choosing.
struct Signed
{
    QString hash;
    QString raw; // "0x" + hex
};

class StartFollows : public replace_test::ReplaceTest
{
protected:
    void SetUp() override
    {
        wallet = readyWallet();
        reachOwnChainThrough(node.url());
    }

    // A payment of 1 coin at `nonce` to a fresh address, at the node's price;
    // `cancel`: a cancel of it (0 to the wallet itself) at five times that
    // (an earlier price: not the bytes a cancel signed now would have).
    Signed sign(qint64 nonce, bool cancel)
    {
        eth::LegacyTransaction tx;
        tx.nonce = nonce;
        tx.gasPrice = net.chain().gasPrice() * (cancel ? 5 : 1);
        tx.gasLimit = 21000;
        tx.to = eth::Address::parse(cancel ? wallet.row.walletAddress : send_test::freshAddress());
        tx.value = cancel ? BigInt(0) : eth::parseEther(QStringLiteral("1"));
        const QByteArray raw = tx.sign(eth::PrivateKey::fromHex(wallet.key), 9898);
        return Signed{eth::toHex(crypto::keccak256(raw)), eth::toHex(raw)};
    }

    // Its row as the flow stores it (Pending, its nonce), with `storedBytes`
    // in the row's column for signed bytes.
    void store(const Signed &tx, qint64 nonce, bool cancel, const QString &storedBytes)
    {
        const QString from = wallet.row.walletAddress;
        run(db->addTransaction(QString::number(ownChain().id), false, tx.hash, from,
                               cancel ? from : send_test::freshAddress(), cancel ? QStringLiteral("0") : QStringLiteral("1"),
                               QStringLiteral("0.000042"), QString::number(nonce), Status::Pending, false,
                               QString::number(QDateTime::currentMSecsSinceEpoch()), storedBytes));
    }

    // Sends the bytes to the chain itself, past the wallet's node.
    void sendPastTheNode(const Signed &tx) { net.chain().rpc(QStringLiteral("eth_sendRawTransaction"), {tx.raw}); }

    send_test::TestWallet wallet;
    testing_support::LossyNode node{net.chain().rpcUrl()};
};

// A payment marked Cancel and its cancel, stored, never sent, no node knows
// either. The payment is never sent: only a cancel whose bytes read back as
// its own is sent again. A group whose cancel has none sends nothing again
// and holds no nonce: the cancel's row offers Cancel and Speed UP, signed anew
// at that nonce (0 to the wallet itself, outbidding the payment), or the next
// payment takes the nonce itself. Either way the chain ends the group, both
// rows end, and the next payment is mined.
TEST_F(StartFollows, AReplacedPaymentIsNeverSentAndItsNonceHasAWayOut)
{
    // How the nonce is cleared: the cancel sent again at the start, a tap on
    // the cancel's row, or the next payment.
    enum class Way { SentAgain, CancelFromRow, SpeedUpFromRow, NextPayment };
    const struct
    {
        const char *name;
        // The bytes stored with each row, from its own and the other's.
        std::function<QString(const Signed &own, const Signed &other)> paymentBytes;
        std::function<QString(const Signed &own, const Signed &other)> cancelBytes;
        Way way;
    } cases[] = {
        {"the cancel's bytes sound", [](const Signed &own, const Signed &) { return own.raw; },
         [](const Signed &own, const Signed &) { return own.raw; }, Way::SentAgain},
        {"the cancel's bytes cut short", [](const Signed &own, const Signed &) { return own.raw; },
         [](const Signed &own, const Signed &) { return own.raw.left(own.raw.size() / 2); }, Way::CancelFromRow},
        {"the cancel's bytes the payment's", [](const Signed &own, const Signed &) { return own.raw; },
         [](const Signed &, const Signed &other) { return other.raw; }, Way::SpeedUpFromRow},
        {"the cancel without bytes", [](const Signed &own, const Signed &) { return own.raw; },
         [](const Signed &, const Signed &) { return QString(); }, Way::NextPayment},
        {"the payment's own bytes cut short", [](const Signed &own, const Signed &) { return own.raw.left(40); },
         [](const Signed &own, const Signed &) { return own.raw; }, Way::SentAgain},
    };
    const std::chrono::milliseconds usualSpan = eth::sentFollowTimings().settleSpan;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A nonce the next payment took: the group's rows end on the reads
        // that see it taken, without waiting 30 s. (Elsewhere a member's
        // receipt ends them.)
        eth::sentFollowTimings().settleSpan = c.way == Way::NextPayment ? std::chrono::milliseconds(0) : usualSpan;
        const qint64 nonce = nextNonce(wallet);
        const Signed payment = sign(nonce, false);
        const Signed cancel = sign(nonce, true);
        store(payment, nonce, false, c.paymentBytes(payment, cancel));
        store(cancel, nonce, true, c.cancelBytes(cancel, payment));
        run(db->changeTrxUserAction(payment.hash, ActionType::Cancel));

        run(earlier_run::resume());
        if (c.way != Way::SentAgain) {
            // The follow's first read and several of the poller's rounds,
            // each a chance to send what the group may send.
            ASSERT_TRUE(spinUntil([&] { return node.callsMentioning(payment.hash) >= 5; }));
            ASSERT_EQ(node.sendsOf(payment.hash), 0) << "the replaced payment is never sent";
            EXPECT_EQ(node.sendsOf(cancel.hash), 0);
            EXPECT_EQ(eth::SentBytes::lowestFree(BigInt(9898), wallet.row.walletAddress, BigInt(nonce)), BigInt(nonce))
                << "nothing the wallet can send holds the nonce";
        }
        if (c.way == Way::SentAgain)
            ASSERT_TRUE(spinUntil([&] {
                return net.chain().receipt(cancel.hash).value("status").toString() == QLatin1String("0x1");
            })) << "the cancel sent again and mined";
        QString anew; // the replacement signed anew from the cancel's row
        if (c.way == Way::CancelFromRow || c.way == Way::SpeedUpFromRow) {
            ASSERT_TRUE(spinUntil([&] { return listed(cancel.hash) && listed(cancel.hash)->row().showPills(); }));
            const qsizetype before = coinRows().size();
            click(listed(cancel.hash)
                      ->findChild<QPushButton *>(c.way == Way::CancelFromRow ? QStringLiteral("cancelPill")
                                                                             : QStringLiteral("speedUpPill")));
            answerPin(send_test::kPin);
            ASSERT_TRUE(spinUntil([&] { return coinRows().size() > before; })) << "never \"Transaction not found!\"";
            anew = coinRows().last().value(0);
            // (Stored before it leaves: looked at once mined.)
            ASSERT_TRUE(spinUntil([&] {
                return net.chain().receipt(anew).value("status").toString() == QLatin1String("0x1");
            })) << "mined";
            const QJsonObject sent = net.chain().transaction(anew);
            EXPECT_EQ(eth::fromQuantity(sent.value("nonce").toString()), BigInt(nonce)) << "at the group's nonce";
            EXPECT_EQ(sent.value("to").toString(), wallet.row.walletAddress) << "0 to the wallet itself";
            EXPECT_EQ(sent.value("value").toString(), QStringLiteral("0x0"));
            EXPECT_GT(eth::fromQuantity(sent.value("gasPrice").toString()), net.chain().gasPrice())
                << "it outbids the payment";
            ASSERT_TRUE(spinUntil([&] { return state(anew) == Rows{{"1", "0"}}; }));
            if (c.way == Way::CancelFromRow) {
                ASSERT_TRUE(spinUntil([&] { return listed(anew) && listed(cancel.hash)->row().status == Status::Cancel; }));
                app_test::flush();
                app_test::saveRender(*window, QStringLiteral("home_nonce_cleared_anew"));
            }
        }

        // The next payment, at the nonce above the group's or at its own.
        eth::TxRequest next;
        next.to = eth::Address::parse(send_test::freshAddress());
        next.value = eth::parseEther(QStringLiteral("0.1"));
        const QString paid = run(
            eth::TxSender::send(eth::JsonRpcClient(QUrl(node.url())), eth::PrivateKey::fromHex(wallet.key), 9898, next));
        ASSERT_TRUE(isTransactionHash(paid)) << paid.toStdString();
        EXPECT_TRUE(spinUntil([&] { return net.chain().receipt(paid).value("status").toString() == QLatin1String("0x1"); }))
            << "the next payment is mined";
        EXPECT_EQ(eth::fromQuantity(net.chain().transaction(paid).value("nonce").toString()),
                  BigInt(c.way == Way::NextPayment ? nonce : nonce + 1));

        // Both rows end: replaced on the user's request when a member of the
        // group was mined, failed when the next payment took the nonce.
        const Rows ended = c.way == Way::NextPayment ? Rows{{"3", "0"}} : Rows{{"2", "0"}};
        const Rows cancelEnded = c.way == Way::SentAgain ? Rows{{"1", "0"}} : ended;
        EXPECT_TRUE(spinUntil([&] { return state(cancel.hash) == cancelEnded && state(payment.hash) == ended; }))
            << state(cancel.hash).value(0).join(',').toStdString() << " / "
            << state(payment.hash).value(0).join(',').toStdString();
        EXPECT_EQ(node.sendsOf(payment.hash), 0) << "the replaced payment is never sent";
        EXPECT_TRUE(net.chain().receipt(payment.hash).isEmpty());
    }
}

// Pending in the node's pool at a start: a payment alone, and a payment
// marked Cancel with its cancel. Their follows read once at the start and
// then only ten minutes later; the receipts come right after that first
// read, and every row ends by the poller's reads, the group's two at once.
TEST_F(StartFollows, RowsWhoseReceiptsComeAfterAStartEndByThePollersReads)
{
    eth::sentFollowTimings().firstPause = std::chrono::minutes(10);
    eth::sentFollowTimings().longestPause = std::chrono::minutes(10);
    const qint64 nonce = nextNonce(wallet);
    const Signed alone = sign(nonce, false);
    const Signed payment = sign(nonce + 1, false);
    const Signed cancel = sign(nonce + 1, true);
    net.chain().minerStop();
    for (const Signed &tx : {alone, payment, cancel})
        sendPastTheNode(tx);
    store(alone, nonce, false, alone.raw);
    store(payment, nonce + 1, false, payment.raw);
    store(cancel, nonce + 1, true, cancel.raw);
    run(db->changeTrxUserAction(payment.hash, ActionType::Cancel));
    restartStores();

    const int countsBefore = node.callsMentioning(QStringLiteral("eth_getTransactionCount"));
    run(earlier_run::resume());
    // Both follows made their first read: the account's count, then every
    // row's receipt.
    ASSERT_TRUE(
        spinUntil([&] { return node.callsMentioning(QStringLiteral("eth_getTransactionCount")) >= countsBefore + 2; }));
    const auto asked = [&] {
        return QList<int>{node.callsMentioning(alone.hash), node.callsMentioning(payment.hash),
                          node.callsMentioning(cancel.hash)};
    };
    const QList<int> askedBefore = asked();
    ASSERT_TRUE(spinUntil([&] {
        const QList<int> now = asked();
        return std::equal(now.cbegin(), now.cend(), askedBefore.cbegin(), std::greater<>());
    }));
    EXPECT_EQ(state(alone.hash), (Rows{{"0", "0"}}));

    net.chain().minerStart();
    EXPECT_TRUE(spinUntil([&] {
        return state(alone.hash) == Rows{{"1", "0"}} && state(cancel.hash) == Rows{{"1", "0"}}
               && state(payment.hash) == Rows{{"2", "0"}};
    })) << state(alone.hash).value(0).join(',').toStdString()
        << " / " << state(payment.hash).value(0).join(',').toStdString();
}

} // namespace test_start_follows
