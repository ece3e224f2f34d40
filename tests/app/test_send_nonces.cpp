// The nonces of payments made through the send screen on the profile's
// chain, behind nodes whose word on them is wrong: a payment refused while a
// later one waits for its answer, a count that lags the chain, a stored row
// kept without its bytes, a count that lies once or runs ahead a while; and
// after the chain went back.
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include "ReplaceFixture.h"
#include "ToastLog.h"
#include "app/flows/FollowedWait.h"
#include "app/flows/WriteWait.h"
#include "app/modules/home/detail/OffChainWord.h"
#include "app/modules/home/detail/TransactionDetailView.h"
#include "app/modules/send/TransactionLoading.h"
#include "app/routing/ControllerRegistry.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/ReceiptPoller.h"
#include "core/eth/SentBytes.h"
#include "core/eth/SentFollow.h"
#include "core/eth/TxSender.h"
#include "core/utils/Web3Utils.h"
#include "support/Ganache.h"
#include "support/LossyNode.h"
#include "ui/overlay/OverlayHost.h"

namespace test_send_nonces {

using app_test::spinUntil;
using send_test::freshAddress;
using send_test::kPin;
using send_test::units;
using testing_support::LossyNode;

class SendNoncesTest : public replace_test::ReplaceTest
{
protected:
    // The profile's chain reached through `node`.
    Chain chainThrough(const LossyNode &node)
    {
        Chain chain = ownChain();
        chain.primaryRPCUrl = node.url();
        return chain;
    }
    // A fresh wallet with 2 BRV.
    send_test::TestWallet fundedWallet()
    {
        const send_test::TestWallet wallet = addWallet();
        fundCoin(wallet.row.walletAddress, QStringLiteral("2"));
        return wallet;
    }
    // A payment of `amount` BRV to `to` on the screen, up to the PIN given;
    // answers its controller.
    QPointer<SendController> pay(const send_test::TestWallet &wallet, const Chain &chain, const QString &to,
                                 const QString &amount)
    {
        QPointer<SendController> controller = openSend(wallet.row, chain, asset(chain, QStringLiteral("BRV")));
        controller->onAddressChange(to);
        controller->getAmountBS();
        EXPECT_TRUE(spinUntil([&] { return controller && controller->isBalanceExact(); }));
        for (QChar key : amount) {
            if (key == QLatin1Char('.'))
                controller->leftButtonFunc();
            else
                controller->onKeyTap(QString(key));
        }
        toConfirmation();
        confirmWithPin(kPin);
        return controller;
    }
    // The wallet started again on its data folder, the home screen shown.
    void reopenHome()
    {
        restartStores();
        openWindow();
        nav().push(QStringLiteral("/home"));
        app_test::flush();
    }
    // The history import's match of the row of `hash`: the explorer's view
    // of it written over it (isNotified 1).
    void importAsTheExplorerLists(const QString &hash)
    {
        const QStringList row = rows(QStringLiteral("SELECT assetId, fromAddress, toAddress, value, fee, nonce, status, "
                                                    "createdAT FROM coinTrx WHERE hash = '%1'")
                                         .arg(hash))
                                    .value(0);
        CoinTrxCompanion listed;
        listed.assetId = row.value(0);
        listed.hash = hash;
        listed.fromAddress = row.value(1);
        listed.toAddress = row.value(2);
        listed.value = row.value(3);
        listed.fee = row.value(4);
        listed.nonce = row.value(5);
        listed.status = std::optional<qint64>(row.value(6).toLongLong());
        listed.userAction = std::optional<qint64>(0);
        listed.isNotified = std::optional<qint64>(1);
        listed.createdAT = std::optional<QString>(row.value(7));
        const Database::ImportCounts counts = run(db->importCompanions(QList<CoinTrxCompanion>{listed}));
        ASSERT_EQ(counts.updated, 1);
        ASSERT_EQ(rows(QStringLiteral("SELECT isNotified FROM coinTrx WHERE hash = '%1'").arg(hash)).value(0).value(0),
                  QStringLiteral("1"));
    }
    // The rows of the coin table: hash, nonce, status, stamp, bytes.
    QList<QStringList> coinRows()
    {
        return rows(QStringLiteral("SELECT hash, nonce, status, createdAT, ifnull(rawTx, '') FROM coinTrx ORDER BY id"));
    }
    QString minedCount(const QString &address)
    {
        return net.chain().rpc("eth_getTransactionCount", {address, "latest"}).toString();
    }
    bool allConfirmed(const QStringList &hashes)
    {
        for (const QStringList &row : coinRows())
            if (hashes.contains(row.value(0)) && row.value(2) != QLatin1String("1"))
                return false;
        return true;
    }
    // What the detail of `hash`'s row on the home screen says under its
    // status, once it is open ("<none>" without such a line), rendered as
    // `render` when given; the detail is closed again.
    QString detailWord(const QString &hash, const QString &render = {})
    {
        TransactionItem *item = listed(hash);
        if (!item)
            return QStringLiteral("<not listed>");
        click(item);
        TransactionDetailView *detail = nullptr;
        spinUntil([&] {
            ui::OverlayEntry *top = window->overlay()->top();
            detail = top ? qobject_cast<TransactionDetailView *>(top->content()) : nullptr;
            return detail != nullptr;
        });
        if (!detail)
            return QStringLiteral("<no detail>");
        app_test::flush();
        auto *word = detail->findChild<QLabel *>(QStringLiteral("lastWord"));
        const QString said = word ? word->text() : QStringLiteral("<none>");
        if (!render.isEmpty())
            app_test::saveRender(*window, render);
        QTest::keyClick(detail, Qt::Key_Escape);
        spinUntil([this] { return !window->overlay()->top(); });
        return said;
    }
};

// A payment still on its way (the overlay left before the answer) when the
// next one is made: the next one waits, saying for whose answer; the first
// is refused ("transaction underpriced"), and the next takes its nonce, so
// nothing waits behind an empty one and the payment the node took is mined
// once.
TEST_F(SendNoncesTest, APaymentMadeWhileTheOneBeforeItIsRefusedTakesItsNonce)
{
    LossyNode node(net.chain().rpcUrl());
    const Chain chain = chainThrough(node);
    const send_test::TestWallet wallet = fundedWallet();
    const QString to = freshAddress();

    node.holdNextSend();
    QPointer<SendController> first = pay(wallet, chain, to, QStringLiteral("0.1"));
    ASSERT_TRUE(spinUntil([&] { return node.holdsASend(); }));
    const QString held = coinRows().value(0).value(0);
    ASSERT_TRUE(isTransactionHash(held));
    ASSERT_TRUE(first && first->canLeaveWaiting());
    first->leaveWaiting();
    ASSERT_TRUE(spinUntil([&] { return nav().routeStack() == QStringList{QStringLiteral("/home")}; }));

    app_test::ToastLog toasts;
    QPointer<SendController> second = pay(wallet, chain, to, QStringLiteral("0.2"));
    const QString said = flows::WriteWait::turnNote(QStringLiteral("transaction"), held); // names it as the toasts do
    EXPECT_TRUE(said.contains(web3_wallet_backend::Utils::shortForm(held, 8)));
    ASSERT_TRUE(spinUntil([&] { return second && second->waitingNote() == said; }));
    app_test::flush();
    auto *loading = topContent<TransactionLoading>();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->note()->text(), said);
    app_test::saveRender(*window, QStringLiteral("send_waits_for_the_one_before"));

