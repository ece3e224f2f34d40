// Sends on the profile's chain with a fixture store and a scripted PIN: what
// arrives on chain and what is stored, a token with its own decimals, and a
// send the node refuses (failed row, the confirmation again with the same
// fee, one row per confirmed attempt).
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QSet>

#include "SendFixture.h"
#include "ToastLog.h"
#include "app/flows/ReadWait.h"
#include "app/flows/SentFollows.h"
#include "app/modules/send/TransactionLoading.h"
#include "app/routing/ControllerRegistry.h"
#include "app/startup/EarlierRun.h"
#include "core/decimal/NumberText.h"
#include "core/eth/Address.h"
#include "core/eth/FollowWord.h"
#include "core/eth/Hex.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/ReceiptPoller.h"
#include "core/eth/TxSender.h"
#include "core/eth/Units.h"
#include "core/utils/Web3Utils.h"
#include "support/ChainRelay.h"
#include "support/Deploy.h"
#include "support/HttpFake.h"
#include "support/LogCapture.h"
#include "support/LossyNode.h"
#include "support/RateLimitedNode.h"
#include "support/ShortRateLimitWaits.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/Header.h"

using app_test::flush;
using app_test::spinUntil;
using send_test::freshAddress;
using send_test::kPin;
using send_test::units;
using testing_support::RateLimitedNode;

namespace {

class SendChainTest : public send_test::SendTest
{
protected:
    // Types the amount with the controller's keys, as the keypad does.
    void typeAmount(SendController *controller, const QString &amount)
    {
        for (QChar key : amount) {
            if (key == QLatin1Char('.'))
                controller->leftButtonFunc();
            else
                controller->onKeyTap(QString(key));
        }
    }
    // Sends `count` small transfers from `wallet` outside the screen, so
    // that its next send is signed at nonce `count`.
    void sendEarlier(const send_test::TestWallet &wallet, int count)
    {
        for (int i = 0; i < count; ++i) {
            eth::TxRequest request;
            request.to = eth::Address::parse(freshAddress());
            request.value = eth::parseEther(QStringLiteral("0.01"));
            (void)run(eth::TxSender::send(eth::JsonRpcClient(QUrl(ownChain().primaryRPCUrl)),
                                          eth::PrivateKey::fromHex(wallet.key), eth::chainIdFromText(ownChain().chainId),
                                          request)); // the hash is not needed
        }
    }
    QString feeShown() const { return confirmation()->rowAmounts().value(1)->texts().join(QString()); }
    // A fresh wallet (kept in `sender` when given) with 2 BRV on `chain`
    // sends 1 BRV to a fresh address, up to the amount dialog with the
    // amount typed; answers the recipient.
    QString coinSendUpToAmount(const Chain &chain, send_test::TestWallet *sender = nullptr)
    {
        const send_test::TestWallet wallet = addWallet();
        if (sender)
            *sender = wallet;
        fundCoin(wallet.row.walletAddress, QStringLiteral("2"));
        const QString to = freshAddress();
        SendController *controller = openSend(wallet.row, chain, asset(chain, QStringLiteral("BRV")));
        controller->onAddressChange(to);
        controller->getAmountBS();
        EXPECT_TRUE(spinUntil([&] { return controller->isBalanceExact(); }));
        typeAmount(controller, QStringLiteral("1"));
        return to;
    }
    // The same, up to the confirmation.
    QString coinSendUpToConfirmation(const Chain &chain, send_test::TestWallet *sender = nullptr)
    {
        const QString to = coinSendUpToAmount(chain, sender);
        toConfirmation();
        return to;
    }
    // A fresh wallet's send of 1 BRV through `node`, whose answer is lost
    // (`loss`; with the chain's miner stopped, what reaches the chain stays
    // pending): the overlay waits for it, followed. Answers its hash.
    QString followedSendWaiting(testing_support::LossyNode &node, const Chain &chain, send_test::TestWallet &sender,
                                testing_support::LossyNode::Loss loss = testing_support::LossyNode::Loss::BadGateway)
    {
        node.setLoss(loss);
        (void)coinSendUpToConfirmation(chain, &sender); // the recipient is not needed
        QPointer<SendController> controller = ControllerRegistry::instance().findBuilt<SendController>();
        net.chain().minerStop();
        confirmWithPin(kPin);
        EXPECT_TRUE(spinUntil([&] { return controller && !controller->followedNote().isEmpty(); }));
        flush();
        return trxRows(QStringLiteral("coinTrx")).value(0).value(0);
    }
    // The followed waiting overlay, while it shows.
    TransactionLoading *followedOverlay() const
    {
        auto *loading = topContent<TransactionLoading>();
        auto *controller = ControllerRegistry::instance().findBuilt<SendController>();
        return loading && controller && !controller->followedNote().isEmpty() ? loading : nullptr;
    }
};

} // namespace

