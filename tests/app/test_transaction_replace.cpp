// Cancel and speed-up on ganache with mining held: of two pending sends the
// newer one is replaced at its own nonce (the older one stays pending), and
// the two sharing that nonce are followed until one is mined, which decides
// both rows (a mined replacement cancels the original, a mined original
// fails the replacement). Failures ("Transaction Already Mined", an unknown
// hash, a closed PIN sheet) leave the original's status as it was or take it
// from its receipt, with its user action reset; a broadcast with no answer
// leaves both followed. The replacement goes to the node of the selected
// network. A wallet stopped in the middle of one leaves a mark that the next
// start settles. A token payment the node refuses for good is replaced the
// same way, and the payments waiting behind it are mined with it.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <map>
#include <sstream>

#include "ReplaceFixture.h"
#include "app/flows/FollowedWait.h"
#include "app/flows/SignedWriteFlow.h"
#include "app/modules/home/detail/TransactionDetailView.h"
#include "app/startup/EarlierRun.h"
#include "core/common/Registry.h"
#include "core/crypto/Digest.h"
#include "core/eth/Address.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/FollowWord.h"
#include "core/eth/Hex.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/SentBytes.h"
#include "core/eth/TxSender.h"
#include "core/eth/Units.h"
#include "core/settings/AppPaths.h"
#include "core/utils/HeldAmount.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/Token.h"
#include "core/wallet/WalletUtil.h"
#include "store/database/Database.h"
#include "support/Deploy.h"
#include "support/LossyNode.h"
#include "support/RateLimitedNode.h"
#include "support/RawDb.h"
#include "support/RpcFake.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/widgets/Header.h"

using app_test::flush;
using app_test::spinUntil;

namespace {

using Rows = QList<QStringList>;

QString hexQuantity(const BigInt &value)
{
    std::ostringstream out;
    out << std::hex << value;
    return QStringLiteral("0x") + QString::fromStdString(out.str());
}

class ReplaceOnChain : public replace_test::ReplaceTest
{
protected:
    // The store as a wallet stopped right now leaves it (the file and its
    // write-ahead log: every commit so far), in a data folder of its own.
    std::unique_ptr<QTemporaryDir> stoppedHere() const
    {
        auto copy = std::make_unique<QTemporaryDir>();
        const QString folder = QDir(copy->path()).filePath(QStringLiteral("Brevane/wallet"));
        QDir().mkpath(folder);
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            const QString name = Database::fileName() + suffix;
            const QString from = QDir(app_paths::dataFolder()).filePath(name);
            if (QFile::exists(from))
                EXPECT_TRUE(QFile::copy(from, QDir(folder).filePath(name))) << name.toStdString();
        }
        return copy;
    }
    static QString fileIn(const QTemporaryDir &copy)
    {
        return QDir(copy.path()).filePath(QStringLiteral("Brevane/wallet/") + Database::fileName());
    }
    // (status, userAction) of the coin rows with `hash` in a stopped wallet's store.
    static Rows stateIn(const QTemporaryDir &copy, const QString &hash)
    {
        testing_support::RawDb raw(fileIn(copy));
        return raw.textRows(QStringLiteral("SELECT status, userAction FROM coinTrx WHERE hash = ?"), {hash.toLower()});
    }
    // The next start on that folder: its store opened, what the stopped run
    // left unfinished taken up, until `done`.
    bool restart(
        const QTemporaryDir &copy, const std::function<bool()> &done = [] { return true; })
    {
        app_paths::setRootForTests(copy.path());
        auto restarted = std::make_unique<DBController>(constructDb());
        Registry::put<DBController>(restarted.get());
        run(earlier_run::resume());
        const bool reached = spinUntil(done);
        Registry::put<DBController>(db.get());
        restarted.reset();
        app_paths::setRootForTests(root.path());
        return reached;
    }
};

} // namespace

TEST_F(ReplaceOnChain, NewerOfTwoPendingSendsIsReplaced)
{
    const send_test::TestWallet wallet = readyWallet();
    const QString from = wallet.row.walletAddress;
    for (ActionType action : {ActionType::Cancel, ActionType::SpeedUp}) {
        SCOPED_TRACE(enums::name(action).toStdString());
        const qint64 nonce = nextNonce(wallet);
        net.chain().minerStop();
        const replace_test::Sent older = sendAt(wallet, QStringLiteral("1"), nonce);
        const replace_test::Sent newer = sendAt(wallet, QStringLiteral("2"), nonce + 1);
        const int before = coinRows().size();

        replace(newer.hash, action);
        const bool cancelled = action == ActionType::Cancel;
        EXPECT_EQ(BrevaneToast::current()->message(), cancelled ? QStringLiteral("Transaction cancel successful")
                                                                : QStringLiteral("Transaction speed up successful"));
        const Rows all = coinRows();
        ASSERT_EQ(all.size(), before + 1);
        const QString replacement = all.last().value(0);
        ASSERT_TRUE(isTransactionHash(replacement));
        // A cancel's row shows what it sends: 0 to the wallet itself; and its
        // own fee, at its own higher price (the original's was 0.000042).
        const QString fee = ownFee(replacement);
        EXPECT_EQ(all.last().mid(1),
                  (cancelled ? QStringList{from, from, "0", fee, QString::number(nonce + 1), "0", "0"}
                             : QStringList{from, newer.to, "2", fee, QString::number(nonce + 1), "0", "0"}))
            << "its amount and recipient, its own fee and the original's nonce";
        EXPECT_NE(fee, QStringLiteral("0.000042"));
        // Until one of the two is mined the original stays pending, marked.
        EXPECT_EQ(state(newer.hash), (Rows{{"0", cancelled ? "2" : "1"}}));
        EXPECT_EQ(state(older.hash), (Rows{{"0", "0"}})) << "the older send is untouched";

        // On the node: the replacement holds the newer send's nonce.
        const QJsonObject sent = net.chain().transaction(replacement);
        EXPECT_EQ(sent.value("nonce").toString(), hexQuantity(nonce + 1));
        EXPECT_EQ(sent.value("to").toString(), cancelled ? from : newer.to);
        EXPECT_EQ(sent.value("value").toString(), cancelled ? QStringLiteral("0x0") : hexQuantity(eth::parseEther("2")));
        EXPECT_GE(BigInt(sent.value("gasPrice").toString().toStdString()), net.chain().gasPrice() * 4);
        EXPECT_EQ(net.chain().transaction(older.hash).value("nonce").toString(), hexQuantity(nonce));

        // The list follows: the replacement pending on top, the newer send waiting.
        ASSERT_TRUE(spinUntil([&] { return listed(replacement) && listed(newer.hash)->row().showWaiting(); }));
        EXPECT_EQ(listed(replacement)->row().cancellation, cancelled);
        EXPECT_EQ(listed(replacement)->row().amount, cancelled ? QStringLiteral("0") : QStringLiteral("2"));
        EXPECT_EQ(listed(older.hash)->row().status, Status::Pending);
        EXPECT_TRUE(listed(older.hash)->row().showPills());

        // The replacement is mined: the original is cancelled, its mark gone.
        net.chain().minerStart();
        EXPECT_EQ(net.chain().receipt(older.hash).value("status").toString(), QStringLiteral("0x1"));
        EXPECT_EQ(net.chain().receipt(replacement).value("status").toString(), QStringLiteral("0x1"));
        EXPECT_TRUE(net.chain().receipt(newer.hash).isEmpty());
        EXPECT_EQ(net.coinBalance(9898, newer.to), cancelled ? BigInt(0) : eth::parseEther("2"));
        ASSERT_TRUE(spinUntil([&] { return state(replacement) == Rows{{"1", "0"}}; }));
        ASSERT_TRUE(spinUntil([&] { return state(newer.hash) == Rows{{"2", "0"}}; }));
        ASSERT_TRUE(spinUntil([&] { return listed(newer.hash)->row().status == Status::Cancel; }));
        if (cancelled) {
            EXPECT_EQ(listed(replacement)->findChild<QLabel *>("direction")->text(), QStringLiteral("Cancellation"));
            app_test::flush();
            app_test::saveRender(*window, QStringLiteral("home_cancelled_send"));
        }
    }
}