    node.refuseHeld();
    waitForOutcome();
    QList<QStringList> stored = coinRows();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_FALSE(isTransactionHash(stored[0][0])) << "the refused one keeps the node's word";
    EXPECT_EQ(stored[0][2], QStringLiteral("3"));
    const QString paid = stored[1][0];
    EXPECT_EQ(stored[1][1], QStringLiteral("0")) << "the refused one's nonce";
    ASSERT_TRUE(spinUntil([&] { return allConfirmed({paid}); }));
    EXPECT_EQ(minedCount(wallet.row.walletAddress), QStringLiteral("0x1"));
    EXPECT_EQ(net.coinBalance(9898, to), units("0.2"));
    EXPECT_EQ(node.sent(), QStringList{paid}) << "the one the node took, once";
}

// A node whose count lags its own chain by a block: the same payment made
// again once the first was mined is a payment of its own at the next nonce,
// and the first row stays as it was, Confirmed or Failed by its receipt; so
// too once the history import matched the first row (writing over it as the
// explorer lists it) and the wallet started again.
TEST_F(SendNoncesTest, TheSamePaymentAgainBehindALaggingCountIsANewPayment)
{
    LossyNode node(net.chain().rpcUrl());
    node.lagCountByABlock();
    const Chain chain = chainThrough(node);
    for (const bool imported : {false, true})
        for (const QString ended : {"1", "3"}) {
            SCOPED_TRACE((ended + (imported ? QStringLiteral(", imported, a restart") : QString())).toStdString());
            const send_test::TestWallet wallet = fundedWallet();
            const QString to = freshAddress();
            (void)pay(wallet, chain, to, QStringLiteral("0.1"));
            waitForOutcome();
            ASSERT_TRUE(spinUntil([&] { return coinRows().value(0).value(2) == QLatin1String("1"); }));
            if (ended == QLatin1String("3")) // as a reverted receipt leaves it
                exec(QStringLiteral("UPDATE coinTrx SET status = 3"));
            if (imported) {
                importAsTheExplorerLists(coinRows().value(0).value(0));
                reopenHome();
            }
            const QStringList first = coinRows().value(0);

            app_test::ToastLog toasts;
            (void)pay(wallet, chain, to, QStringLiteral("0.1"));
            waitForOutcome();
            ASSERT_TRUE(toasts.messages.contains(SendController::kSentToast)) << toasts.joined().toStdString();
            const QList<QStringList> stored = coinRows();
            ASSERT_EQ(stored.size(), 2) << "a row for each payment";
            EXPECT_EQ(stored[0], first) << "its status and stamp untouched";
            EXPECT_NE(stored[1][0], first[0]);
            EXPECT_EQ(stored[1][1], QStringLiteral("1")) << "the next nonce";
            ASSERT_TRUE(spinUntil([&] { return allConfirmed({stored[1][0]}); }));
            EXPECT_EQ(minedCount(wallet.row.walletAddress), QStringLiteral("0x2")) << "both mined";
            EXPECT_EQ(net.coinBalance(9898, to), units("0.2"));
            exec(QStringLiteral("DELETE FROM coinTrx"));
        }
}