TEST_F(SendChainTest, SendsArriveAndAreStoredPendingThenConfirmed)
{
    const Chain chain = ownChain();
    const QString six = testing_support::deployTestContract(net.chain(), QStringLiteral("SixDecimalToken"),
                                                            {"Six Decimals", "SIX", BigInt(1000000000)}, 4);
    run(db->addToken(QStringLiteral("Six Decimals"), QStringLiteral("SIX"), std::nullopt, 6, six, QStringLiteral("9898")));
    const QString brvn = net.token(QStringLiteral("BRVN")).address;

    const struct
    {
        QString ticker;
        QString typed;
        BigInt arrives; // in the asset's own units
        QString table;
        int earlierSends; // the wallet's sends before this one: its nonce
    } cases[] = {
        {"BRV", "1.", units("1"), "coinTrx", 3},
        {"BRVN", "2.5", units("2.5"), "tokenTrx", 0},
        {"SIX", "1.5", BigInt(1500000), "tokenTrx", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ticker.toStdString());
        const send_test::TestWallet wallet = addWallet();
        const QString from = wallet.row.walletAddress;
        fundCoin(from, QStringLiteral("2"));
        net.transferToken(QStringLiteral("BRVN"), from, units("5"), 1);
        fundToken(six, from, BigInt(10000000), 4);
        sendEarlier(wallet, c.earlierSends);
        const QString to = freshAddress();
        const QString toMixedCase = eth::Address::parse(to).toChecksumHex();
        const QString contract = c.ticker == QLatin1String("SIX") ? six : brvn;
        auto arrived = [&] {
            return c.ticker == QLatin1String("BRV") ? net.coinBalance(9898, to) : tokenBalance(contract, to);
        };

        SendController *controller = openSend(wallet.row, chain, asset(chain, c.ticker));
        controller->onAddressChange(QStringLiteral(" ") + toMixedCase + QStringLiteral(" "));
        ASSERT_TRUE(controller->isAddressValid());
        controller->getAmountBS();
        ASSERT_TRUE(spinUntil([&] { return controller->isBalanceExact(); }));
        typeAmount(controller, c.typed);
        ASSERT_TRUE(controller->sbe());
        toConfirmation();
        const double fee = controller->gasFee();
        EXPECT_GT(fee, 0.0);

        net.chain().minerStop(); // so the row is seen pending
        confirmWithPin(kPin);
        waitForOutcome();
        EXPECT_EQ(nav().routeStack(), QStringList{QStringLiteral("/home")});
        ASSERT_NE(BrevaneToast::current(), nullptr);
        EXPECT_EQ(BrevaneToast::current()->message(), SendController::kSentToast);

        const QList<QStringList> stored = trxRows(c.table);
        ASSERT_EQ(stored.size(), 1);
        const QString hash = stored[0][0];
        EXPECT_TRUE(isTransactionHash(hash));
        EXPECT_EQ(hash, hash.toLower());
        EXPECT_EQ(stored[0].mid(1), (QStringList{from, to, c.typed, doubleText(fee), QString::number(c.earlierSends), "0"}))
            << "the row holds the nonce the send was signed with";
        EXPECT_TRUE(net.chain().receipt(hash).isEmpty()) << "sent, not yet mined";
        EXPECT_FALSE(net.chain().transaction(hash).isEmpty());

        net.chain().minerStart();
        ASSERT_TRUE(spinUntil([&] { return trxRows(c.table).value(0).value(6) == QLatin1String("1"); }))
            << "the receipt confirms the stored row";
        EXPECT_EQ(arrived(), c.arrives);
        exec(QStringLiteral("DELETE FROM ") + c.table);
    }
}

TEST_F(SendChainTest, RefusedSendStoresAFailedRowAndOffersTheSameFeeAgain)
{
    const Chain chain = ownChain();
    const send_test::TestWallet wallet = addWallet();
    fundCoin(wallet.row.walletAddress, QStringLiteral("0.01"));
    SendController *controller = openSend(wallet.row, chain, asset(chain, QStringLiteral("BRV")));
    controller->onAddressChange(freshAddress());
    controller->getAmountBS();
    ASSERT_TRUE(spinUntil([&] { return controller->isBalanceExact(); }));
    typeAmount(controller, QStringLiteral("0.01")); // all of it: nothing is left for the fee
    ASSERT_TRUE(controller->sbe());
    toConfirmation();
    const double fee = controller->gasFee();
    const QString shown = feeShown();

    confirmWithPin(kPin);
    waitForOutcome(1);
    ASSERT_NE(BrevaneToast::current(), nullptr);
    const QString error = BrevaneToast::current()->message();
    EXPECT_TRUE(error.startsWith(QStringLiteral("Transfer Error: "))) << error.toStdString();
    QList<QStringList> stored = trxRows(QStringLiteral("coinTrx"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0], error.toLower());
    EXPECT_EQ(stored[0].value(3), QStringLiteral("0.01"));
    EXPECT_EQ(stored[0].value(6), QStringLiteral("3"));

    // The confirmation again, with the fee of the failed attempt.
    ASSERT_TRUE(spinUntil([this] { return confirmation() != nullptr; }));
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/send"));
    EXPECT_EQ(controller->gasFee(), fee);
    EXPECT_EQ(feeShown(), shown);

    // Two taps on Confirm before the PIN is given: one PIN sheet, one attempt.
    QPushButton *confirm = confirmation()->confirmButton();
    confirm->click();
    confirm->click();
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    int sheets = 0;
    for (ui::OverlayEntry *entry : window->overlay()->entries())
        sheets += qobject_cast<ui::PinSheet *>(entry->content()) ? 1 : 0;
    EXPECT_EQ(sheets, 1);
    for (QChar digit : kPin)
        pinSheet()->typeDigit(QString(digit));
    waitForOutcome(2);
    ASSERT_TRUE(spinUntil([this] { return confirmation() != nullptr; }));
    app_test::flush();
    EXPECT_EQ(attempts, 2);
    stored = trxRows(QStringLiteral("coinTrx"));
    EXPECT_EQ(stored.size(), 2) << "one row per confirmed attempt";
    EXPECT_EQ(
        net.chain().rpc(QStringLiteral("eth_getTransactionCount"), {wallet.row.walletAddress, QStringLiteral("pending")}),
        QJsonValue(QStringLiteral("0x0")));
}