// A replacement that never reaches the chain (its node answered its hash and
// let it go): the original is mined after all and decides both rows, the
// original confirmed, the replacement failed, the mark gone.
TEST_F(ReplaceOnChain, AnOriginalMinedFirstIsConfirmedAndItsReplacementFails)
{
    using testing_support::LossyNode;
    const send_test::TestWallet wallet = readyWallet();
    LossyNode node(net.chain().rpcUrl());
    node.setLoss(LossyNode::Loss::Dropped);
    Chain lossy = ownChain();
    lossy.primaryRPCUrl = node.url();
    home()->onNodeSelect(lossy);
    for (ActionType action : {ActionType::Cancel, ActionType::SpeedUp}) {
        SCOPED_TRACE(enums::name(action).toStdString());
        net.chain().minerStop();
        const replace_test::Sent pending = sendAt(wallet, QStringLiteral("1"), nextNonce(wallet));
        replace(pending.hash, action);
        const QString replacement = coinRows().last().value(0);
        ASSERT_NE(replacement, pending.hash);
        EXPECT_EQ(state(pending.hash), (Rows{{"0", action == ActionType::Cancel ? "2" : "1"}}));

        net.chain().minerStart();
        EXPECT_EQ(net.chain().receipt(pending.hash).value("status").toString(), QStringLiteral("0x1"));
        ASSERT_TRUE(spinUntil([&] {
            return state(pending.hash) == Rows{{"1", "0"}};
        })) << state(pending.hash).value(0).join(',').toStdString();
        ASSERT_TRUE(spinUntil([&] { return state(replacement) == Rows{{"3", "0"}}; }));
        EXPECT_TRUE(net.chain().transaction(replacement).isEmpty());
    }
}

// A speed-up, then a cancel of it, whose re-sends the node refuses a while
// ("transaction underpriced"): the refusals end nothing, and only the
// newest of the nonce group, the cancel, is ever sent again; the payment the
// user asked to replace and its speed-up, which no node knows any more, are
// never sent again. Once the cancel is taken it is the one transaction mined
// at the nonce, and it decides every row.
TEST_F(ReplaceOnChain, ARefusedCancelIsSentAgainAndNeverBringsBackWhatItReplaced)
{
    using testing_support::LossyNode;
    const send_test::TestWallet wallet = readyWallet();
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    LossyNode node(net.chain().rpcUrl());
    Chain lossy = ownChain();
    lossy.primaryRPCUrl = node.url();
    home()->onNodeSelect(lossy);
    net.chain().minerStop();
    const qint64 nonce = nextNonce(wallet);
    const replace_test::Sent payment = sendAt(wallet, QStringLiteral("1"), nonce);
    node.setLoss(LossyNode::Loss::Kept); // the speed-up stays in this node's own pool
    replace(payment.hash, ActionType::SpeedUp);
    const QString speedUp = coinRows().last().value(0);
    ASSERT_TRUE(isTransactionHash(speedUp));
    ASSERT_TRUE(spinUntil([&] { return listed(speedUp) && listed(speedUp)->row().showPills(); }));
    node.setLoss(LossyNode::Loss::DroppedThenRefused);
    replace(speedUp, ActionType::Cancel);
    const QString cancel = coinRows().last().value(0);
    ASSERT_TRUE(isTransactionHash(cancel));
    ASSERT_NE(cancel, speedUp);
    node.forgetKept(); // no node knows the speed-up any more

    ASSERT_TRUE(spinUntil([&] { return node.refusedResends() >= 2; })) << "the cancel sent again, and refused";
    for (const QString &member : {payment.hash, speedUp, cancel}) {
        const std::optional<eth::FollowWord> word = eth::FollowWords::instance().of(member);
        EXPECT_TRUE(word && word->answer == LossyNode::kResendRefusal) << "the group's last word";
        EXPECT_EQ(state(member).value(0).value(0), QStringLiteral("0")) << "still Pending under its own hash";
    }
    node.takeResends();
    ASSERT_TRUE(spinUntil([&] { return node.sent().contains(cancel.toLower()); })) << "taken once its refusals end";
    net.chain().minerStart();
    ASSERT_EQ(net.chain().receipt(cancel).value("status").toString(), QStringLiteral("0x1"));
    ASSERT_TRUE(spinUntil([&] {
        return state(cancel) == Rows{{"1", "0"}};
    })) << state(cancel).value(0).join(',').toStdString();
    EXPECT_TRUE(spinUntil([&] { return state(speedUp) == Rows{{"2", "0"}} && state(payment.hash) == Rows{{"2", "0"}}; }));
    EXPECT_GE(node.sendsOf(cancel), 4) << "sent, refused twice or more, taken";
    EXPECT_EQ(node.sendsOf(speedUp), 1) << "the replaced speed-up is never sent again";
    EXPECT_EQ(node.sendsOf(payment.hash), 0) << "the replaced payment is never sent again";
    EXPECT_TRUE(net.chain().receipt(payment.hash).isEmpty());
    EXPECT_TRUE(net.chain().receipt(speedUp).isEmpty());
    EXPECT_EQ(nextNonce(wallet), nonce + 1) << "one transaction mined at the nonce";
}