// A followed row without bytes (a row of an earlier version) while the
// same payment is made again, signed to its very hash: it is that row's
// payment, which stays Pending and followed under its hash, keeps its stamp
// and now its bytes, and is mined once.
TEST_F(SendNoncesTest, TheSamePaymentAsAPendingRowWithoutBytesIsThatRowsPayment)
{
    const Chain chain = ownChain();
    const send_test::TestWallet wallet = fundedWallet();
    const QString to = freshAddress();
    net.chain().minerStop();
    (void)pay(wallet, chain, to, QStringLiteral("0.1"));
    waitForOutcome();
    const QStringList first = coinRows().value(0);
    ASSERT_EQ(first.value(2), QStringLiteral("0"));
    // As a row of an earlier version, at a start that read no bytes.
    exec(QStringLiteral("UPDATE coinTrx SET rawTx = NULL"));
    eth::SentBytes::clear();

    app_test::ToastLog toasts;
    (void)pay(wallet, chain, to, QStringLiteral("0.1"));
    ASSERT_TRUE(spinUntil([&] { return toasts.saysFollowed(first[0]); })) << toasts.joined().toStdString();
    EXPECT_TRUE(toasts.joined().contains(QStringLiteral("the very transaction already waiting")));
    QList<QStringList> stored = coinRows();
    ASSERT_EQ(stored.size(), 1) << "no second row";
    EXPECT_EQ(stored[0].mid(0, 4), first.mid(0, 4)) << "Pending under its hash, its stamp kept";
    EXPECT_FALSE(stored[0][4].isEmpty()) << "its bytes kept now";
    EXPECT_TRUE(eth::SentBytes::bytesOf(first[0]).has_value()) << "followed";

    net.chain().minerStart();
    ASSERT_TRUE(spinUntil([&] { return allConfirmed({first[0]}); }));
    EXPECT_EQ(minedCount(wallet.row.walletAddress), QStringLiteral("0x1"));
    EXPECT_EQ(net.coinBalance(9898, to), units("0.1"));
}

