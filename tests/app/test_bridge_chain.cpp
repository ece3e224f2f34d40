// The bridge transfer on the two local chains (9898 and 137): the relay-fee
// test on the destination network, the relay-fee payment, the approval
// awaited to its receipt and the deposit paying exactly the bridge's fee;
// writes whose broadcast answer the node loses, followed to their receipts.
#include <QLabel>

#include "BridgeFixture.h"
#include "ToastLog.h"
#include "app/flows/WriteWait.h"
#include "app/modules/convert/bridge/BridgeDepositSheet.h"
#include "core/common/Async.h"
#include "core/decimal/NumberText.h"
#include "core/eth/Hex.h"
#include "core/eth/ReceiptPoller.h"
#include "core/eth/Units.h"
#include "core/utils/CUtil.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/Token.h"
#include "support/Contracts.h"
#include "support/Deploy.h"
#include "support/LossyNode.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"

using app_test::flush;
using app_test::spinUntil;
using bridge_test::kPin;
using bridge_test::units;
using testing_support::LocalBridge;

namespace {

const QString kRecipient = QStringLiteral("0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed");

class BridgeChainTest : public bridge_test::BridgeTest
{
protected:
    BridgeDepositSheet *depositSheet() const { return topContent<BridgeDepositSheet>(); }

    // From the approval dialog to the deposit sheet: "Approve", the PIN, the receipt.
    void approve()
    {
        ASSERT_TRUE(waitForDialog(BridgeController::kApproveForTransfer));
        clickInTopLayer(QStringLiteral("rightButton"));
        ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        typePin(kPin);
    }
    // "Send Fee" on the relay-fee dialog, its confirmation and the PIN.
    void sendRelayFee()
    {
        ASSERT_TRUE(waitForDialog(BridgeController::kFeeForDeposit));
        clickInTopLayer(QStringLiteral("rightButton")); // "Send Fee"
        ASSERT_TRUE(spinUntil([this] { return topContent<ui::SendConfirmationView>() != nullptr; }));
        click(topContent<ui::SendConfirmationView>()->confirmButton());
        ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        typePin(kPin);
    }
    // The deposit sheet's "Start Transfer", the PIN and the outcome dialog.
    void deposit()
    {
        ASSERT_TRUE(spinUntil([this] { return depositSheet() != nullptr; }));
        ASSERT_TRUE(depositSheet()->startButton()->isEnabled());
        click(depositSheet()->startButton());
        ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        typePin(kPin);
        ASSERT_TRUE(waitForDialog(BridgeController::kDepositComplete));
    }
    BigInt handlerHolds() { return tokenBalance(net.token(QStringLiteral("BRVN")).address, net.bridge().own().handler); }
    // The tab opened for `wallet` with a relay holding its fee, and "Start
    // Transfer" of `amount` to kRecipient.
    void startFundedTransfer(const Wallet &wallet, const QString &amount)
    {
        openBridge(wallet);
        useRelay(QStringLiteral("1"));
        fillForm(amount, kRecipient);
        startTransfer();
    }
};

TEST_F(BridgeChainTest, ARelayHoldingTheFeeGoesStraightToTheAllowanceAndTheDepositPaysTheExactFee)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("5"), QStringLiteral("40"), QStringLiteral("1"));
    openBridge(w.row);
    useRelay(QStringLiteral("1"));
    EXPECT_EQ(bridge()->bridgeFee(), LocalBridge::kOwnFee);
    const BigInt coinBefore = net.coinBalance(9898, w.row.walletAddress);
    const BigInt maticBefore = net.coinBalance(137, w.row.walletAddress);
    const BigInt handlerBefore = handlerHolds();

    fillForm(QStringLiteral("12.5"), QStringLiteral("  ") + kRecipient + QStringLiteral(" "));
    ASSERT_TRUE(bridge()->canStartTransfer());
    startTransfer();
    approve();
    deposit();

    // Nothing was paid on 137; the handler took the amount; the recipient is the one without blanks.
    EXPECT_EQ(net.coinBalance(137, w.row.walletAddress), maticBefore);
    EXPECT_EQ(handlerHolds() - handlerBefore, units("12.5"));
    EXPECT_EQ(net.bridge().lastRecipient(), kRecipient);
    // The coin paid: the exact fee plus the gas of the approval and the deposit.
    const BigInt paid = coinBefore - net.coinBalance(9898, w.row.walletAddress);
    EXPECT_GT(paid, LocalBridge::kOwnFee);
    EXPECT_LT(paid, LocalBridge::kOwnFee + units("0.01"));
    window->overlay()->top()->close();
    flush();
    EXPECT_EQ(bridge()->amountText(), "");
    EXPECT_EQ(bridge()->addressText(), "");
    EXPECT_FALSE(bridge()->canStartTransfer());

    // The profile's history lists the deposit just made.
    async::startDetached(bridge()->onRefresh(), QStringLiteral("Bridge History"));
    ASSERT_TRUE(spinUntil([this] { return bridge()->history().size() == 1; }));
    const bridge_rows::HistoryRow &row = bridge()->history().first();
    EXPECT_EQ(row.sourceName, "Brevane");
    EXPECT_EQ(row.destinationName, "Polygon");
    EXPECT_EQ(row.amount, "12.5");
    EXPECT_EQ(row.sourceToken, "BRVN");
    EXPECT_EQ(row.status.text, "Active");
    EXPECT_TRUE(row.sourceLink.contains("/tx/0x")) << row.sourceLink.toStdString();
    EXPECT_EQ(row.destinationLink, "");
}