// What the chain charged a mined transaction, as the settled row holds it.
QString chargedFee(const testing_support::Ganache &chain, const QString &hash)
{
    const QJsonObject receipt = chain.receipt(hash);
    return held_amount::exactText(eth::fromQuantity(receipt.value("gasUsed").toString())
                                      * eth::fromQuantity(receipt.value("effectiveGasPrice").toString()),
                                  18);
}

// Three transactions at one nonce: a send, its speed-up, then a cancel of
// the speed-up. Whichever the chain mines (a replacement the node keeps to
// itself never reaches it) decides every row: the mined one takes its
// receipt's status and the fee the chain charged it, the others are
// cancelled (their replacement was asked) or failed, with no fee.
TEST_F(ReplaceOnChain, ThreeAtOneNonceAreSettledByTheOneMinedWithItsFee)
{
    using testing_support::LossyNode;
    const send_test::TestWallet wallet = readyWallet();
    LossyNode node(net.chain().rpcUrl());
    Chain lossy = ownChain();
    lossy.primaryRPCUrl = node.url();
    home()->onNodeSelect(lossy);
    enum Member { Original, SpeedUp, Cancel };
    for (const Member mined : {Original, SpeedUp, Cancel}) {
        SCOPED_TRACE(mined == Original  ? "the original mined"
                     : mined == SpeedUp ? "the speed-up mined"
                                        : "the cancel mined");
        net.chain().minerStop();
        const replace_test::Sent original = sendAt(wallet, QStringLiteral("1"), nextNonce(wallet));
        node.setLoss(mined == Original ? LossyNode::Loss::Kept : LossyNode::Loss::None);
        replace(original.hash, ActionType::SpeedUp);
        const QString speedUp = coinRows().last().value(0);
        ASSERT_TRUE(isTransactionHash(speedUp));
        node.setLoss(mined == Cancel ? LossyNode::Loss::None : LossyNode::Loss::Kept);
        ASSERT_TRUE(spinUntil([&] { return listed(speedUp) && listed(speedUp)->row().showPills(); }));
        replace(speedUp, ActionType::Cancel);
        const QString cancel = coinRows().last().value(0);
        ASSERT_TRUE(isTransactionHash(cancel));
        ASSERT_NE(cancel, speedUp);
        EXPECT_EQ(coinRows().last().value(5), QString::number(original.nonce)) << "one nonce";

        net.chain().minerStart();
        const QString minedHash = mined == Original ? original.hash : mined == SpeedUp ? speedUp : cancel;
        ASSERT_EQ(net.chain().receipt(minedHash).value("status").toString(), QStringLiteral("0x1"));
        // (status, userAction, fee) of each row.
        const auto settled = [this](const QString &hash) {
            return rows(QStringLiteral("SELECT status, userAction, fee FROM coinTrx WHERE hash = '%1'").arg(hash.toLower()));
        };
        const QString fee = chargedFee(net.chain(), minedHash);
        ASSERT_TRUE(spinUntil([&] {
            return settled(minedHash) == Rows{{"1", "0", fee}};
        })) << settled(minedHash).value(0).join(',').toStdString();
        // The original was sped up and the speed-up cancelled: each of them,
        // not mined, reads Cancelled; the cancel, not mined, Failed.
        for (const QString &other : {original.hash, speedUp, cancel}) {
            if (other == minedHash)
                continue;
            const QString status = other == cancel ? QStringLiteral("3") : QStringLiteral("2");
            EXPECT_TRUE(spinUntil([&] {
                return settled(other) == Rows{{status, "0", ""}};
            })) << other.toStdString()
                << " " << settled(other).value(0).join(',').toStdString();
        }
    }
}

// A mined member whose receipt says it failed (the original called a
// contract that reverts; its cancel never reached the chain): its row is
// Failed with the fee the chain charged, the cancel's Failed with none.
TEST_F(ReplaceOnChain, AMinedMemberThatFailedIsFailedWithItsFee)
{
    using testing_support::LossyNode;
    const send_test::TestWallet wallet = readyWallet();
    const QString reverter = testing_support::deployTestContract(net.chain(), QStringLiteral("Reverter"), {}, 4);
    LossyNode node(net.chain().rpcUrl());
    node.setLoss(LossyNode::Loss::Kept);
    Chain lossy = ownChain();
    lossy.primaryRPCUrl = node.url();
    home()->onNodeSelect(lossy);

    net.chain().minerStop();
    const qint64 nonce = nextNonce(wallet);
    eth::TxRequest call;
    call.to = eth::Address::parse(reverter);
    call.data = crypto::keccak256(QByteArrayLiteral("failPlain()")).left(4);
    call.gasLimit = BigInt(80000); // its estimate would refuse a call that reverts
    call.nonce = BigInt(nonce);
    const QString original = run(
        eth::TxSender::send(eth::JsonRpcClient(QUrl(rpc())), eth::PrivateKey::fromHex(wallet.key), BigInt(9898), call));
    run(db->addTransaction(QString::number(ownChain().id), false, original, wallet.row.walletAddress, reverter,
                           QStringLiteral("0"), QStringLiteral("0.000042"), QString::number(nonce), Status::Pending, false,
                           QString::number(QDateTime::currentMSecsSinceEpoch())));
    replace(original, ActionType::Cancel);
    const QString cancel = coinRows().last().value(0);
    ASSERT_TRUE(isTransactionHash(cancel));

    net.chain().minerStart();
    ASSERT_EQ(net.chain().receipt(original).value("status").toString(), QStringLiteral("0x0"));
    const auto settled = [this](const QString &hash) {
        return rows(QStringLiteral("SELECT status, userAction, fee FROM coinTrx WHERE hash = '%1'").arg(hash.toLower()));
    };
    const QString fee = chargedFee(net.chain(), original);
    EXPECT_NE(fee, QStringLiteral("0"));
    ASSERT_TRUE(spinUntil([&] {
        return settled(original) == Rows{{"3", "0", fee}};
    })) << settled(original).value(0).join(',').toStdString();
    EXPECT_TRUE(spinUntil([&] {
        return settled(cancel) == Rows{{"3", "0", ""}};
    })) << settled(cancel).value(0).join(',').toStdString();
}