// A node that lies once about the count (5 while the chain is at 0) and is
// honest afterwards: the payment signed at 5 cannot be mined before 0-4 are,
// and its row's detail says so, as the payments after it fill them; they are
// mined, and so then is it. A lie of 2^64-1 signs nothing, and the user is
// told why.
TEST_F(SendNoncesTest, PaymentsAfterALiedCountAreMined)
{
    // Ganache answers a send only once it is mined: the payment signed at 5
    // has no answer, and the next one waits for its turn until that
    // broadcast's bound ends it.
    const std::chrono::milliseconds usualBound = eth::TxSender::waitBound();
    eth::TxSender::setWaitBound(std::chrono::seconds(3));
    const auto restoreBound = qScopeGuard([usualBound] { eth::TxSender::setWaitBound(usualBound); });
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250)); // its turns read the count
    LossyNode node(net.chain().rpcUrl());
    const Chain chain = chainThrough(node);
    const send_test::TestWallet wallet = fundedWallet();
    const QString to = freshAddress();

    node.lieAboutCountOnce(QStringLiteral("0xffffffffffffffff"));
    app_test::ToastLog toasts;
    QPointer<SendController> controller = pay(wallet, chain, to, QStringLiteral("0.1"));
    waitForOutcome(1);
    EXPECT_TRUE(toasts.joined().contains(QStringLiteral("nothing was signed"))) << toasts.joined().toStdString();
    EXPECT_EQ(node.callsMentioning(QStringLiteral("eth_sendRawTransaction")), 0);

    // Confirmed again: the node now says 5 once.
    ASSERT_TRUE(spinUntil([this] { return confirmation() != nullptr; }));
    node.lieAboutCountOnce(QStringLiteral("0x5"));
    confirmWithPin(kPin);
    ASSERT_TRUE(spinUntil([&] { return node.callsMentioning(QStringLiteral("eth_sendRawTransaction")) == 1; }));
    ASSERT_TRUE(spinUntil(
        [&] { return !controller || controller->trxStatus() == TrXStatus::Done || controller->canLeaveWaiting(); }));
    if (controller && controller->canLeaveWaiting())
        controller->leaveWaiting(); // followed: the chain will not mine it before 0-4
    ASSERT_TRUE(spinUntil([&] { return nav().routeStack() == QStringList{QStringLiteral("/home")}; }));
    const QString lied = coinRows().value(1).value(0);
    ASSERT_EQ(coinRows().value(1).value(1), QStringLiteral("5"));
    const auto waitsFor = [](qint64 first) { return flows::waitsForText({eth::NonceSpan{BigInt(first), BigInt(4)}}); };
    QString said;
    ASSERT_TRUE(spinUntil([&] {
        return (said = detailWord(lied, QStringLiteral("send_waits_for_empty_nonces"))).contains(waitsFor(0));
    })) << said.toStdString();

    QStringList paid;
    for (const QString amount : {"0.2", "0.3"}) {
        (void)pay(wallet, chain, to, amount);
        waitForOutcome();
        paid << coinRows().last().value(0);
    }
    const QList<QStringList> stored = coinRows();
    ASSERT_EQ(stored.size(), 4);
    EXPECT_FALSE(isTransactionHash(stored[0][0])) << "the refusal, as a failed send";
    EXPECT_EQ(stored[2][1], QStringLiteral("0"));
    EXPECT_EQ(stored[3][1], QStringLiteral("1"));
    ASSERT_TRUE(spinUntil([&] { return allConfirmed(paid); }));
    ASSERT_TRUE(spinUntil([&] { return (said = detailWord(lied)).contains(waitsFor(2)); })) << said.toStdString();

    // The rest filled by writes made elsewhere in the wallet.
    for (int i = 0; i < 3; ++i) {
        eth::TxRequest later;
        later.to = eth::Address::parse(to);
        later.value = units("0.01");
        const QString hash = run(eth::TxSender::send(eth::JsonRpcClient(QUrl(node.url())),
                                                     eth::PrivateKey::fromHex(wallet.key), BigInt(9898), later));
        ASSERT_TRUE(isTransactionHash(hash)) << hash.toStdString();
    }
    ASSERT_TRUE(spinUntil([&] { return allConfirmed({lied}); })) << "mined once the nonces below it were";
    EXPECT_EQ(minedCount(wallet.row.walletAddress), QStringLiteral("0x6"));
    EXPECT_EQ(net.coinBalance(9898, to), units("0.63"));
    EXPECT_EQ(detailWord(lied), QStringLiteral("<none>"));
}