TEST_F(BridgeChainTest, MaxDepositsTheExactBalanceAndTheSheetShowsTheBridgeFeeItPays)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("1"));
    // 18 significant decimals: a double reads it as 10.799806281872707, above what is held.
    const BigInt held("10799806281872706108");
    fundToken(net.token(QStringLiteral("BRVN")).address, w.row.walletAddress, held,
              testing_support::LocalNetwork::kDeployerIndex);
    run(db->updateBalance(brvnRowId, QString::number(w.row.id), doubleText(CUtil::parseDouble(eth::formatUnits(held, 18))),
                          QStringLiteral("9898"), true));
    openBridge(w.row);
    useRelay(QStringLiteral("1"));
    const BigInt handlerBefore = handlerHolds();

    async::startDetached(bridge()->onMaxTap(), QStringLiteral("Bridge MAX"));
    ASSERT_TRUE(spinUntil([this] { return !bridge()->amountText().isEmpty(); }));
    EXPECT_EQ(bridge()->amountText(), "10.799806281872706108");
    EXPECT_TRUE(bridge()->isAmountValid());
    bridge()->onAddressChange(kRecipient);
    startTransfer();
    approve();
    ASSERT_TRUE(spinUntil([this] { return depositSheet() != nullptr; }));
    // The bridge fee the deposit pays (0.012345678901234567) is a row of its
    // own and part of the total, drawn rounded up as what is paid.
    const auto shown = [this](const char *row) {
        return depositSheet()->findChild<ui::AmountView *>(QString::fromLatin1(row))->texts().join(QString());
    };
    EXPECT_EQ(shown("depositBridgeFeeRow"), "0.0124");
    EXPECT_EQ(shown("depositAmountRow"), "10.7998");
    EXPECT_TRUE(depositSheet()->startButton()->isEnabled());
    EXPECT_EQ(topContent<BridgeDepositSheet>()->width(), 540);
    flush();
    app_test::saveRender(*window, QStringLiteral("bridge_deposit_sheet_localnet"));
    deposit();
    EXPECT_EQ(handlerHolds() - handlerBefore, held);
    EXPECT_EQ(tokenBalance(net.token(QStringLiteral("BRVN")).address, w.row.walletAddress), BigInt(0));
}

TEST_F(BridgeChainTest, ABalanceShortOfGasAndTheBridgeFeeTogetherDisablesTheDeposit)
{
    // Enough for the approval's and the deposit's gas, not for the bridge fee on top.
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("0.0125"), QStringLiteral("10"), QStringLiteral("1"));
    startFundedTransfer(w.row, QStringLiteral("1"));
    approve();
    ASSERT_TRUE(spinUntil([this] { return depositSheet() != nullptr; }));
    EXPECT_FALSE(depositSheet()->startButton()->isEnabled());
    EXPECT_NE(depositSheet()->warning(), nullptr);
}