TEST_F(ReplaceOnChain, FailedReplacementKeepsTheStatusOrTakesTheReceipt)
{
    const send_test::TestWallet wallet = readyWallet();
    const replace_test::Sent mined = sendAt(wallet, QStringLiteral("0.5"), nextNonce(wallet)); // mined at once
    const QString unknownHash = QStringLiteral("0x") + QString(64, QLatin1Char('e'));
    run(db->addTransaction(QString::number(ownChain().id), false, unknownHash, wallet.row.walletAddress,
                           send_test::freshAddress(), QStringLiteral("1"), QStringLiteral("0.000042"), QStringLiteral("0"),
                           Status::Pending, false, QStringLiteral("1")));
    const struct
    {
        QString hash;
        ActionType action;
        QString toast;
        QString status; // of the original afterwards
    } cases[] = {
        {unknownHash, ActionType::Cancel, "Transaction not found!", "0"},
        {unknownHash, ActionType::SpeedUp, "Transaction not found!", "0"},
        {mined.hash, ActionType::Cancel, "Transaction Already Mined", "1"},
        {mined.hash, ActionType::SpeedUp, "Transaction Already Mined", "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.toast.toStdString() + " " + enums::name(c.action).toStdString());
        run(db->changeTrxUserStatus(c.hash, Status::Pending));
        ASSERT_TRUE(spinUntil([&] { return listed(c.hash) && listed(c.hash)->row().showPills(); }));
        replace(c.hash, c.action);
        EXPECT_EQ(BrevaneToast::current()->message(), c.toast);
        EXPECT_EQ(state(c.hash), (Rows{{c.status, "0"}}));
        EXPECT_EQ(coinRows().size(), 2) << "no row for a failed replacement";
    }

    // A closed PIN sheet changes nothing.
    run(db->changeTrxUserStatus(mined.hash, Status::Pending));
    ASSERT_TRUE(spinUntil([&] { return listed(mined.hash)->row().status == Status::Pending; }));
    delete BrevaneToast::current();
    replace(mined.hash, ActionType::Cancel, QString());
    EXPECT_EQ(state(mined.hash), (Rows{{"0", "0"}}));
    EXPECT_EQ(BrevaneToast::current(), nullptr);
}

// A replacement whose broadcast got no answer may never have reached the
// node: it is stored and followed, but the original is not taken as replaced.
TEST_F(ReplaceOnChain, UnansweredReplacementLeavesTheOriginalPending)
{
    using testing_support::RpcFake;
    using Reply = RpcFake::Reply;
    const send_test::TestWallet wallet = readyWallet();
    net.chain().minerStop();
    const replace_test::Sent pending = sendAt(wallet, QStringLiteral("1"), nextNonce(wallet));
    // A node that describes the pending send but never answers its replacement.
    RpcFake node;
    node.on("eth_chainId", Reply::result("0x26aa"));
    node.on("eth_gasPrice", Reply::result(hexQuantity(net.chain().gasPrice())));
    node.on("eth_estimateGas", Reply::result("0x5208"));
    node.on("eth_getBlockByNumber", Reply::result(QJsonObject{{"gasLimit", "0x1c9c380"}}));
    node.on("eth_getTransactionReceipt", Reply::result(QJsonValue::Null));
    node.on("eth_getTransactionByHash", Reply::result(net.chain().transaction(pending.hash)));
    node.on("eth_sendRawTransaction", Reply::silent());
    Chain silent = ownChain();
    silent.primaryRPCUrl = node.url();
    home()->onNodeSelect(silent);

    const std::chrono::milliseconds usual = eth::JsonRpcClient::defaultTimeout();
    // Every call of the replacement meets it, not only the silent broadcast.
    eth::JsonRpcClient::setDefaultTimeout(std::chrono::seconds(1));
    for (ActionType action : {ActionType::Cancel, ActionType::SpeedUp}) {
        SCOPED_TRACE(enums::name(action).toStdString());
        const int before = coinRows().size();
        replace(pending.hash, action);
        EXPECT_TRUE(BrevaneToast::current()->message().contains(QStringLiteral("may have been sent all the same")))
            << BrevaneToast::current()->message().toStdString();
        const Rows all = coinRows();
        ASSERT_EQ(all.size(), before + 1) << "the replacement is stored and followed";
        EXPECT_EQ(all.last().value(6), QStringLiteral("0"));
        EXPECT_EQ(state(pending.hash), (Rows{{"0", action == ActionType::Cancel ? "2" : "1"}}))
            << "the original is still pending, its mark kept until the chain settles one of them";
        EXPECT_TRUE(listed(pending.hash)->row().showWaiting());
    }
    eth::JsonRpcClient::setDefaultTimeout(usual);
    net.chain().minerStart();
}

TEST_F(ReplaceOnChain, ARestartAfterAStoppedCancelOffersItsButtonsAgainUnlessAReplacementIsOnItsWay)
{
    const send_test::TestWallet wallet = readyWallet();
    net.chain().minerStop();
    const replace_test::Sent pending = sendAt(wallet, QStringLiteral("1"), nextNonce(wallet));
    // The wallet as it would be if stopped once the replacement was signed,
    // and once its row was stored too (before it was sent).
    std::map<flows::WriteStep, std::unique_ptr<QTemporaryDir>> stopped;
    flows::setStepProbe([&](flows::WriteStep step) {
        if (step != flows::WriteStep::Answered)
            stopped[step] = stoppedHere();
    });
    replace(pending.hash, ActionType::Cancel);
    flows::setStepProbe({});
    net.chain().minerStart();
    ASSERT_EQ(stopped.size(), 2u);
    const QTemporaryDir &signedOnly = *stopped[flows::WriteStep::Signed];
    const QTemporaryDir &recorded = *stopped[flows::WriteStep::Recorded];

    // Signed only: no replacement left, so the start takes the mark away and
    // the row offers Speed UP and Cancel again; it stays pending.
    EXPECT_EQ(stateIn(signedOnly, pending.hash), (Rows{{"0", "2"}})) << "marked when it stopped";
    EXPECT_TRUE(restart(signedOnly));
    EXPECT_EQ(stateIn(signedOnly, pending.hash), (Rows{{"0", "0"}}));

    // Its row stored: the replacement may be on its way, so the start follows
    // both; the replacement is mined, so the original is cancelled and its
    // mark goes. A later start keeps that.
    testing_support::RawDb raw(fileIn(recorded));
    const QString replacement = raw.column(QStringLiteral("SELECT hash FROM coinTrx WHERE nonce = ? AND hash <> ?"),
                                           {QString::number(pending.nonce), pending.hash.toLower()})
                                    .value(0);
    ASSERT_TRUE(isTransactionHash(replacement));
    EXPECT_TRUE(restart(recorded, [&] {
        return stateIn(recorded, replacement) == Rows{{"1", "0"}} && stateIn(recorded, pending.hash) == Rows{{"2", "0"}};
    }));
    EXPECT_TRUE(restart(recorded));
    EXPECT_EQ(stateIn(recorded, pending.hash), (Rows{{"2", "0"}}));
}

// A payment the node answered and then dropped: no node describes it any
// more, and its re-sends are refused ("transaction underpriced"), which only
// a higher price mends. Speed UP and Cancel build the replacement from the
// wallet's own signed bytes of it, kept for the run or stored with its row
// alone: the replacement is mined, and the payment's row ends replaced,
// with no fee, at once: by the replacement's receipt poll, though the
// follow of the two reads the chain only minutes apart.
TEST_F(ReplaceOnChain, APaymentTheNodeDroppedIsReplacedFromItsOwnSignedBytes)
{
    using testing_support::LossyNode;
    eth::sentFollowTimings().firstPause = std::chrono::minutes(10);
    eth::sentFollowTimings().longestPause = std::chrono::minutes(10);
    const send_test::TestWallet wallet = readyWallet();
    const QString from = wallet.row.walletAddress;
    LossyNode node(net.chain().rpcUrl());
    Chain lossy = ownChain();
    lossy.primaryRPCUrl = node.url();
    home()->onNodeSelect(lossy);
    const struct
    {
        ActionType action;
        bool keptForTheRun; // else stored with its row alone
    } cases[] = {{ActionType::SpeedUp, true}, {ActionType::Cancel, true}, {ActionType::SpeedUp, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(enums::name(c.action).toStdString() + (c.keptForTheRun ? " from the run's bytes" : " from its row's"));
        node.setLoss(LossyNode::Loss::DroppedThenRefused);
        const qint64 nonce = nextNonce(wallet);
        const QString to = send_test::freshAddress();
        eth::TxRequest request;
        request.to = eth::Address::parse(to);
        request.value = eth::parseEther(QStringLiteral("1"));
        const QString payment = run(eth::TxSender::send(eth::JsonRpcClient(QUrl(node.url())),
                                                        eth::PrivateKey::fromHex(wallet.key), BigInt(9898), request));
        const std::optional<eth::SignedTransaction> bytes = eth::SentBytes::bytesOf(payment);
        ASSERT_TRUE(bytes.has_value());
        ASSERT_EQ(bytes->nonce, BigInt(nonce));
        run(db->addTransaction(QString::number(ownChain().id), false, payment, from, to, QStringLiteral("1"),
                               QStringLiteral("0.000042"), QString::number(nonce), Status::Pending, false,
                               QString::number(QDateTime::currentMSecsSinceEpoch()), bytes->rawText()));
        if (!c.keptForTheRun)
            eth::SentBytes::clear();
        ASSERT_TRUE(run(eth::transactionByHash(eth::JsonRpcClient(QUrl(node.url())), payment)) == std::nullopt)
            << "no node describes it";

        node.setLoss(LossyNode::Loss::None); // the replacement is passed on
        net.chain().minerStop();
        replace(payment, c.action);
        const QString replacement = coinRows().last().value(0);
        ASSERT_TRUE(isTransactionHash(replacement)) << BrevaneToast::current()->message().toStdString();
        ASSERT_NE(replacement, payment.toLower());
        EXPECT_EQ(state(payment), (Rows{{"0", c.action == ActionType::Cancel ? "2" : "1"}}));
        net.chain().minerStart();
        const auto settled = [this](const QString &hash) {
            return rows(QStringLiteral("SELECT status, userAction, fee FROM coinTrx WHERE hash = '%1'").arg(hash.toLower()));
        };
        ASSERT_TRUE(spinUntil([&] {
            return state(replacement) == Rows{{"1", "0"}};
        })) << state(replacement).value(0).join(',').toStdString();
        EXPECT_TRUE(spinUntil([&] {
            return settled(payment) == Rows{{"2", "0", ""}};
        })) << settled(payment).value(0).join(',').toStdString();
        EXPECT_TRUE(net.chain().receipt(payment).isEmpty());
        EXPECT_EQ(node.sendsOf(payment), 1) << "the replaced payment is never sent again";
        EXPECT_EQ(nextNonce(wallet), nonce + 1) << "the replacement took its nonce";
        EXPECT_EQ(net.coinBalance(9898, to), c.action == ActionType::SpeedUp ? eth::parseEther("1") : BigInt(0));
    }
}

// At a start, the member of a stored nonce group sent again is the one that
// outbids the others, never the one with the latest stamp: a cancel stored
// 40 s before its payment (the clock stepped back), a speed-up stored after
// it. No node knows either: only the replacement is sent, and once mined it
// settles both rows.
TEST_F(ReplaceOnChain, AtAStartTheMemberThatOutbidsIsSentAgainWhateverItsStamp)
{
    using testing_support::LossyNode;
    const send_test::TestWallet wallet = readyWallet();
    const QString from = wallet.row.walletAddress;
    const eth::PrivateKey key = eth::PrivateKey::fromHex(wallet.key);
    LossyNode node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    const QString assetId = QString::number(ownChain().id);
    const struct
    {
        const char *name;
        ActionType action;
        qint64 storedAfterPayment; // its stamp, ms
        bool storedFirst;          // its row stored before the payment's
    } cases[] = {
        {"a cancel stamped 40 s earlier", ActionType::Cancel, -40000, false},
        {"a speed-up stamped later", ActionType::SpeedUp, 1000, false},
        {"a cancel stored first", ActionType::Cancel, -40000, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 nonce = nextNonce(wallet);
        const QString to = send_test::freshAddress();
        eth::LegacyTransaction payment;
        payment.nonce = nonce;
        payment.gasPrice = net.chain().gasPrice();
        payment.gasLimit = 21000;
        payment.to = eth::Address::parse(to);
        payment.value = eth::parseEther(QStringLiteral("1"));
        eth::LegacyTransaction replacement = payment;
        replacement.gasPrice = payment.gasPrice * 4;
        if (c.action == ActionType::Cancel) {
            replacement.to = eth::Address::parse(from);
            replacement.value = 0;
        }
        // Stored as the flow stores them, never sent.
        const qint64 stamp = QDateTime::currentMSecsSinceEpoch();
        const auto store = [&](const eth::LegacyTransaction &tx, const QString &value, qint64 at) {
            const QByteArray raw = tx.sign(key, 9898);
            const QString hash = eth::toHex(crypto::keccak256(raw));
            run(db->addTransaction(assetId, false, hash, from, tx.to->toHex(), value, QStringLiteral("0.000042"),
                                   QString::number(nonce), Status::Pending, false, QString::number(at), eth::toHex(raw)));
            return hash;
        };
        const QString value = c.action == ActionType::Cancel ? QStringLiteral("0") : QStringLiteral("1");
        const QString first = c.storedFirst ? store(replacement, value, stamp + c.storedAfterPayment)
                                            : store(payment, QStringLiteral("1"), stamp);
        const QString second = c.storedFirst ? store(payment, QStringLiteral("1"), stamp)
                                             : store(replacement, value, stamp + c.storedAfterPayment);
        const QString paid = c.storedFirst ? second : first;
        const QString replacing = c.storedFirst ? first : second;
        run(db->changeTrxUserAction(paid, c.action));

        run(earlier_run::resume());
        ASSERT_TRUE(spinUntil([&] {
            return state(replacing) == Rows{{"1", "0"}};
        })) << state(replacing).value(0).join(',').toStdString();
        EXPECT_TRUE(spinUntil([&] { return state(paid) == Rows{{"2", "0"}}; }));
        EXPECT_EQ(node.sendsOf(paid), 0) << "the outbid payment is never sent";
        EXPECT_GE(node.sendsOf(replacing), 1);
        EXPECT_TRUE(net.chain().receipt(paid).isEmpty());
    }
}

TEST_F(ReplaceOnChain, ReplacementOnTheSelectedNetwork)
{
    const send_test::TestWallet wallet = readyWallet(137);
    Chain polygon;
    for (const Chain &chain : home()->chains())
        if (chain.chainId == QStringLiteral("137"))
            polygon = chain;
    home()->onNodeSelect(polygon);
    ASSERT_TRUE(
        spinUntil([&] { return home()->selectedAsset() && home()->selectedAsset()->ticker == QStringLiteral("MATIC"); }));

    const qint64 nonce = nextNonce(wallet, 137);
    net.polygon().minerStop();
    const replace_test::Sent pending = sendAt(wallet, QStringLiteral("0.2"), nonce, 137);
    const std::optional<TransactionModel> trx = model(pending.hash);
    ASSERT_TRUE(trx.has_value());
    EXPECT_EQ(home()->transactionDetail(*trx, TrXType::Send, home()->detailPrices()).row.explorerUrl,
              *polygon.blockExplorerUrl + QStringLiteral("/tx/") + pending.hash);

    replace(pending.hash, ActionType::Cancel);
    net.polygon().minerStart();
    EXPECT_EQ(BrevaneToast::current()->message(), QStringLiteral("Transaction cancel successful"));
    const QString replacement = coinRows().last().value(0);
    EXPECT_EQ(net.polygon().receipt(replacement).value("status").toString(), QStringLiteral("0x1"));
    EXPECT_TRUE(net.polygon().receipt(pending.hash).isEmpty());
}

// A token payment a node dropped and whose re-sends it then refuses for good
// ("transaction underpriced": its price floor rose past it) holds every later
// nonce of its account: the coin payments made after it wait behind it, and
// their detail says so. Its row offers Speed UP and Cancel as a coin row
// does, built from its own signed bytes: the replacement is mined, and the
// payments behind it with it. A cancel is a coin send of 0 to the wallet
// itself, stored with the coin's rows (where it reads "Cancellation"); a
// speed-up is the same token payment, stored with the token's. The token row
// ends Cancel with no fee.
TEST_F(ReplaceOnChain, ATokenPaymentTheNodeRefusesForGoodIsReplacedAndThePaymentsBehindItAreMined)
{
    using testing_support::LossyNode;
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    const send_test::TestWallet wallet = readyWallet();
    const QString from = wallet.row.walletAddress;
    const QString brvn = net.token(QStringLiteral("BRVN")).address;
    net.transferToken(QStringLiteral("BRVN"), from, send_test::units(QStringLiteral("5")));
    LossyNode node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    Chain lossy = ownChain();
    lossy.primaryRPCUrl = node.url();
    home()->onNodeSelect(lossy);
    const auto select = [this](const QString &ticker) {
        home()->onSelectAsset(asset(ownChain(), ticker));
        ASSERT_TRUE(spinUntil([&] { return home()->selectedAsset() && home()->selectedAsset()->ticker == ticker; }));
    };
    const auto settled = [this](const QString &table, const QString &hash) {
        return rows(QStringLiteral("SELECT status, userAction, fee FROM %1 WHERE hash = '%2'").arg(table, hash.toLower()));
    };
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    for (const ActionType action : {ActionType::Cancel, ActionType::SpeedUp}) {
        SCOPED_TRACE(enums::name(action).toStdString());
        const bool cancelled = action == ActionType::Cancel;
        // The token payment: dropped, its re-sends refused from then on.
        node.setLoss(LossyNode::Loss::DroppedThenRefused);
        const qint64 nonce = nextNonce(wallet);
        const QString recipient = send_test::freshAddress();
        const QString payment = run(web3_wallet_backend::Token::transferToken(brvn, recipient, QStringLiteral("1"),
                                                                              wallet.key, node.url(), BigInt(9898)));
        const std::optional<eth::SignedTransaction> bytes = eth::SentBytes::bytesOf(payment);
        ASSERT_TRUE(bytes.has_value()) << payment.toStdString();
        ASSERT_EQ(bytes->nonce, BigInt(nonce));
        run(db->addTransaction(brvnRowId, true, payment, from, recipient, QStringLiteral("1"), QStringLiteral("0.0001"),
                               QString::number(nonce), Status::Pending, false, stamp, bytes->rawText()));
        node.keepRefusingDropped();
        node.setLoss(LossyNode::Loss::None);
        // Two coin payments after it: passed on, they wait behind it. (The
        // chain's miner held while they are sent: ganache answers a send only
        // once it mined it.)
        net.chain().minerStop();
        QStringList behind;
        for (int i = 1; i <= 2; ++i) {
            eth::TxRequest request;
            request.to = eth::Address::parse(send_test::freshAddress());
            request.value = eth::parseEther(QStringLiteral("0.1"));
            const QString hash = run(eth::TxSender::send(eth::JsonRpcClient(QUrl(node.url())),
                                                         eth::PrivateKey::fromHex(wallet.key), BigInt(9898), request));
            const std::optional<eth::SignedTransaction> later = eth::SentBytes::bytesOf(hash);
            ASSERT_TRUE(later.has_value());
            EXPECT_EQ(later->nonce, BigInt(nonce + i)) << "the next nonce: the payment's is held";
            run(db->addTransaction(QString::number(ownChain().id), false, hash, from, request.to->toHex(),
                                   QStringLiteral("0.1"), QStringLiteral("0.000042"), QString::number(nonce + i),
                                   Status::Pending, false, stamp, later->rawText()));
            behind << hash;
        }
        net.chain().minerStart();
        run(earlier_run::resume()); // every pending row followed
        ASSERT_TRUE(spinUntil([&] {
            const std::optional<eth::FollowWord> word = eth::FollowWords::instance().of(payment);
            return word && word->answer == LossyNode::kResendRefusal;
        })) << "its re-sends refused";
        EXPECT_TRUE(net.chain().receipt(behind.first()).isEmpty()) << "held behind it";

        if (cancelled) {
            // A payment behind it says which one it waits for, and why.
            select(QStringLiteral("BRV"));
            TransactionItem *waiting = listed(behind.first());
            ASSERT_NE(waiting, nullptr);
            click(waiting);
            ASSERT_TRUE(spinUntil([this] { return topContent<TransactionDetailView>() != nullptr; }));
            const QString says = flows::waitsBehindText({payment.toLower(), BigInt(nonce), LossyNode::kResendRefusal});
            EXPECT_EQ(says, QStringLiteral("Waits behind %1 (nonce %2), which the node has not taken: "
                                           "transaction underpriced")
                                .arg(web3_wallet_backend::Utils::shortForm(payment, 8))
                                .arg(nonce));
            ASSERT_TRUE(spinUntil([&] {
                auto *word = topContent<TransactionDetailView>()->findChild<QLabel *>(QStringLiteral("lastWord"));
                return word && word->text().contains(says);
            }));
            flush();
            app_test::saveRender(*window, QStringLiteral("home_detail_waits_behind"));
            click(topContent<TransactionDetailView>()->findChild<ui::Header *>()->backButton());
            ASSERT_TRUE(spinUntil([this] { return topContent<TransactionDetailView>() == nullptr; }));
        }

        // The token row offers both, as a coin row does.
        select(QStringLiteral("BRVN"));
        ASSERT_TRUE(spinUntil([&] { return listed(payment) && listed(payment)->row().showPills(); }));
        const int coinsBefore = coinRows().size();
        const QString tokensQuery = QStringLiteral("SELECT hash, toAddress, value FROM tokenTrx ORDER BY id");
        const int tokensBefore = rows(tokensQuery).size();
        click(listed(payment)->findChild<QPushButton *>(cancelled ? QStringLiteral("cancelPill")
                                                                  : QStringLiteral("speedUpPill")));
        answerPin(send_test::kPin);
        QString replacement;
        ASSERT_TRUE(spinUntil([&] {
            replacement = cancelled
                              ? (coinRows().size() > coinsBefore ? coinRows().last().value(0) : QString())
                              : (rows(tokensQuery).size() > tokensBefore ? rows(tokensQuery).last().value(0) : QString());
            return isTransactionHash(replacement);
        }));
        // Stored before it leaves: sent once the toast says so.
        const QString toast = cancelled ? QStringLiteral("Transaction cancel successful")
                                        : QStringLiteral("Transaction speed up successful");
        ASSERT_TRUE(spinUntil([&] { return BrevaneToast::current() && BrevaneToast::current()->message() == toast; }));
        if (cancelled) {
            EXPECT_EQ(coinRows().last().mid(1, 3), (QStringList{from, from, "0"})) << "0 to the wallet itself";
        } else {
            EXPECT_EQ(rows(tokensQuery).last().mid(1), (QStringList{recipient, "1"})) << "the same payment";
            EXPECT_EQ(coinRows().size(), coinsBefore);
        }
        const QJsonObject sent = net.chain().transaction(replacement);
        EXPECT_EQ(sent.value("nonce").toString(), hexQuantity(nonce)) << "at the payment's own nonce";
        EXPECT_EQ(sent.value("to").toString(), cancelled ? from : brvn.toLower());
        EXPECT_EQ(sent.value("input").toString() == QLatin1String("0x"), cancelled) << "a cancel calls nothing";

        // Mined, and the payments behind it with it.
        ASSERT_EQ(net.chain().receipt(replacement).value("status").toString(), QStringLiteral("0x1"));
        for (const QString &later : std::as_const(behind))
            EXPECT_TRUE(spinUntil([&] {
                return net.chain().receipt(later).value("status").toString() == QLatin1String("0x1");
            })) << "mined behind it: "
                << later.toStdString();
        const QString replacementTable = cancelled ? QStringLiteral("coinTrx") : QStringLiteral("tokenTrx");
        ASSERT_TRUE(spinUntil([&] {
            return settled(replacementTable, replacement).value(0).mid(0, 2) == QStringList{"1", "0"};
        })) << settled(replacementTable, replacement).value(0).join(',').toStdString();
        EXPECT_TRUE(spinUntil([&] {
            return settled(QStringLiteral("tokenTrx"), payment) == Rows{{"2", "0", ""}};
        })) << settled(QStringLiteral("tokenTrx"), payment).value(0).join(',').toStdString();
        for (const QString &later : std::as_const(behind))
            EXPECT_TRUE(spinUntil([&] { return state(later).value(0).value(0) == QLatin1String("1"); }))
                << later.toStdString();
        EXPECT_EQ(tokenBalance(brvn, recipient), cancelled ? BigInt(0) : send_test::units(QStringLiteral("1")));
        EXPECT_EQ(nextNonce(wallet), nonce + 3) << "each mined once";
        EXPECT_TRUE(spinUntil([&] { return listed(payment) && listed(payment)->row().status == Status::Cancel; }));
    }
}

// A token payment pending in the node's pool, sped up through a node that
// answers no gas estimate (each one rate limited for good): the speed-up does
// what the payment does, so it keeps the payment's own gas limit and asks no
// estimate. It is mined, the tokens paid once, and the payment ends replaced.
TEST_F(ReplaceOnChain, ATokenSpeedUpKeepsThePaymentsGasLimitWhenNoEstimateCanBeMade)
{
    const send_test::TestWallet wallet = readyWallet();
    const QString from = wallet.row.walletAddress;
    const QString brvn = net.token(QStringLiteral("BRVN")).address;
    net.transferToken(QStringLiteral("BRVN"), from, send_test::units(QStringLiteral("5")));
    const qint64 nonce = nextNonce(wallet);
    const QString recipient = send_test::freshAddress();
    net.chain().minerStop();
    const QString payment = run(
        web3_wallet_backend::Token::transferToken(brvn, recipient, QStringLiteral("1"), wallet.key, rpc(), BigInt(9898)));
    const std::optional<eth::SignedTransaction> bytes = eth::SentBytes::bytesOf(payment);
    ASSERT_TRUE(bytes.has_value()) << payment.toStdString();
    run(db->addTransaction(brvnRowId, true, payment, from, recipient, QStringLiteral("1"), QStringLiteral("0.0001"),
                           QString::number(nonce), Status::Pending, false,
                           QString::number(QDateTime::currentMSecsSinceEpoch()), bytes->rawText()));
    const QString paymentGas = net.chain().transaction(payment).value("gas").toString();
    ASSERT_FALSE(paymentGas.isEmpty()) << "pending in the node's pool";

    testing_support::RateLimitedNode node(net.chain().rpcUrl(),
                                          testing_support::RateLimitedNode::method(QStringLiteral("eth_estimateGas")));
    node.setLimited(true);
    reachOwnChainThrough(node.url());
    Chain limited = ownChain();
    limited.primaryRPCUrl = node.url();
    home()->onNodeSelect(limited);
    // (Once its assets are listed again: the network's selection then
    // selects its coin.)
    ASSERT_TRUE(spinUntil([this] {
        return std::any_of(home()->assets().cbegin(), home()->assets().cend(),
                           [](const AssetsModel &a) { return a.ticker == QLatin1String("BRVN"); });
    }));
    home()->onSelectAsset(asset(ownChain(), QStringLiteral("BRVN")));
    ASSERT_TRUE(
        spinUntil([this] { return home()->selectedAsset() && home()->selectedAsset()->ticker == QLatin1String("BRVN"); }));
    ASSERT_TRUE(spinUntil([&] { return listed(payment) && listed(payment)->row().showPills(); }));
    const QString tokensQuery = QStringLiteral("SELECT hash FROM tokenTrx ORDER BY id");
    const qsizetype before = rows(tokensQuery).size();
    click(listed(payment)->findChild<QPushButton *>(QStringLiteral("speedUpPill")));
    answerPin(send_test::kPin);
    QString speedUp;
    ASSERT_TRUE(spinUntil([&] {
        speedUp = rows(tokensQuery).size() > before ? rows(tokensQuery).last().value(0) : QString();
        return isTransactionHash(speedUp);
    }));
    ASSERT_TRUE(spinUntil([] {
        return BrevaneToast::current()
               && BrevaneToast::current()->message() == QLatin1String("Transaction speed up successful");
    })) << (BrevaneToast::current() ? BrevaneToast::current()->message().toStdString() : std::string());
    const QJsonObject sent = net.chain().transaction(speedUp);
    EXPECT_EQ(sent.value("gas").toString(), paymentGas) << "the payment's own gas limit";
    EXPECT_EQ(node.limitedCalls(), 0) << "no estimate asked";

    net.chain().minerStart();
    EXPECT_TRUE(spinUntil([&] { return net.chain().receipt(speedUp).value("status").toString() == QLatin1String("0x1"); }));
    EXPECT_TRUE(net.chain().receipt(payment).isEmpty());
    EXPECT_EQ(tokenBalance(brvn, recipient), send_test::units(QStringLiteral("1"))) << "paid once";
    EXPECT_TRUE(spinUntil([&] {
        return rows(QStringLiteral("SELECT status, userAction, fee FROM tokenTrx WHERE hash = '%1'").arg(payment.toLower()))
               == Rows{{"2", "0", ""}};
    }));
}