// A send whose broadcast the node took and whose answer was then lost, or
// that it answered with an error while holding it: the row is Pending under
// the transaction's own hash, the user is told that it is followed, and the
// waiting overlay stays with that notice, never the success check, until its
// receipt confirms it; then the success check and the home screen. One
// transaction on chain, and the send is not offered again.
TEST_F(SendChainTest, ASendWhoseAnswerIsLostShowsSuccessOnlyOnceMined)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    Chain chain = ownChain();
    chain.primaryRPCUrl = node.url();
    const testing_support::ShortRpcTimeout shortTimeout; // the silent node's wait
    bool rendered = false;
    for (const LossyNode::Loss loss : testing_support::kEveryLoss) {
        SCOPED_TRACE(testing_support::lossName(loss));
        node.setLoss(loss);
        const bool minedFirst = testing_support::minedBeforeAnswer(loss);
        const QString to = coinSendUpToConfirmation(chain);
        QPointer<SendController> controller = ControllerRegistry::instance().findBuilt<SendController>();

        const qsizetype before = node.sent().size();
        if (!minedFirst)
            net.chain().minerStop();
        app_test::ToastLog toasts;
        confirmWithPin(kPin);
        ASSERT_TRUE(spinUntil([&] { return node.sent().size() == before + 1; }));
        const QString own = node.sent().last();
        ASSERT_TRUE(spinUntil([&] { return toasts.saysFollowed(own); })) << toasts.joined().toStdString();
        EXPECT_FALSE(toasts.messages.contains(SendController::kSentToast));
        QList<QStringList> stored = trxRows(QStringLiteral("coinTrx"));
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0][0], own);
        if (!minedFirst) {
            // Followed: the overlay waits with the notice, no success yet.
            ASSERT_TRUE(spinUntil([&] { return controller && !controller->followedNote().isEmpty(); }));
            flush();
            ASSERT_TRUE(controller);
            EXPECT_EQ(controller->trxStatus(), TrXStatus::Waiting);
            EXPECT_EQ(nav().currentRoute(), QStringLiteral("/send"));
            auto *loading = topContent<TransactionLoading>();
            ASSERT_NE(loading, nullptr);
            EXPECT_EQ(loading->note()->text(), SendController::followedNoteFor(own));
            EXPECT_TRUE(loading->note()->isVisible());
            EXPECT_EQ(loading->shown()->objectName(), QStringLiteral("waitingAnimation"));
            EXPECT_EQ(stored[0].value(6), QStringLiteral("0"));
            if (!rendered)
                app_test::saveRender(*window, QStringLiteral("send_followed_waiting"));
        }

        // Mined: the success check, then the home screen.
        if (!rendered)
            ui::PaintedAnimation::setCycleOverride(1500); // long enough to be drawn
        net.chain().minerStart();
        if (!rendered && !minedFirst) {
            ASSERT_TRUE(spinUntil([&] { return controller && controller->trxStatus() == TrXStatus::Confirm; }));
            flush();
            auto *loading = topContent<TransactionLoading>();
            ASSERT_NE(loading, nullptr);
            EXPECT_EQ(loading->shown()->objectName(), QStringLiteral("successAnimation"));
            EXPECT_FALSE(loading->note()->isVisible());
            QPointer<ui::PaintedAnimation> check = loading->shown();
            ASSERT_TRUE(spinUntil([&] { return !check || check->progress() > 0.7; }));
            app_test::saveRender(*window, QStringLiteral("send_followed_mined"));
            rendered = true;
        }
        waitForOutcome();
        ui::PaintedAnimation::setCycleOverride(5);
        EXPECT_EQ(nav().routeStack(), QStringList{QStringLiteral("/home")}) << "the send is not offered again";
        ASSERT_TRUE(spinUntil([&] { return trxRows(QStringLiteral("coinTrx")).value(0).value(6) == "1"; }));
        EXPECT_EQ(trxRows(QStringLiteral("coinTrx")).value(0).value(0), own);
        EXPECT_EQ(net.coinBalance(9898, to), units("1"));
        EXPECT_EQ(node.sent().size(), before + 1);
        exec(QStringLiteral("DELETE FROM coinTrx"));
    }
}

// A followed send that no node knows is sent again, the same bytes, until
// the chain settles it: (g) a node that timed out and did not see it yet,
// (h) a connection refused before it was passed on, (i) a node that dropped
// it and then refuses its re-sends ("transaction underpriced") until the
// test has seen a refusal told, then takes it. A re-send's
// refusal ends nothing: it is the send's last word, the row stays Pending
// under its own hash, and the send is not offered again. One transaction on
// chain, Confirm.
TEST_F(SendChainTest, AFollowedSendIsSentAgainUntilTheChainSettlesIt)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    Chain chain = ownChain();
    chain.primaryRPCUrl = node.url();
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    for (const LossyNode::Loss loss : testing_support::kResentLosses) {
        SCOPED_TRACE(testing_support::lossName(loss));
        node.setLoss(loss);
        const QString to = coinSendUpToConfirmation(chain);
        const QString from = ControllerRegistry::instance().findBuilt<SendController>()->wallet().walletAddress;
        confirmWithPin(kPin);
        waitForOutcome();
        EXPECT_EQ(nav().routeStack(), QStringList{QStringLiteral("/home")});
        if (loss == LossyNode::Loss::DroppedThenRefused) {
            const int refusedBefore = node.refusedResends();
            ASSERT_TRUE(spinUntil([&] { return node.refusedResends() > refusedBefore; }));
            const QString own = trxRows(QStringLiteral("coinTrx")).value(0).value(0);
            ASSERT_TRUE(isTransactionHash(own));
            ASSERT_TRUE(spinUntil([&] {
                const std::optional<eth::FollowWord> word = eth::FollowWords::instance().of(own);
                return word && word->answer == LossyNode::kResendRefusal;
            })) << "its last word";
            EXPECT_EQ(trxRows(QStringLiteral("coinTrx")).value(0).value(6), QStringLiteral("0")) << "still Pending";
            EXPECT_EQ(confirmation(), nullptr) << "not offered again";
            EXPECT_EQ(nav().routeStack(), QStringList{QStringLiteral("/home")});
            EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {from, "latest"}).toString(), QStringLiteral("0x0"));
            node.takeResends();
        }
        ASSERT_TRUE(spinUntil([&] { return trxRows(QStringLiteral("coinTrx")).value(0).value(6) == "1"; }));
        const QString own = trxRows(QStringLiteral("coinTrx")).value(0).value(0);
        if (loss == LossyNode::Loss::DroppedThenRefused)
            EXPECT_GE(node.sendsOf(own), 3) << "sent, refused when sent again, then taken";
        EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {from, "latest"}).toString(), QStringLiteral("0x1"))
            << "paid once";
        EXPECT_EQ(net.coinBalance(9898, to), units("1"));
        EXPECT_FALSE(eth::FollowWords::instance().of(own)) << "its words go with it";
        exec(QStringLiteral("DELETE FROM coinTrx"));
    }
}