TEST_F(BridgeChainTest, AWalletShortOnTheDestinationGetsTheBridgeFeeDialogEvenWithAFundedRelay)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("0"));
    startFundedTransfer(w.row, QStringLiteral("1"));
    ASSERT_TRUE(waitForDialog(BridgeController::kBridgeFee));
    auto *message = inTopLayer<QLabel>(QStringLiteral("message"));
    ASSERT_NE(message, nullptr);
    // 100000 gas at the own network's 2 gwei.
    EXPECT_EQ(message->text(), "You don't have sufficient balance for the bridge fee of 0.0002 MATIC.");
    clickInTopLayer(QStringLiteral("rightButton"));
    flush();
    EXPECT_EQ(topDialogTitle(), "");
    EXPECT_EQ(depositSheet(), nullptr);
}

TEST_F(BridgeChainTest, ARelayShortOfTheFeeIsPaidOnPolygonBeforeTheApprovalAndTheDeposit)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("1"));
    openBridge(w.row);
    const QString relay = useRelay(QStringLiteral("0"));
    const BigInt handlerBefore = handlerHolds();
    const BigInt relayFee = BigInt(LocalBridge::kGasNeed) * net.chain().gasPrice();

    fillForm(QStringLiteral("3"), kRecipient);
    startTransfer();
    sendRelayFee();
    approve();
    EXPECT_EQ(net.coinBalance(137, relay), relayFee) << "exactly the relay fee, in wei";
    deposit();
    EXPECT_EQ(handlerHolds() - handlerBefore, units("3"));
}

TEST_F(BridgeChainTest, AnEndpointOfAnotherChainIsRefusedBeforeTheRelayFeeIsSigned)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("1"));
    openBridge(w.row);
    const QString relay = useRelay(QStringLiteral("0"));
    // The Polygon entry names the own network's node, where the wallet holds coins too.
    QJsonArray config = net.bridge().defaultConfig();
    QJsonObject polygon = config.at(1).toObject();
    polygon.insert(QStringLiteral("endpoint"), net.chain().rpcUrl());
    config.replace(1, polygon);
    net.bridge().setConfig(config);
    async::startDetached(bridge()->setPreData(std::nullopt), QStringLiteral("Bridge Start"));
    ASSERT_TRUE(spinUntil([this] { return bridge()->isReady(); }));
    const auto sent = [&] {
        return eth::fromQuantity(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString());
    };
    const BigInt nonceBefore = sent();

    fillForm(QStringLiteral("1"), kRecipient);
    startTransfer();
    sendRelayFee();
    ASSERT_TRUE(spinUntil([] { return BrevaneToast::current() != nullptr; }));
    EXPECT_TRUE(BrevaneToast::current()->message().contains("not chain 137"))
        << BrevaneToast::current()->message().toStdString();
    EXPECT_EQ(net.coinBalance(9898, relay), BigInt(0));
    EXPECT_EQ(sent(), nonceBefore);
}

TEST_F(BridgeChainTest, TheAmountIsCheckedAgainstTheNodesBalanceBeforeAnythingIsPaid)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("5"), QStringLiteral("40"), QStringLiteral("1"));
    openBridge(w.row);
    useRelay(QStringLiteral("1"));
    ASSERT_TRUE(spinUntil([this] { return bridge()->selectedToken()->balance == "40"; }));
    // Tokens leave the wallet elsewhere; the stored balance and the form still say 40.
    const QString moved = run(web3_wallet_backend::Token::transferToken(net.token(QStringLiteral("BRVN")).address,
                                                                        send_test::freshAddress(), QStringLiteral("30"),
                                                                        w.key, net.chain().rpcUrl(), 9898));
    ASSERT_TRUE(isTransactionHash(moved)) << moved.toStdString();
    const auto sent = [&] {
        return eth::fromQuantity(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString());
    };
    const BigInt nonceBefore = sent();
    fillForm(QStringLiteral("20"), kRecipient);
    ASSERT_TRUE(bridge()->canStartTransfer());

    const QPointer<ui::ToastWidget> before = BrevaneToast::current();
    startTransfer();
    ASSERT_TRUE(spinUntil([&] { return BrevaneToast::current() && BrevaneToast::current() != before.data(); }));
    EXPECT_EQ(BrevaneToast::current()->message(), "You don't have sufficient BRVN");
    flush();
    EXPECT_EQ(window->overlay()->top(), nullptr) << "no approval asked";
    EXPECT_EQ(sent(), nonceBefore);
    EXPECT_EQ(bridge()->selectedToken()->balance, "10"); // what the node holds, shown
    EXPECT_FALSE(bridge()->canStartTransfer());
}