// The follows' rule for a nonce taken (several reads some time apart) at a
// test's pace, and a receipt wait that gives up soon, so that a follow takes
// a fresh payment over.
class QuickSettling
{
public:
    QuickSettling()
    {
        eth::sentFollowTimings().settleSpan = std::chrono::milliseconds(300);
        eth::ReceiptPoller::shared().setTimings({std::chrono::milliseconds(20), std::chrono::milliseconds(300)});
    }
    ~QuickSettling()
    {
        eth::sentFollowTimings().settleSpan = m_span;
        eth::ReceiptPoller::shared().setTimings({std::chrono::milliseconds(20), std::chrono::minutes(10)});
    }

private:
    std::chrono::milliseconds m_span = eth::sentFollowTimings().settleSpan;
};

// A node whose latest count runs ahead of its chain (10) for a while: the
// follow of a payment it dropped ends with its nonce taken, and the next
// payment, once the node's count is honest again, takes that very nonce and
// is mined, in the same run and after a restart.
TEST_F(SendNoncesTest, ACountThatRanAheadLeavesTheNextPaymentTheChainsNonce)
{
    const QuickSettling quick;
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a restart" : "in the same run");
        LossyNode node(net.chain().rpcUrl());
        const Chain chain = chainThrough(node);
        const send_test::TestWallet wallet = fundedWallet();
        const QString to = freshAddress();
        node.setLoss(LossyNode::Loss::Dropped);
        node.setLatestCount(QStringLiteral("0xa"));
        (void)pay(wallet, chain, to, QStringLiteral("0.1"));
        waitForOutcome();
        ASSERT_TRUE(spinUntil([&] { return coinRows().value(0).value(2) == QLatin1String("3"); }))
            << "its nonce taken, as the node's count says";
        node.setLatestCount(QString());
        node.setLoss(LossyNode::Loss::None);
        if (restart)
            reopenHome();

        (void)pay(wallet, chain, to, QStringLiteral("0.2"));
        waitForOutcome();
        const QList<QStringList> stored = coinRows();
        ASSERT_EQ(stored.size(), 2);
        EXPECT_EQ(stored[1][1], QStringLiteral("0")) << "the chain's nonce, not one past the dropped payment's";
        ASSERT_TRUE(spinUntil([&] { return allConfirmed({stored[1][0]}); }));
        EXPECT_EQ(minedCount(wallet.row.walletAddress), QStringLiteral("0x1"));
        EXPECT_EQ(net.coinBalance(9898, to), units("0.2"));
        exec(QStringLiteral("DELETE FROM coinTrx"));
    }
}