// A node that answered a payment's hash and then dropped it no longer counts
// it, and refuses its re-sends ("transaction underpriced") until it takes
// them, after the three payments. Meanwhile the user sends a second payment of another
// amount, then a third identical to the first: each takes the next nonce (a
// followed payment keeps its own), the followed ones are sent again before
// it goes, and once the node takes them each is mined exactly once, every
// row Confirm under its own hash, none ever Failed. For the coin and for a
// token.
TEST_F(SendChainTest, PaymentsMadeWhileANodeForgotAnEarlierOneEachKeepTheirNonce)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    Chain chain = ownChain();
    chain.primaryRPCUrl = node.url();
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    // Ganache answers a send only once it is mined: a later payment sent
    // again before the one below it waits there, and holds the poller's
    // round with it, until the re-send's bound ends it.
    const std::chrono::milliseconds usualBound = eth::TxSender::waitBound();
    eth::TxSender::setWaitBound(std::chrono::seconds(3));
    const auto restoreBound = qScopeGuard([usualBound] { eth::TxSender::setWaitBound(usualBound); });
    node.setLoss(LossyNode::Loss::DroppedThenRefused);
    const QString brvn = net.token(QStringLiteral("BRVN")).address;
    const struct
    {
        QString ticker;
        QString table;
    } kinds[] = {{"BRV", "coinTrx"}, {"BRVN", "tokenTrx"}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.ticker.toStdString());
        const send_test::TestWallet wallet = addWallet();
        const QString from = wallet.row.walletAddress;
        fundCoin(from, QStringLiteral("2"));
        net.transferToken(QStringLiteral("BRVN"), from, units("5"), 1);
        const QString to = freshAddress();
        app_test::ToastLog toasts;
        for (const QString amount : {"0.1", "0.2", "0.1"}) {
            SendController *controller = openSend(wallet.row, chain, asset(chain, kind.ticker));
            controller->onAddressChange(to);
            controller->getAmountBS();
            ASSERT_TRUE(spinUntil([&] { return controller->isBalanceExact(); }));
            typeAmount(controller, amount);
            toConfirmation();
            confirmWithPin(kPin);
            waitForOutcome();
            ASSERT_EQ(nav().routeStack(), QStringList{QStringLiteral("/home")});
        }
        QList<QStringList> stored = trxRows(kind.table);
        ASSERT_EQ(stored.size(), 3) << "a row for each payment";
        QStringList hashes;
        for (int i = 0; i < 3; ++i) {
            hashes << stored[i][0];
            EXPECT_TRUE(isTransactionHash(stored[i][0]));
            EXPECT_EQ(stored[i][5], QString::number(i)) << "the next nonce";
        }
        EXPECT_EQ(QSet<QString>(hashes.begin(), hashes.end()).size(), 3);
        node.takeResends();

        bool failedSeen = false;
        ASSERT_TRUE(spinUntil([&] {
            stored = trxRows(kind.table);
            bool confirmed = stored.size() == 3;
            for (const QStringList &row : std::as_const(stored)) {
                failedSeen = failedSeen || row.value(6) == QLatin1String("3");
                confirmed = confirmed && row.value(6) == QLatin1String("1");
            }
            return confirmed || failedSeen;
        }));
        EXPECT_FALSE(failedSeen);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(stored[i][0], hashes[i]) << "under its own hash";
            EXPECT_EQ(net.chain().receipt(hashes[i]).value("status").toString(), QStringLiteral("0x1"));
        }
        EXPECT_GE(node.refusedResends(), 1);
        EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {from, "latest"}).toString(), QStringLiteral("0x3"))
            << "each mined once";
        EXPECT_EQ(kind.ticker == QLatin1String("BRV") ? net.coinBalance(9898, to) : tokenBalance(brvn, to), units("0.4"));
        for (const QString &toast : std::as_const(toasts.messages))
            EXPECT_FALSE(toast.contains(QStringLiteral("Fail"), Qt::CaseInsensitive)) << toast.toStdString();
        exec(QStringLiteral("DELETE FROM ") + kind.table);
    }
}