TEST_F(BridgeChainTest, AFailedApprovalStopsBeforeTheDeposit)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("1"));
    // A token whose approvals are refused, listed by the configuration and the store.
    static const QString closed = testing_support::deployTestContract(net.chain(), QStringLiteral("ClosedToken"), {}, 4);
    // Held on chain too: the tab reads the exact balance from the node.
    const QByteArray mint = ethabi::ContractAbi::fromJson(
                                testing_support::contractArtifact(QStringLiteral("ClosedToken")).abi)
                                .function(QStringLiteral("mint"))
                                .encodeCall({w.row.walletAddress, units("5")});
    net.chain().sendTransaction(4, closed, 0, mint, 200000);
    run(db->addToken(QStringLiteral("Closed"), QStringLiteral("CLOSED"), std::nullopt, 18, closed, QStringLiteral("9898")));
    const QString closedRowId = rows(QStringLiteral("SELECT id FROM token WHERE tokenTicker = 'CLOSED'")).value(0).value(0);
    run(db->updateBalance(closedRowId, QString::number(w.row.id), QStringLiteral("5"), QStringLiteral("9898"), true));
    openBridge(w.row);
    useRelay(QStringLiteral("1"));
    QJsonArray config = net.bridge().defaultConfig();
    QJsonObject own = config.at(0).toObject();
    QJsonArray tokens = own.value(QStringLiteral("tokens")).toArray();
    tokens.prepend(QJsonObject{{QStringLiteral("symbol"), QStringLiteral("CLOSED")},
                               {QStringLiteral("resourceId"), QStringLiteral("0x") + QString(64, QLatin1Char('e'))}});
    own.insert(QStringLiteral("tokens"), tokens);
    config.replace(0, own);
    net.bridge().setConfig(config);
    async::startDetached(bridge()->setPreData(std::nullopt), QStringLiteral("Bridge Start"));
    ASSERT_TRUE(spinUntil([this] { return bridge()->isReady() && bridge()->selectedToken(); }));
    ASSERT_EQ(bridge()->selectedToken()->ticker, "CLOSED");
    ASSERT_TRUE(spinUntil([this] { return bridge()->selectedToken()->balance == "5"; }));

    fillForm(QStringLiteral("1"), kRecipient);
    startTransfer();
    approve();
    ASSERT_TRUE(spinUntil([] { return BrevaneToast::current() != nullptr; }));
    EXPECT_TRUE(BrevaneToast::current()->message().contains("approvals are closed"))
        << BrevaneToast::current()->message().toStdString();
    flush();
    EXPECT_EQ(depositSheet(), nullptr);
    EXPECT_EQ(bridge()->amountText(), "1") << "the form keeps its values";
}

TEST_F(BridgeChainTest, AnApprovalThatFailsOnChainStopsWithItsText)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("1"));
    openBridge(w.row);
    useRelay(QStringLiteral("1"));
    // The approval is mined, but its receipt says it failed.
    eth::ReceiptPoller::shared().setStatusQuery(
        [](QString, QString) -> QCoro::Task<int> { return []() -> QCoro::Task<int> { co_return 2; }(); });
    const BigInt handlerBefore = handlerHolds();
    fillForm(QStringLiteral("1"), kRecipient);
    startTransfer();
    approve();
    ASSERT_TRUE(spinUntil([] { return BrevaneToast::current() != nullptr; }));
    EXPECT_EQ(BrevaneToast::current()->message(), BridgeController::kApprovalFailed);
    eth::ReceiptPoller::shared().setStatusQuery({});
    flush();
    EXPECT_EQ(depositSheet(), nullptr);
    EXPECT_EQ(handlerHolds(), handlerBefore);
}