// Two payments mined, then the chain goes back before them: reverted to a
// snapshot (and moving on past their blocks, as a reorg's new branch does,
// or standing still below them), or a local network started afresh under the
// same chain id while the wallet keeps its store. The next two payments are
// signed at the chain's nonces and mined; the old rows are told they are no
// longer on the chain, in the same run and after a restart.
TEST_F(SendNoncesTest, PaymentsAfterTheChainWentBackAreMinedAtItsNonces)
{
    const QuickSettling quick;
    const struct
    {
        const char *name;
        bool fresh;   // a new chain, else a revert of this one
        int movedOn;  // blocks mined after the revert
        bool restart; // the wallet started again before the next payments
    } cases[] = {
        {"reverted, the chain moving on past them", false, 2, false},
        {"reverted, the chain standing still before them", false, 0, false},
        {"reverted, after a restart", false, 0, true},
        {"a fresh network, after a restart", true, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const send_test::TestWallet wallet = fundedWallet();
        const QString to = freshAddress();
        const QString snapshot = net.chain().snapshot();
        QStringList old;
        for (const QString amount : {"0.1", "0.2"}) {
            (void)pay(wallet, ownChain(), to, amount);
            waitForOutcome();
            old << coinRows().last().value(0);
        }
        ASSERT_TRUE(spinUntil([&] { return allConfirmed(old); }));
        std::unique_ptr<testing_support::Ganache> afresh;
        if (c.fresh) {
            testing_support::Ganache::Options options;
            options.chainId = 9898;
            afresh = std::make_unique<testing_support::Ganache>(options);
            (void)afresh->sendTransaction(4, wallet.row.walletAddress, units("2"));
            reachOwnChainThrough(afresh->rpcUrl());
        } else {
            net.chain().revert(snapshot);
            for (int block = 0; block < c.movedOn; ++block)
                net.chain().mine();
        }
        if (c.restart)
            reopenHome();
        const testing_support::Ganache &chain = c.fresh ? *afresh : net.chain();

        QStringList paid;
        for (const QString amount : {"0.3", "0.4"}) {
            (void)pay(wallet, ownChain(), to, amount);
            waitForOutcome();
            paid << coinRows().last().value(0);
        }
        const QList<QStringList> stored = coinRows();
        ASSERT_EQ(stored.size(), 4);
        EXPECT_EQ(stored[2][1], QStringLiteral("0")) << "the chain's nonces";
        EXPECT_EQ(stored[3][1], QStringLiteral("1"));
        ASSERT_TRUE(spinUntil([&] { return allConfirmed(paid); }));
        EXPECT_EQ(chain.rpc("eth_getTransactionCount", {wallet.row.walletAddress, "latest"}).toString(),
                  QStringLiteral("0x2"));
        EXPECT_EQ(chain.balance(to), units("0.7"));
        EXPECT_EQ(rows(QStringLiteral("SELECT hash FROM coinTrx WHERE leftChain = 1 ORDER BY id")),
                  (QList<QStringList>{{old[0]}, {old[1]}}))
            << "the old rows told";
        for (const QString &hash : old)
            EXPECT_EQ(home_detail::offChainWord(hash), home_detail::kOffChainWord);
        EXPECT_EQ(home_detail::offChainWord(paid[0]), QString());
        exec(QStringLiteral("DELETE FROM coinTrx"));
        if (c.fresh)
            reachOwnChainThrough(net.chain().rpcUrl());
    }
}

} // namespace test_send_nonces