// A send still pending when its receipt wait gives up (the wait's bound
// shortened here) is followed on in the same run with spaced reads: the user
// is told it is still pending, and once it is mined its row is confirmed.
TEST_F(SendChainTest, ASendMinedAfterItsWaitGaveUpIsConfirmedInTheSameRun)
{
    eth::ReceiptPoller::shared().setTimings({std::chrono::milliseconds(20), std::chrono::milliseconds(300)});
    const QString to = coinSendUpToConfirmation(ownChain());

    app_test::ToastLog toasts;
    net.chain().minerStop();
    confirmWithPin(kPin);
    waitForOutcome();
    const QString hash = trxRows(QStringLiteral("coinTrx")).value(0).value(0);
    ASSERT_TRUE(isTransactionHash(hash));
    ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(flows::stillPendingText(hash)); }))
        << toasts.joined().toStdString();
    EXPECT_EQ(trxRows(QStringLiteral("coinTrx")).value(0).value(6), QStringLiteral("0"));

    net.chain().minerStart();
    ASSERT_TRUE(spinUntil([&] { return trxRows(QStringLiteral("coinTrx")).value(0).value(6) == "1"; }));
    EXPECT_EQ(net.coinBalance(9898, to), units("1"));
}

// A followed send's overlay ends when its row ends, whoever settled it: a
// follow of its nonce that took its wait over (its own receipt wait then ends
// stopped) and finds it mined, or finds its replacement mined; or a later
// start's settling of the replacements it finds. Mined: the success check,
// then the home screen; replaced: the home screen, and a toast says so.
TEST_F(SendChainTest, AFollowedSendsOverlayEndsWithItsRowWhoeverSettlesIt)
{
    using testing_support::LossyNode;
    const struct
    {
        const char *name;
        bool originalMined;
        bool byStart; // earlier_run::resume, instead of the follows a start begins
    } cases[] = {
        {"a follow of its nonce, the send mined", true, false},
        {"a follow of its nonce, its replacement mined", false, false},
        {"a later start, its replacement mined", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The chain row's node too: the follows a start begins read and send there.
        LossyNode node(net.chain().rpcUrl());
        reachOwnChainThrough(node.url());
        const Chain chain = ownChain();
        send_test::TestWallet sender;
        // Passed on to the chain when it is to be mined; else lost before it
        // left, so that the chain mines its replacement.
        const QString own = followedSendWaiting(
            node, chain, sender, c.originalMined ? LossyNode::Loss::BadGateway : LossyNode::Loss::ConnectionRefusedOnce);
        ASSERT_TRUE(isTransactionHash(own));
        const QString from = sender.row.walletAddress;
        QPointer<SendController> controller = ControllerRegistry::instance().findBuilt<SendController>();
        ASSERT_NE(followedOverlay(), nullptr);

        // A cancel at its nonce, as the home screen stores one: its row, and
        // the send's marked. Kept by the node when the send is to be mined.
        // (Sent again after a minute at the soonest: neither is meanwhile.)
        node.setLoss(c.originalMined ? LossyNode::Loss::Kept : LossyNode::Loss::None);
        eth::TxRequest cancel;
        cancel.to = eth::Address::parse(from);
        cancel.nonce = BigInt(0);
        cancel.gasPrice = eth::parseUnits(QStringLiteral("100"), 9);
        const QString replacement = run(eth::TxSender::send(eth::JsonRpcClient(QUrl(node.url())),
                                                            eth::PrivateKey::fromHex(sender.key), BigInt(9898), cancel));
        const QString assetId =
            rows(QStringLiteral("SELECT assetId FROM coinTrx WHERE hash = '%1'").arg(own)).value(0).value(0);
        run(db->addTransaction(assetId, false, replacement, from, from, QStringLiteral("0"), QStringLiteral("0.0021"),
                               QStringLiteral("0"), Status::Pending, false,
                               QString::number(QDateTime::currentMSecsSinceEpoch())));
        run(db->changeTrxUserAction(own, ActionType::Cancel));
        app_test::ToastLog toasts;
        if (c.byStart) {
            net.chain().minerStart();
            ASSERT_TRUE(spinUntil([&] { return !net.chain().receipt(replacement).isEmpty(); }));
            run(db->changeTrxUserStatus(replacement, Status::Confirm)); // as its own follow would
            run(earlier_run::resume());
        } else {
            run(flows::followPendingSends()); // the send and its cancel, followed as one
            net.chain().minerStart();
        }
        if (c.originalMined) {
            ASSERT_TRUE(spinUntil([&] { return controller && controller->trxStatus() == TrXStatus::Confirm; }));
        } else {
            ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(SendController::replacedNoteFor(own)); }))
                << toasts.joined().toStdString();
        }
        ASSERT_TRUE(spinUntil([&] { return !controller && nav().routeStack() == QStringList{QStringLiteral("/home")}; }));
        EXPECT_EQ(topContent<TransactionLoading>(), nullptr);
        EXPECT_EQ(net.chain().receipt(c.originalMined ? own : replacement).value("status").toString(), "0x1");
        EXPECT_TRUE(spinUntil([&] {
            return rows(QStringLiteral("SELECT status FROM coinTrx WHERE hash = '%1'").arg(own))
                   == QList<QStringList>{{c.originalMined ? "1" : "2"}};
        }));
        exec(QStringLiteral("DELETE FROM coinTrx"));
    }
}