// Every write of a transfer whose broadcast the node takes and whose answer
// is then lost (a gateway's error, no answer, another hash) is followed
// under its own hash: the screen says so, the transfer goes on once its
// receipt is in, "Deposit Complete" comes with the deposit's, and the wait
// can be left while "Start Transfer" holds meanwhile. The first transfer
// also pays the relay's fee on Polygon and approves, each lost and followed
// the same way.
TEST_F(BridgeChainTest, ALostBroadcastAnswerIsFollowedNeitherFailedNorSentTwice)
{
    using testing_support::LossyNode;
    LossyNode home(net.chain().rpcUrl());
    LossyNode polygon(net.polygon().rpcUrl());
    reachOwnChainThrough(home.url());
    const testing_support::ShortRpcTimeout timeout;
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("5"), QStringLiteral("40"), QStringLiteral("1"));
    openBridge(w.row);
    useRelay(QStringLiteral("0"));
    QJsonArray config = net.bridge().defaultConfig();
    QJsonObject polygonEntry = config.at(1).toObject();
    polygonEntry.insert(QStringLiteral("endpoint"), polygon.url());
    config.replace(1, polygonEntry);
    net.bridge().setConfig(config);
    async::startDetached(bridge()->setPreData(std::nullopt), QStringLiteral("Bridge Start"));
    ASSERT_TRUE(spinUntil([this] { return bridge()->isReady(); }));
    auto *start = nav().currentPage()->findChild<QPushButton *>(QStringLiteral("startTransferButton"));
    ASSERT_NE(start, nullptr);
    const BigInt handlerBefore = handlerHolds();

    int deposits = 0;
    for (const LossyNode::Loss loss : testing_support::kLosses) {
        SCOPED_TRACE(testing_support::lossName(loss));
        home.setLoss(loss);
        polygon.setLoss(loss);
        app_test::ToastLog toasts;
        fillForm(QStringLiteral("1"), kRecipient);
        ASSERT_TRUE(spinUntil([start] { return start->isEnabled(); }));
        click(start);
        if (deposits == 0) {
            sendRelayFee();
            approve();
            ASSERT_TRUE(spinUntil([this] { return depositSheet() != nullptr; })) << toasts.joined().toStdString();
            ASSERT_EQ(polygon.sent().size(), 1);
            ASSERT_EQ(home.sent().size(), 1);
            EXPECT_TRUE(toasts.saysFollowed(polygon.sent().first())) << "the relay's fee";
            EXPECT_TRUE(toasts.saysFollowed(home.sent().first())) << "the approval";
        }
        ASSERT_TRUE(spinUntil([this] { return depositSheet() != nullptr; }));
        const qsizetype sentBefore = home.sent().size();
        net.chain().minerStop(); // the receipt waits until the test has tapped again
        click(depositSheet()->startButton());
        const QString own = answerLost(kPin, home, toasts);
        ASSERT_FALSE(own.isEmpty()) << toasts.joined().toStdString();
        // Followed, not failed: its wait says so in words; a tap beside it
        // leaves the wait, and "Start Transfer" stays off, saying why.
        EXPECT_FALSE(toasts.messages.contains(BridgeController::kDepositFailed));
        const QString note = flows::WriteWait::followedNote(QStringLiteral("bridge deposit"), own);
        ASSERT_TRUE(spinUntil([&] {
            auto *wait = topContent<ui::NoticeLoadingDialog>();
            return wait && wait->notice()->text() == note;
        }));
        clickCovered(start);
        ASSERT_TRUE(spinUntil([this] { return topContent<ui::NoticeLoadingDialog>() == nullptr; }));
        flush();
        EXPECT_FALSE(start->isEnabled());
        auto *held = nav().currentPage()->findChild<QLabel *>(QStringLiteral("bridgeHeldNotice"));
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held->isVisible());
        EXPECT_TRUE(held->text().contains(own.left(8))) << held->text().toStdString();
        EXPECT_EQ(topDialogTitle(), "");
        EXPECT_EQ(pinSheet(), nullptr);
        EXPECT_EQ(bridge()->amountText(), "1");

        net.chain().minerStart();
        ASSERT_TRUE(waitForDialog(BridgeController::kDepositComplete)) << toasts.joined().toStdString();
        EXPECT_EQ(home.sent().size(), sentBefore + 1);
        EXPECT_EQ(handlerHolds() - handlerBefore, units(QString::number(++deposits)));
        window->overlay()->top()->close();
        flush();
        EXPECT_EQ(bridge()->amountText(), "");
    }
    // The approval and three deposits, one transaction each.
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString(), "0x4");
}

} // namespace