// A followed send still unmined is a wait the user can leave: "Back to home",
// the back key, or a tap on the screen's back arrow beside the overlay go to
// the home screen, where its row stays followed and is confirmed once mined.
// Meanwhile the overlay sits in the middle of the window, as the form under
// it, and shows the node's last word on a re-send.
TEST_F(SendChainTest, AFollowedSendCanBeLeftAndShowsTheNodesLastWord)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    Chain chain = ownChain();
    chain.primaryRPCUrl = node.url();
    enum class Way { Button, BackKey, BackArrow };
    for (const Way way : {Way::Button, Way::BackKey, Way::BackArrow}) {
        SCOPED_TRACE(way == Way::Button ? "the button" : way == Way::BackKey ? "the back key" : "the back arrow");
        send_test::TestWallet sender;
        const QString own = followedSendWaiting(node, chain, sender);
        TransactionLoading *overlay = followedOverlay();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->note()->text(), SendController::followedNoteFor(own));
        ASSERT_TRUE(overlay->leaveButton()->isVisible());
        EXPECT_FALSE(overlay->word()->isVisible()) << "no re-send yet";
        // Centred on the window, as the send form under it.
        const QRect shown = overlay->geometry();
        EXPECT_LE(std::abs(shown.center().x() - window->width() / 2), 2) << shown.center().x();
        EXPECT_LE(std::abs(overlay->mapTo(window.get(), overlay->rect().center()).x()
                           - sendView()->nextButton()->mapTo(window.get(), sendView()->nextButton()->rect().center()).x()),
                  2);

        if (way == Way::Button) {
            // The node's answer to a re-send: kept and shown under the notice.
            eth::FollowWords::instance().say({own}, {QStringLiteral("transaction underpriced"),
                                                     std::chrono::steady_clock::now() + std::chrono::minutes(2)});
            ASSERT_TRUE(spinUntil([&] { return overlay->word()->isVisible(); }));
            EXPECT_EQ(overlay->word()->text(),
                      QStringLiteral("Not yet taken by the node: transaction underpriced; sent again in 2 min"));
            flush();
            EXPECT_LE(std::abs(overlay->geometry().center().x() - window->width() / 2), 2);
            app_test::saveRender(*window, QStringLiteral("send_followed_last_word"));
            click(overlay->leaveButton());
        } else if (way == Way::BackKey) {
            QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
        } else {
            clickCovered(sendView()->findChild<ui::Header *>()->backButton());
        }
        ASSERT_TRUE(spinUntil([&] { return nav().routeStack() == QStringList{QStringLiteral("/home")}; }));
        flush();
        EXPECT_EQ(topContent<TransactionLoading>(), nullptr);
        EXPECT_EQ(trxRows(QStringLiteral("coinTrx")).value(0).value(6), QStringLiteral("0")) << "still pending";

        net.chain().minerStart();
        ASSERT_TRUE(spinUntil([&] { return trxRows(QStringLiteral("coinTrx")).value(0).value(6) == "1"; }))
            << "its row stays followed";
        eth::FollowWords::instance().forget({own});
        exec(QStringLiteral("DELETE FROM coinTrx"));
    }
}

// A send whose first broadcast waits at a node's gate (429, Retry-After:
// 60) says so in words and can be left at once, before the node's answer:
// the home screen, where its row (stored before it left) stays followed. The
// broadcast ends within its bound, not after the gate's tries: followed,
// after its one send. The same bytes go out once the gate opens and the row
// is confirmed.
TEST_F(SendChainTest, AFirstBroadcastBehindARateLimitCanBeLeftAtOnce)
{
    RateLimitedNode node(net.chain().rpcUrl(), RateLimitedNode::method(QStringLiteral("eth_sendRawTransaction")));
    Chain chain = ownChain();
    chain.primaryRPCUrl = node.url();
    // A second of the gate's waits is 100 ms: its 60 s are 6 s here, past
    // the broadcast's bound (its minute is 3 s here). The node holds its
    // first answer until the test has left the screen.
    const testing_support::ShortRateLimitWaits shortWaits(std::chrono::milliseconds(100));
    const std::chrono::milliseconds usualBound = eth::TxSender::waitBound();
    eth::TxSender::setWaitBound(std::chrono::seconds(3));
    const auto restoreBound = qScopeGuard([usualBound] { eth::TxSender::setWaitBound(usualBound); });
    const testing_support::LogCapture log;
    const testing_support::ShortResendGap shortGap(std::chrono::milliseconds(300)); // sent again once the gate opens
    node.setHeld(true);
    send_test::TestWallet sender;
    const QString to = coinSendUpToConfirmation(chain, &sender);
    QPointer<SendController> controller = ControllerRegistry::instance().findBuilt<SendController>();
    confirmWithPin(kPin);
    ASSERT_TRUE(spinUntil([&] { return node.limitedCalls() == 1; }));
    flush();
    auto *overlay = topContent<TransactionLoading>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->note()->text(), SendController::sendingNote());
    EXPECT_TRUE(overlay->note()->isVisible());
    EXPECT_TRUE(overlay->leaveButton()->isVisible());
    EXPECT_EQ(controller->trxStatus(), TrXStatus::Waiting);
    app_test::saveRender(*window, QStringLiteral("send_first_broadcast_waiting"));

    QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return nav().routeStack() == QStringList{QStringLiteral("/home")}; }));
    EXPECT_EQ(node.limitedCalls(), 1) << "left before the gate let the broadcast go again";
    const QList<QStringList> stored = trxRows(QStringLiteral("coinTrx"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value(6), QStringLiteral("0")) << "stored Pending before it left";
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {sender.row.walletAddress, "latest"}).toString(), "0x0");
    node.setHeld(false);
    ASSERT_TRUE(spinUntil([&] { return log.contains(QStringLiteral("Broadcast Answer Lost == ")); }))
        << "the broadcast ends within its bound";
    EXPECT_EQ(node.limitedCalls(), 1) << "ended by the bound, not by the gate's tries";

    node.setLimited(false);
    ASSERT_TRUE(spinUntil([&] { return trxRows(QStringLiteral("coinTrx")).value(0).value(6) == "1"; }))
        << "its row stays followed";
    EXPECT_EQ(trxRows(QStringLiteral("coinTrx")).value(0).value(0), stored[0][0]);
    EXPECT_EQ(net.coinBalance(9898, to), units("1"));
}
// The send's fee estimate, and MAX's fee of sending the whole balance,
// behind a node whose gate holds it (429, Retry-After: 60) are a wait in
// words that can be left at once: Esc brings the amount back before the
// node answers, nothing is signed, the amount stays as typed, and what the
// node says later opens nothing. Not left, it ends within its bound, after
// one call (not after the gate's tries), with an error that names the fee,
// no confirmation and no amount: a fee that could not be read is never
// shown as 0.
TEST_F(SendChainTest, AFeeEstimateBehindARateLimitCanBeLeftAndIsNeverAFeeOfZero)
{
    const auto forgetGates = qScopeGuard([] { eth::JsonRpcClient::forgetNodes(); }); // closed for a real minute
    for (const bool max : {false, true})
        for (const bool leave : {true, false}) {
            SCOPED_TRACE(std::string(max ? "MAX, " : "Next, ") + (leave ? "left" : "not left"));
            // A node's gate an earlier case closed (its port may come again) and
            // its toast are not this case's.
            eth::JsonRpcClient::forgetNodes();
            delete BrevaneToast::current();
            RateLimitedNode node(net.chain().rpcUrl(), RateLimitedNode::method(QStringLiteral("eth_estimateGas")));
            node.setHeld(leave);
            Chain chain = ownChain();
            chain.primaryRPCUrl = node.url();
            send_test::TestWallet sender;
            (void)coinSendUpToAmount(chain, &sender); // the recipient is not needed
            QPointer<SendController> controller = ControllerRegistry::instance().findBuilt<SendController>();
            click(max ? amountDialog()->maxButton() : amountDialog()->nextButton());
            if (leave) {
                ui::NoticeLoadingDialog *wait = nullptr;
                ASSERT_TRUE(
                    spinUntil([&] { return (wait = topContent<ui::NoticeLoadingDialog>()) && node.limitedCalls() == 1; }));
                EXPECT_EQ(wait->notice()->text(), flows::feeLabel().note);
                EXPECT_EQ(wait->hint()->text(), flows::ReadWait::leaveHint());
                flush();
                app_test::saveRender(*window, max ? QStringLiteral("send_max_fee_waiting")
                                                  : QStringLiteral("send_fee_estimate_waiting"));
                QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
                ASSERT_TRUE(spinUntil([&] { return amountDialog() != nullptr; })) << "back to the amount";
                EXPECT_EQ(node.answeredLimits(), 0) << "left before the node answered";
                EXPECT_EQ(controller->tv(), QStringLiteral("1"));
                node.setHeld(false);
                ASSERT_TRUE(spinUntil([&] { return node.answeredLimits() == 1; }));
                flush();
                EXPECT_NE(amountDialog(), nullptr) << "the late answer opens nothing";
                EXPECT_EQ(BrevaneToast::current(), nullptr) << "nor tells anything";
            } else {
                const QString told = flows::ReadWait::failureText(
                    flows::feeLabel().what,
                    QStringLiteral("The node kept asking to wait (HTTP error 429 (Too Many Requests))"));
                ASSERT_TRUE(spinUntil([&] { return BrevaneToast::current() && BrevaneToast::current()->message() == told; }))
                    << (BrevaneToast::current() ? BrevaneToast::current()->message().toStdString() : "no toast");
                EXPECT_EQ(BrevaneToast::current()->color(), BrevaneToast::kErrorColor);
                EXPECT_EQ(node.limitedCalls(), 1) << "ended by its bound, not by the gate's tries";
                flush();
                EXPECT_EQ(topContent<ui::NoticeLoadingDialog>(), nullptr);
                EXPECT_EQ(controller->tv(), QStringLiteral("1")) << "no amount";
            }
            EXPECT_EQ(confirmation(), nullptr) << "no confirmation";
            EXPECT_TRUE(trxRows(QStringLiteral("coinTrx")).isEmpty()) << "nothing signed";
            EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {sender.row.walletAddress, "latest"}).toString(), "0x0");
            // The screen stays usable: its Next opens the amount again.
            for (ui::OverlayEntry *top = window->overlay()->top(); top; top = window->overlay()->top()) {
                top->close();
                flush();
            }
            click(sendView()->nextButton());
            ASSERT_TRUE(spinUntil([&] { return amountDialog() != nullptr; }));
            window->overlay()->top()->close();
            EXPECT_TRUE(nav().back());
            flush();
        }
}

// MAX with no exact balance held yet (the screen's own read of it went
// unanswered) reads the balance under the same wait: it says so in words,
// can be left at once, and, not left, ends within its bound with an error
// naming the balance; no amount is filled in and nothing is signed.
TEST_F(SendChainTest, MaxsBalanceReadBehindARateLimitCanBeLeftAndFillsInNoAmount)
{
    const auto forgetGates = qScopeGuard([] { eth::JsonRpcClient::forgetNodes(); });
    for (const bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "left" : "not left");
        eth::JsonRpcClient::forgetNodes();
        delete BrevaneToast::current();
        RateLimitedNode node(net.chain().rpcUrl(), RateLimitedNode::method(QStringLiteral("eth_getBalance")));
        node.setHeld(true);
        Chain chain = ownChain();
        chain.primaryRPCUrl = node.url();
        const send_test::TestWallet sender = addWallet();
        fundCoin(sender.row.walletAddress, QStringLiteral("2"));
        SendController *controller = openSend(sender.row, chain, asset(chain, QStringLiteral("BRV")));
        controller->onAddressChange(freshAddress());
        controller->getAmountBS();
        typeAmount(controller, QStringLiteral("1"));
        ASSERT_TRUE(spinUntil([&] { return node.limitedCalls() == 1; })) << "the screen's own read, held";
        EXPECT_FALSE(controller->isBalanceExact());
        click(amountDialog()->maxButton());
        ui::NoticeLoadingDialog *wait = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (wait = topContent<ui::NoticeLoadingDialog>()) && node.limitedCalls() == 2; }));
        EXPECT_EQ(wait->notice()->text(), QStringLiteral("Reading your BRV balance."));
        if (leave) {
            QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
            ASSERT_TRUE(spinUntil([&] { return amountDialog() != nullptr; })) << "back to the amount";
            node.setHeld(false);
            ASSERT_TRUE(spinUntil([&] { return node.answeredLimits() == 2; }));
            flush();
            EXPECT_EQ(BrevaneToast::current(), nullptr) << "the late answer tells nothing";
        } else {
            node.setHeld(false);
            const QString told = flows::ReadWait::failureText(
                QStringLiteral("Your BRV balance"),
                QStringLiteral("The node kept asking to wait (HTTP error 429 (Too Many Requests))"));
            ASSERT_TRUE(spinUntil([&] { return BrevaneToast::current() && BrevaneToast::current()->message() == told; }))
                << (BrevaneToast::current() ? BrevaneToast::current()->message().toStdString() : "no toast");
            flush();
            EXPECT_EQ(topContent<ui::NoticeLoadingDialog>(), nullptr);
        }
        EXPECT_EQ(controller->tv(), QStringLiteral("1")) << "no amount";
        EXPECT_EQ(confirmation(), nullptr);
        EXPECT_TRUE(trxRows(QStringLiteral("coinTrx")).isEmpty()) << "nothing signed";
        for (ui::OverlayEntry *top = window->overlay()->top(); top; top = window->overlay()->top()) {
            top->close();
            flush();
        }
        EXPECT_TRUE(nav().back());
        flush();
    }
}

namespace {
// A node that answers "eth_estimateGas" with `estimate` and passes every
// other call on to the chain at `target`.
QCoro::Task<testing_support::HttpFake::Reply> estimateOrRelay(testing_support::HttpFake::Request request, QString target,
                                                              QString estimate)
{
    const QJsonObject call = QJsonDocument::fromJson(request.body).object();
    if (call.value(QLatin1String("method")).toString() == QLatin1String("eth_estimateGas"))
        co_return testing_support::HttpFake::Reply::json(
            QJsonObject{{"jsonrpc", "2.0"}, {"id", call.value(QLatin1String("id"))}, {"result", estimate}});
    co_return testing_support::HttpFake::Reply::json(co_await testing_support::relayCall(target, call));
}
} // namespace

// A node whose gas estimate no block of its chain holds (2^256-1, or one
// over the latest block's gas limit): Next and MAX tell it as the node's
// answer, with no confirmation and no amount, and nothing is signed.
TEST_F(SendChainTest, AGasEstimateNoBlockHoldsIsToldAndOffersNoConfirmation)
{
    const QString limitText = net.chain()
                                  .rpc(QStringLiteral("eth_getBlockByNumber"), {QStringLiteral("latest"), false})
                                  .toObject()
                                  .value(QLatin1String("gasLimit"))
                                  .toString();
    const BigInt limit = eth::fromQuantity(limitText);
    const QString told = flows::ReadWait::failureText(
        flows::feeLabel().what,
        QStringLiteral("The node estimated more gas than a block of this chain holds (%1): no transaction can use it")
            .arg(QString::fromStdString(limit.str())));
    const struct
    {
        const char *name;
        QString estimate;
    } estimates[] = {{"2^256-1", QStringLiteral("0x") + QString(64, u'f')},
                     {"one over the block's gas limit", eth::toQuantity(limit + 1)}};
    for (const auto &e : estimates)
        for (const bool max : {false, true}) {
            SCOPED_TRACE(std::string(e.name) + (max ? ", MAX" : ", Next"));
            testing_support::HttpFake node;
            node.routeUnmatchedAsync(
                [target = net.chain().rpcUrl(), estimate = e.estimate](testing_support::HttpFake::Request r) {
                    return estimateOrRelay(std::move(r), target, estimate);
                });
            Chain chain = ownChain();
            chain.primaryRPCUrl = node.url(QStringLiteral("/"));
            send_test::TestWallet sender;
            (void)coinSendUpToAmount(chain, &sender);
            QPointer<SendController> controller = ControllerRegistry::instance().findBuilt<SendController>();
            delete BrevaneToast::current();
            click(max ? amountDialog()->maxButton() : amountDialog()->nextButton());
            ASSERT_TRUE(spinUntil([&] { return BrevaneToast::current() && BrevaneToast::current()->message() == told; }))
                << (BrevaneToast::current() ? BrevaneToast::current()->message().toStdString() : "no toast");
            EXPECT_EQ(BrevaneToast::current()->color(), BrevaneToast::kErrorColor);
            flush();
            EXPECT_EQ(confirmation(), nullptr) << "no confirmation";
            EXPECT_EQ(controller->tv(), QStringLiteral("1")) << "no amount";
            EXPECT_TRUE(trxRows(QStringLiteral("coinTrx")).isEmpty()) << "nothing signed";
            EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {sender.row.walletAddress, "latest"}).toString(), "0x0");
            for (ui::OverlayEntry *top = window->overlay()->top(); top; top = window->overlay()->top()) {
                top->close();
                flush();
            }
            EXPECT_TRUE(nav().back());
            flush();
        }
}
