// The swap through the real widgets on the local network profile: from the
// home screen's Convert button to the outcome on chain, and an approval that
// is still pending stopping the swap; the other tabs built when first shown.
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>

#include "SendFixture.h"
#include "app/flows/FollowedWrites.h"
#include "app/flows/HeldCancel.h"
#include "app/flows/ReadWait.h"
#include "app/flows/SignedWriteFlow.h"
#include "app/flows/WriteWait.h"
#include "app/modules/convert/ConvertView.h"
#include "app/modules/convert/bridge/BridgeController.h"
#include "app/modules/convert/bridge/BridgeView.h"
#include "app/modules/convert/stake/StakeController.h"
#include "app/modules/convert/stake/StakeView.h"
#include "app/modules/convert/swap/Debounce.h"
#include "app/modules/convert/swap/SwapController.h"
#include "app/modules/convert/swap/SwapRules.h"
#include "app/modules/convert/swap/SwapView.h"
#include "app/modules/home/HomeView.h"
#include "app/routing/ControllerRegistry.h"
#include "core/contracts/Swap.h"
#include "core/eth/FollowWord.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/ReceiptPoller.h"
#include "core/eth/TxSender.h"
#include "core/eth/Units.h"
#include "core/utils/Web3Utils.h"
#include "support/LossyNode.h"
#include "support/RateLimitedNode.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/widgets/ReadNote.h"

using app_test::flush;
using app_test::saveRender;
using app_test::spinUntil;
using send_test::kPin;
using send_test::units;

namespace {

class SwapLocalTest : public send_test::SendTest
{
protected:
    SwapLocalTest()
    {
        run(db->addToken(QStringLiteral("Wrapped BRV"), QStringLiteral("WBRV"), std::nullopt, 18, net.wrappedCoin(),
                         QStringLiteral("9898")));
        coinRowId = rows(QStringLiteral("SELECT id FROM chain WHERE chainId = '9898'")).value(0).value(0);
        Debounce::setInterval(std::chrono::milliseconds(50));
    }
    ~SwapLocalTest() override { Debounce::setInterval(std::chrono::seconds(1)); }

    // A funded wallet with its balance rows, and "/convert" opened from the
    // home screen's Convert button.
    send_test::TestWallet walletOnConvert(const QString &coin, const QString &brvn)
    {
        send_test::TestWallet w = addWallet(QStringLiteral("Trader"));
        fundCoin(w.row.walletAddress, coin);
        const QString walletId = QString::number(w.row.id);
        run(db->updateBalance(coinRowId, walletId, coin, QStringLiteral("9898"), false));
        if (brvn != QLatin1String("0")) {
            fundToken(net.token(QStringLiteral("BRVN")).address, w.row.walletAddress, units(brvn),
                      testing_support::LocalNetwork::kDeployerIndex);
            run(db->updateBalance(brvnRowId, walletId, brvn, QStringLiteral("9898"), true));
        }
        openConvertFromHome();
        return w;
    }
    // "/convert" opened from the home screen's Convert button, its assets listed.
    void openConvertFromHome()
    {
        auto *home = qobject_cast<HomeView *>(nav().currentPage());
        EXPECT_NE(home, nullptr);
        QWidget *convert = home ? home->findChild<QWidget *>(QStringLiteral("convertShortcut")) : nullptr;
        EXPECT_TRUE(spinUntil([convert] { return convert && convert->isVisible(); }));
        click(convert);
        EXPECT_TRUE(spinUntil([this] { return qobject_cast<ConvertView *>(nav().currentPage()) != nullptr; }));
        EXPECT_TRUE(spinUntil([this] {
            SwapController *c = swap();
            return c && c->hasService() && c->assets().size() == 3 && !c->isBusy() && c->payAsset()->balance != "0";
        }));
        flush();
    }
    SwapController *swap() const { return ControllerRegistry::instance().findBuilt<SwapController>(); }
    // Another trader buys BRVN with `coins` BRV through the router: the pool's price moves.
    void buyBrvnElsewhere(const char *coins)
    {
        const int trader = testing_support::LocalNetwork::kDeployerIndex;
        const ethabi::Value::List path{net.wrappedCoin(), net.token(QStringLiteral("BRVN")).address};
        const QByteArray call = Swap::abi()
                                    ->function("swapExactETHForTokens")
                                    .encodeCall({BigInt(0), ethabi::Value(path), net.address(trader),
                                                 BigInt(QDateTime::currentSecsSinceEpoch() + 600)});
        const QString hash = net.chain().sendTransaction(trader, net.router(), units(coins), call, 300000);
        ASSERT_EQ(net.chain().receipt(hash).value("status").toString(), "0x1");
    }
    QString toast() const { return BrevaneToast::current() ? BrevaneToast::current()->message() : QString(); }
    // A widget of the swap pane (the bridge pane has names of its own, "maxButton" too).
    QWidget *pane(const char *name)
    {
        auto *view = nav().currentPage()->findChild<SwapView *>();
        return view ? view->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
    }
    void typeAmount(const char *field, const char *amount)
    {
        auto *edit = qobject_cast<QLineEdit *>(pane(field));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromLatin1(amount));
    }

    // 1.5 BRV swapped for BRVN from the form, up to the wait of its answer:
    // its hash once the swap is followed ("" when it is not).
    QString swapSent()
    {
        typeAmount("payField", "1.5");
        EXPECT_TRUE(spinUntil([this] { return swap()->canSwap(); }));
        click(pane("swapButton"));
        EXPECT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        typePin(kPin);
        EXPECT_TRUE(spinUntil([this] { return swap()->held().has_value(); }));
        return swap()->held() ? swap()->held()->hash : QString();
    }

    QString coinRowId;
};

TEST_F(SwapLocalTest, FromTheConvertButtonToASwapOnChain)
{
    const send_test::TestWallet w = walletOnConvert(QStringLiteral("20"), QStringLiteral("0"));
    const QString brvn = net.token(QStringLiteral("BRVN")).address;
    const BigInt coinBefore = net.coinBalance(9898, w.row.walletAddress);

    typeAmount("payField", "1.5");
    ASSERT_TRUE(spinUntil([this] { return swap()->canSwap(); }));
    EXPECT_EQ(swap()->buttonText(), "Swap");
    const QString minimum = swap()->limitText();
    const BigInt quoted = units(swap()->receiveText());
    auto *action = qobject_cast<QPushButton *>(pane("swapButton"));
    ASSERT_TRUE(action && action->isEnabled());
    saveRender(*nav().currentPage(), QStringLiteral("swap_localnet_quoted"));

    click(action);
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return topDialogTitle() == "Swap Successful"; }));

    // 1.5 BRV (and gas) went; at least the minimum receive of BRVN came, about the quote.
    const BigInt paid = coinBefore - net.coinBalance(9898, w.row.walletAddress);
    EXPECT_GT(paid, units("1.5"));
    EXPECT_LT(paid, units("1.51"));
    const BigInt received = tokenBalance(brvn, w.row.walletAddress);
    EXPECT_GE(received, units(minimum));
    EXPECT_GE(received + units("0.0001"), quoted);
    window->overlay()->top()->close();
    flush();
    EXPECT_EQ(swap()->payText(), "");
}

// The screen opens with the swap pane only; the other tabs' panes are built
// when first shown (their controllers load from the opening), and every pane
// keeps what it shows when the user comes back to it.
TEST_F(SwapLocalTest, TheOtherTabsAreBuiltWhenFirstShownAndKeepWhatTheyShow)
{
    walletOnConvert(QStringLiteral("20"), QStringLiteral("0"));
    QWidget *page = nav().currentPage();
    EXPECT_EQ(page->findChild<BridgeView *>(), nullptr);
    EXPECT_EQ(page->findChild<StakeView *>(), nullptr);
    EXPECT_NE(ControllerRegistry::instance().findBuilt<BridgeController>(), nullptr);
    EXPECT_NE(ControllerRegistry::instance().findBuilt<StakeController>(), nullptr);
    typeAmount("payField", "1.5");

    auto *tabs = page->findChild<QTabBar *>(QStringLiteral("convertTabs"));
    const auto showTab = [&](int index) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        flush();
    };
    showTab(1);
    auto *bridge = page->findChild<BridgeView *>();
    ASSERT_NE(bridge, nullptr);
    EXPECT_TRUE(bridge->isVisible());
    showTab(2);
    auto *stake = page->findChild<StakeView *>();
    ASSERT_NE(stake, nullptr);
    EXPECT_TRUE(stake->isVisible());
    EXPECT_FALSE(bridge->isVisible());
    saveRender(*page, QStringLiteral("convert_stake_tab_built"));

    showTab(0);
    EXPECT_TRUE(pane("payField")->isVisible());
    EXPECT_EQ(qobject_cast<QLineEdit *>(pane("payField"))->text(), QStringLiteral("1.5"));
    showTab(1);
    EXPECT_EQ(page->findChildren<BridgeView *>(), QList<BridgeView *>{bridge});
    EXPECT_TRUE(bridge->isVisible());
}

TEST_F(SwapLocalTest, ASmallTradeGoesOutWithItsExactMinimum)
{
    const send_test::TestWallet w = walletOnConvert(QStringLiteral("5"), QStringLiteral("40"));
    click(pane("exchangeButton")); // BRVN -> BRV
    ASSERT_EQ(swap()->payAsset()->ticker, "BRVN");
    typeAmount("payField", "0.001");
    ASSERT_TRUE(spinUntil([this] { return swap()->canSwap(); }));
    // About 0.00005 BRV: 4 places would read 0, so the minimum shows its first digit.
    const BigInt minimum = swap()->limitUnits();
    EXPECT_GT(minimum, BigInt(0));
    EXPECT_EQ(swap()->limitText(), swap_rules::minimumText(minimum));
    EXPECT_EQ(swap()->limitText().size(), 7) << swap()->limitText().toStdString(); // "0.0000x"
    flush();
    saveRender(*nav().currentPage(), QStringLiteral("swap_localnet_small_quote"));

    const BigInt coinBefore = net.coinBalance(9898, w.row.walletAddress);
    click(pane("swapButton"));
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return topDialogTitle() == "Swap Successful"; }));
    EXPECT_EQ(tokenBalance(net.token(QStringLiteral("BRVN")).address, w.row.walletAddress), units("39.999"));
    // The coin came (less the gas of the approval and the swap).
    EXPECT_GT(net.coinBalance(9898, w.row.walletAddress) + units("0.01"), coinBefore + minimum);
}

TEST_F(SwapLocalTest, APoolMovedBeforeTheSendIsToldAndTheFormKeepsAFreshQuote)
{
    // The pool is put back for the tests after this one.
    struct Restore
    {
        const testing_support::Ganache &chain;
        QString snapshot = chain.snapshot();
        ~Restore() { chain.revert(snapshot); }
    } restore{net.chain()};
    const send_test::TestWallet w = walletOnConvert(QStringLiteral("20"), QStringLiteral("0"));
    typeAmount("payField", "1.5");
    ASSERT_TRUE(spinUntil([this] { return swap()->canSwap(); }));
    const BigInt quoted = units(swap()->receiveText());

    // Between the quote and the send the pool moves by far more than 0.5 %.
    buyBrvnElsewhere("10");
    click(pane("swapButton"));
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return toast() == SwapController::kPriceMoved; })) << toast().toStdString();
    // Nothing left the wallet; the form stays, and its new quote is lower.
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString(), "0x0");
    EXPECT_EQ(net.coinBalance(9898, w.row.walletAddress), units("20"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(pane("payField"))->text(), "1.5");
    ASSERT_TRUE(spinUntil([this] { return swap()->canSwap(); }));
    EXPECT_LT(units(swap()->receiveText()), quoted);
    EXPECT_EQ(qobject_cast<QLineEdit *>(pane("receiveField"))->text(), swap()->receiveText());
    flush();
    saveRender(*nav().currentPage(), QStringLiteral("swap_localnet_price_moved"));

    // Swapped again, at the new quote.
    const QString minimum = swap()->limitText();
    click(pane("swapButton"));
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return topDialogTitle() == "Swap Successful"; })) << toast().toStdString();
    EXPECT_GE(tokenBalance(net.token(QStringLiteral("BRVN")).address, w.row.walletAddress), units(minimum));
}

TEST_F(SwapLocalTest, MaxOnTheCoinLeavesItsFeeAndTheSwapGoesThrough)
{
    const send_test::TestWallet w = walletOnConvert(QStringLiteral("20"), QStringLiteral("0"));
    click(pane("maxButton"));
    ASSERT_TRUE(spinUntil([this] { return swap()->canSwap(); }))
        << swap()->payText().toStdString() << " / " << swap()->buttonText().toStdString();
    const QString max = swap()->payText();
    EXPECT_LT(units(max), units("20"));
    EXPECT_GT(units(max), units("19.99"));

    click(pane("swapButton"));
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return topDialogTitle() == "Swap Successful"; }))
        << (BrevaneToast::current() ? BrevaneToast::current()->message().toStdString() : std::string());
    // What is left is less than the fee kept plus the 4th place cut off.
    const BigInt left = net.coinBalance(9898, w.row.walletAddress);
    EXPECT_GT(left, BigInt(0));
    EXPECT_LT(left, units("0.0101"));
    EXPECT_GT(tokenBalance(net.token(QStringLiteral("BRVN")).address, w.row.walletAddress), BigInt(0));
}

TEST_F(SwapLocalTest, AnApprovalStillPendingStopsTheSwap)
{
    const send_test::TestWallet w = walletOnConvert(QStringLiteral("5"), QStringLiteral("40"));
    const QString brvn = net.token(QStringLiteral("BRVN")).address;
    click(pane("exchangeButton")); // BRVN -> BRV
    ASSERT_EQ(swap()->payAsset()->ticker, "BRVN");
    typeAmount("payField", "10");
    ASSERT_TRUE(spinUntil([this] { return swap()->canSwap(); }));

    // The approval is sent but never mined while the wait lasts.
    eth::ReceiptPoller::shared().setTimings({std::chrono::milliseconds(20), std::chrono::milliseconds(600)});
    net.chain().minerStop();
    click(pane("swapButton"));
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return swap()->isBusy(); }));
    ASSERT_TRUE(spinUntil([this] { return !swap()->isBusy(); }));
    ASSERT_NE(BrevaneToast::current(), nullptr);
    EXPECT_TRUE(BrevaneToast::current()->message().endsWith(QStringLiteral(" is still pending.")))
        << BrevaneToast::current()->message().toStdString();
    EXPECT_NE(topDialogTitle(), "Swap Successful");

    // Only the approval was sent: once mined, one transaction and the tokens untouched.
    net.chain().minerStart();
    const QJsonValue nonce = net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"});
    EXPECT_EQ(nonce.toString(), "0x1");
    EXPECT_EQ(tokenBalance(brvn, w.row.walletAddress), units("40"));
}

} // namespace

namespace {

// A swap and a wrap whose broadcast the node takes and whose answer is then
// lost (a gateway's error, no answer, another hash) or is an error for the
// transaction it holds: the transaction is followed under its own hash, the
// user is told so, the success comes with its receipt, and a second tap
// meanwhile sends nothing.
TEST_F(SwapLocalTest, ALostBroadcastAnswerIsFollowedNeitherFailedNorSentTwice)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    const send_test::TestWallet w = walletOnConvert(QStringLiteral("30"),
                                                    QStringLiteral("0")); // 1.5 for each of the table's swaps
    int sends = 0;
    for (const LossyNode::Loss loss : testing_support::kEveryLoss) {
        for (const bool wrap : {false, true}) {
            SCOPED_TRACE(std::string(testing_support::lossName(loss)) + (wrap ? " / wrap" : " / swap"));
            node.setLoss(loss);
            // A short time-out only where no answer comes (clients made from now on).
            std::optional<testing_support::ShortRpcTimeout> silentWait;
            if (loss == LossyNode::Loss::Silence)
                silentWait.emplace();
            const bool minedFirst = testing_support::minedBeforeAnswer(loss);
            if (sends > 0)
                openConvertFromHome();
            if (wrap) {
                click(pane("receiveSelector"));
                QWidget *entry = nullptr;
                ASSERT_TRUE(spinUntil([&] { return (entry = inTopLayer<QWidget>("assetEntry_WBRV")) != nullptr; }));
                click(entry);
                ASSERT_TRUE(spinUntil([this] { return swap()->receiveAsset()->ticker == "WBRV"; }));
            }
            typeAmount("payField", "1.5");
            ASSERT_TRUE(spinUntil([this] { return swap()->canSwap(); }));
            const int sentBefore = int(node.sent().size());

            if (!minedFirst)
                net.chain().minerStop(); // the receipt waits until the test has tapped again
            click(pane("swapButton"));
            ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
            typePin(kPin);
            ASSERT_TRUE(spinUntil([&] { return node.sent().size() == sentBefore + 1; }));
            const QString own = node.sent().last();
            ASSERT_TRUE(spinUntil([&] {
                const ui::ToastWidget *toast = BrevaneToast::current();
                return toast && toast->message().contains(QStringLiteral("is followed as ") + own.left(8));
            })) << (BrevaneToast::current() ? BrevaneToast::current()->message().toStdString() : "no toast");
            // Followed, not failed: the form stays busy and a tap sends nothing.
            if (!minedFirst) {
                // It waits under its notice in words, which outlasts the toast.
                ASSERT_TRUE(spinUntil([&] { return waitNotice() == SwapController::followedNoteFor(own); }))
                    << waitNotice().toStdString();
                if (sends == 0) {
                    ASSERT_TRUE(spinUntil([] { return BrevaneToast::current() == nullptr; }));
                    flush();
                    EXPECT_EQ(waitNotice(), SwapController::followedNoteFor(own));
                    saveRender(*window, QStringLiteral("swap_followed_waiting"));
                    // A wait the user may leave: the form under it stays busy.
                    QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
                    ASSERT_TRUE(spinUntil([&] { return waitNotice().isEmpty(); }));
                }
                EXPECT_TRUE(swap()->isBusy());
                EXPECT_FALSE(swap()->canSwap());
                if (sends == 0)
                    click(pane("swapButton")); // the notice was left
                else
                    clickCovered(pane("swapButton"));
                flush();
                EXPECT_EQ(pinSheet(), nullptr);
            }

            net.chain().minerStart();
            EXPECT_TRUE(spinUntil([this] { return topDialogTitle() == "Swap Successful"; }))
                << topDialogTitle().toStdString();
            EXPECT_EQ(node.sent().size(), sentBefore + 1);
            EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString(),
                      QStringLiteral("0x%1").arg(++sends, 0, 16));
            for (ui::OverlayEntry *top = window->overlay()->top(); top; top = window->overlay()->top()) {
                top->close();
                flush();
            }
            EXPECT_TRUE(nav().back());
            ASSERT_TRUE(spinUntil([this] { return qobject_cast<HomeView *>(nav().currentPage()) != nullptr; }));
        }
    }
}

// A swap that no node knows is sent again, the same bytes, until the chain
// settles it: (g) a node that timed out and did not see it yet, (h) a
// connection refused before it was passed on, (i) a node that dropped it and
// then refuses its re-sends ("transaction underpriced") until the test has
// seen one, then takes it. A re-send's refusal ends nothing: it is the swap's last word,
// and the swap is not offered again meanwhile. One swap each, mined once.
TEST_F(SwapLocalTest, ASwapNoNodeKnowsIsSentAgainUntilTheChainSettlesIt)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    const send_test::TestWallet w = walletOnConvert(QStringLiteral("20"), QStringLiteral("0"));
    int sends = 0;
    bool first = true;
    for (const LossyNode::Loss loss : testing_support::kResentLosses) {
        SCOPED_TRACE(testing_support::lossName(loss));
        node.setLoss(loss);
        if (!first)
            openConvertFromHome();
        first = false;
        typeAmount("payField", "1.5");
        ASSERT_TRUE(spinUntil([this] { return swap()->canSwap(); }));
        click(pane("swapButton"));
        ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        typePin(kPin);
        if (loss == LossyNode::Loss::DroppedThenRefused) {
            const int refusedBefore = node.refusedResends();
            ASSERT_TRUE(spinUntil([&] { return node.refusedResends() > refusedBefore; }));
            EXPECT_TRUE(swap()->isBusy()) << "still followed, not offered again";
            EXPECT_FALSE(swap()->canSwap());
            EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString(),
                      QStringLiteral("0x%1").arg(sends, 0, 16));
            node.takeResends();
        }
        ++sends;
        EXPECT_TRUE(spinUntil([this] { return topDialogTitle() == "Swap Successful"; })) << topDialogTitle().toStdString();
        EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString(),
                  QStringLiteral("0x%1").arg(sends, 0, 16))
            << "paid once";
        for (ui::OverlayEntry *top = window->overlay()->top(); top; top = window->overlay()->top()) {
            top->close();
            flush();
        }
        EXPECT_TRUE(nav().back());
        ASSERT_TRUE(spinUntil([this] { return qobject_cast<HomeView *>(nav().currentPage()) != nullptr; }));
    }
}

// A swap the node answered and then dropped waits in words, not a bare
// spinner: its hash and that it waits to be mined, a hint that the wait can
// be left, and the node's refusal of its re-send. Esc, a tap beside it or the
// back arrow beside it leave the wait; the swap stays followed and the form
// holds with its notice until the chain mines it, then the outcome shows.
TEST_F(SwapLocalTest, ASwapsWaitSaysWhatItWaitsForAndCanBeLeft)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    const send_test::TestWallet w = walletOnConvert(QStringLiteral("20"), QStringLiteral("0"));
    int sends = 0;
    for (const auto &c : kLeavingAWait) {
        SCOPED_TRACE(c.name);
        const bool dropped = c.dropped;
        node.setLoss(dropped ? LossyNode::Loss::DroppedThenRefused : LossyNode::Loss::None);
        if (!dropped)
            net.chain().minerStop();
        const QString own = swapSent();
        ASSERT_TRUE(isTransactionHash(own));
        ASSERT_TRUE(spinUntil([&] { return waitNotice().startsWith(SwapController::sentNoteFor(own)); }))
            << waitNotice().toStdString();
        auto *dialog = topContent<ui::NoticeLoadingDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->hint()->text(), flows::WriteWait::leaveHint(SwapController::kSwapName));
        if (dropped) {
            // The node's refusal of the re-send, in words under the notice.
            ASSERT_TRUE(spinUntil([&] { return waitNotice().contains(LossyNode::kResendRefusal); }))
                << waitNotice().toStdString();
            EXPECT_TRUE(waitNotice().startsWith(SwapController::sentNoteFor(own) + u'\n'));
            ASSERT_TRUE(spinUntil([] { return BrevaneToast::current() == nullptr; }));
            flush();
            saveRender(*window, QStringLiteral("swap_sent_waiting"));
        }
        leaveWait(c.way);
        ASSERT_TRUE(spinUntil([&] { return topContent<ui::NoticeLoadingDialog>() == nullptr; }));
        flush();
        EXPECT_EQ(nav().currentRoute(), QStringLiteral("/convert"));
        // Followed: the form holds with its notice, and a tap sends nothing.
        auto *held = qobject_cast<QLabel *>(pane("swapHeldNotice"));
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held->isVisible());
        EXPECT_TRUE(held->text().startsWith(flows::heldNote(*swap()->held()))) << held->text().toStdString();
        if (dropped) {
            EXPECT_TRUE(held->text().contains(LossyNode::kResendRefusal));
        }
        EXPECT_FALSE(pane("swapButton")->isEnabled());
        click(pane("swapButton"));
        EXPECT_EQ(pinSheet(), nullptr);

        if (dropped)
            node.takeResends();
        else
            net.chain().minerStart();
        EXPECT_TRUE(spinUntil([this] { return topDialogTitle() == "Swap Successful"; })) << topDialogTitle().toStdString();
        EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString(),
                  QStringLiteral("0x%1").arg(++sends, 0, 16))
            << "paid once";
        window->overlay()->top()->close();
        flush();
        EXPECT_FALSE(swap()->held().has_value());
        EXPECT_FALSE(held->isVisible());
    }
}

// A swap the node dropped and whose re-sends it then refuses for good (its
// price floor rose past it) holds the form. Once a re-send is refused, the
// form's notice offers Cancel: 0 to the wallet itself at the swap's nonce,
// stored in the history with its fee, which is mined; the swap never is,
// its screen tells that another transaction took its place, and the form is
// free again.
TEST_F(SwapLocalTest, ASwapTheNodeRefusesForGoodIsCancelledFromTheFormsNotice)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    const send_test::TestWallet w = walletOnConvert(QStringLiteral("20"), QStringLiteral("0"));
    node.setLoss(LossyNode::Loss::DroppedThenRefused);
    const QString own = swapSent();
    ASSERT_TRUE(isTransactionHash(own));
    node.keepRefusingDropped();
    node.setLoss(LossyNode::Loss::None); // a new write is taken
    ASSERT_TRUE(spinUntil([&] { return waitNotice().contains(LossyNode::kResendRefusal); })) << waitNotice().toStdString();
    QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return topContent<ui::NoticeLoadingDialog>() == nullptr; }));

    auto *cancel = qobject_cast<QPushButton *>(pane("swapHeldCancel"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(spinUntil([&] { return cancel->isVisible(); })) << "offered once a re-send is refused";
    EXPECT_FALSE(pane("swapButton")->isEnabled());
    flush();
    saveRender(*window, QStringLiteral("swap_held_cancel_offered"));
    app_test::ToastLog toasts;
    BrevaneToast::setTimings({0, 60000, 60000}); // the end's toast stays while the render is taken
    const auto toastsAsUsual = qScopeGuard([] { BrevaneToast::setTimings({}); });
    click(cancel);
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([&] { return !flows::cancelOf(own).isEmpty(); }));
    const QString sentCancel = flows::cancelOf(own);
    EXPECT_EQ(net.chain().transaction(sentCancel).value("to").toString(), w.row.walletAddress) << "0 to the wallet itself";
    ASSERT_EQ(net.chain().receipt(sentCancel).value("status").toString(), QStringLiteral("0x1"));

    // The form is free; the swap never mined.
    ASSERT_TRUE(spinUntil([this] { return !swap()->held().has_value(); }));
    EXPECT_FALSE(cancel->isVisible());
    const QString told = flows::writeEndText(SwapController::swapLabel(), own, eth::SentEnd::NonceTaken);
    EXPECT_TRUE(spinUntil([&] { return toasts.messages.contains(told); })) << toasts.joined().toStdString();
    EXPECT_FALSE(toasts.messages.contains(SwapController::kSwapUnsuccessful));
    flush();
    saveRender(*window, QStringLiteral("swap_cancelled_told"));
    EXPECT_TRUE(spinUntil([&] {
        const QStringList row =
            rows(QStringLiteral("SELECT toAddress, value, fee, status FROM coinTrx WHERE hash = '%1'").arg(sentCancel))
                .value(0);
        return row.mid(0, 2) == QStringList{w.row.walletAddress, "0"} && !row.value(2).isEmpty()
               && row.value(3) == QLatin1String("1");
    })) << "the cancel in the history, with its fee";
    EXPECT_TRUE(net.chain().receipt(own).isEmpty());
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString(), QStringLiteral("0x1"))
        << "the cancel alone";
}

namespace {
QCoro::Task<void> nothingBefore()
{
    co_return;
}

// A payment of `key`'s account through `node`: its hash as it is signed,
// then its answer (or its error's text).
QCoro::Task<void> payThrough(QString node, QString key, QString *signedAs, std::optional<QString> *answer)
{
    eth::TxRequest request;
    request.to = eth::Address::parse(send_test::freshAddress());
    request.value = 1;
    request.hooks.beforeSend = [signedAs](eth::SignedTransaction tx) {
        *signedAs = tx.hash;
        return nothingBefore();
    };
    try {
        answer->emplace(co_await eth::TxSender::send(eth::JsonRpcClient(QUrl(node)), eth::PrivateKey::fromHex(key), 9898,
                                                     std::move(request)));
    } catch (const std::exception &e) {
        answer->emplace(QString::fromUtf8(e.what()));
    }
}
} // namespace

// A swap made while a write of the same account is on its way waits for the
// node's answer to it, saying so by its short hash, and then goes out; the
// write refused there leaves no hole under it: the swap is mined.
TEST_F(SwapLocalTest, ASwapBehindAWriteOnItsWayWaitsInWordsForItsAnswer)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    const send_test::TestWallet w = walletOnConvert(QStringLiteral("20"), QStringLiteral("0"));
    node.holdNextSend();
    QString before;
    std::optional<QString> paid;
    QCoro::Task<void> paying = payThrough(node.url(), w.key, &before, &paid);
    ASSERT_TRUE(spinUntil([&] { return node.holdsASend(); }));

    typeAmount("payField", "1.5");
    ASSERT_TRUE(spinUntil([this] { return swap()->canSwap(); }));
    click(pane("swapButton"));
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    const QString said = flows::WriteWait::turnNote(SwapController::kSwapName, before);
    ASSERT_TRUE(spinUntil([&] { return waitNotice() == said; })) << waitNotice().toStdString();
    ASSERT_NE(topContent<ui::NoticeLoadingDialog>(), nullptr);
    EXPECT_FALSE(swap()->held().has_value()) << "nothing signed yet";

    node.refuseHeld();
    ASSERT_TRUE(spinUntil([&] { return paid.has_value(); }));
    EXPECT_TRUE(paid->contains(LossyNode::kUnderpriced)) << paid->toStdString();
    EXPECT_TRUE(spinUntil([this] { return topDialogTitle() == "Swap Successful"; })) << topDialogTitle().toStdString();
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString(), QStringLiteral("0x1"))
        << "the swap at the refused payment's nonce";
}

// A swap followed when Convert is left goes on, past the poller's limit
// (shortened here) with the spaced reads of a follow: its end is told by a
// toast that names it once the chain mines it, and Convert opened again
// meanwhile holds its form with the swap's notice, for the same wallet and
// chain.
TEST_F(SwapLocalTest, LeavingConvertWhileASwapIsFollowedTellsItsEndAndHoldsTheFormOnReturn)
{
    const send_test::TestWallet w = walletOnConvert(QStringLiteral("20"), QStringLiteral("0"));
    eth::ReceiptPoller::shared().setTimings({std::chrono::milliseconds(20), std::chrono::milliseconds(1500)});
    app_test::ToastLog toasts;
    net.chain().minerStop();
    const QString own = swapSent();
    ASSERT_TRUE(isTransactionHash(own));
    ASSERT_TRUE(spinUntil([&] { return waitNotice().startsWith(SwapController::sentNoteFor(own)); }));
    QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return topContent<ui::NoticeLoadingDialog>() == nullptr; }));
    click(backArrow());
    ASSERT_TRUE(spinUntil([this] { return qobject_cast<HomeView *>(nav().currentPage()) != nullptr; }));
    ASSERT_TRUE(spinUntil([this] { return swap() == nullptr; })) << "the screen's controller is gone";

    // Back on Convert: held, whatever is typed.
    openConvertFromHome();
    ASSERT_TRUE(swap()->held().has_value());
    EXPECT_EQ(swap()->held()->hash, own);
    auto *held = qobject_cast<QLabel *>(pane("swapHeldNotice"));
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->isVisible());
    EXPECT_EQ(held->text(), flows::heldNote(*swap()->held()));
    typeAmount("payField", "1");
    ASSERT_TRUE(spinUntil([this] { return !swap()->isQuoting() && swap()->editMode() == 1; }));
    flush();
    EXPECT_FALSE(pane("swapButton")->isEnabled());
    saveRender(*window, QStringLiteral("swap_held_on_return"));
    // The poller gives up: the user is told, and the follow goes on.
    ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(flows::stillPendingText(own)); }))
        << toasts.joined().toStdString();
    flush();
    EXPECT_TRUE(swap()->held().has_value());
    EXPECT_FALSE(pane("swapButton")->isEnabled());

    net.chain().minerStart();
    const QString told = flows::writeEndText(SwapController::swapLabel(), own, eth::SentEnd::Success);
    ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(told); })) << toasts.joined().toStdString();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Swap ") + own.left(8)));
    EXPECT_EQ(net.chain().receipt(own).value("status").toString(), "0x1");
    // The form is free again.
    ASSERT_TRUE(spinUntil([&] { return !swap()->held() && swap()->canSwap(); }));
    flush();
    EXPECT_FALSE(held->isVisible());
    EXPECT_TRUE(pane("swapButton")->isEnabled());
    EXPECT_EQ(topDialogTitle(), "") << "no screen waited for it: the toast tells it";
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString(), "0x1");
}

// The swap's allowance read, after the PIN, behind a node whose gate holds
// it (429, Retry-After: 60): a wait in words that Esc leaves at once (the
// form comes back before the node answers, nothing is signed, and the late
// answer opens nothing). Not left, it ends within its bound after one call,
// with an error that names the allowance, and no approval is asked for.
TEST_F(SwapLocalTest, AnAllowanceReadBehindARateLimitCanBeLeftAndAsksForNoApproval)
{
    using testing_support::RateLimitedNode;
    const auto forgetGates = qScopeGuard([] { eth::JsonRpcClient::forgetNodes(); }); // closed for a real minute
    const QString allowanceOf = QStringLiteral("0xdd62ed3e");
    std::optional<send_test::TestWallet> w;
    for (const bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "left" : "not left");
        RateLimitedNode node(net.chain().rpcUrl(), RateLimitedNode::contractCall(allowanceOf));
        node.setHeld(leave);
        reachOwnChainThrough(node.url()); // the screen opened next reads through it
        if (!w)
            w = walletOnConvert(QStringLiteral("5"), QStringLiteral("40"));
        else
            openConvertFromHome();
        click(pane("exchangeButton")); // BRVN -> BRV
        ASSERT_EQ(swap()->payAsset()->ticker, "BRVN");
        typeAmount("payField", "10");
        ASSERT_TRUE(spinUntil([this] { return swap()->canSwap(); }));
        click(pane("swapButton"));
        ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        typePin(kPin);
        const flows::ReadLabel label = flows::allowanceLabel(QStringLiteral("BRVN"));
        if (leave) {
            ui::NoticeLoadingDialog *wait = nullptr;
            ASSERT_TRUE(
                spinUntil([&] { return (wait = topContent<ui::NoticeLoadingDialog>()) && node.limitedCalls() == 1; }));
            EXPECT_EQ(wait->notice()->text(), label.note);
            EXPECT_EQ(wait->hint()->text(), flows::ReadWait::leaveHint());
            flush();
            saveRender(*window, QStringLiteral("swap_allowance_waiting"));
            QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
            ASSERT_TRUE(spinUntil([this] { return !swap()->isBusy() && swap()->canSwap(); })) << "the form is back";
            EXPECT_EQ(node.answeredLimits(), 0) << "left before the node answered";
            EXPECT_EQ(window->overlay()->top(), nullptr);
            node.setHeld(false);
            ASSERT_TRUE(spinUntil([&] { return node.answeredLimits() == 1; }));
            flush();
            EXPECT_EQ(window->overlay()->top(), nullptr) << "the late answer opens nothing";
            EXPECT_EQ(toast(), QString()) << "nor tells anything";
        } else {
            const QString told = flows::ReadWait::failureText(
                label.what, QStringLiteral("The node kept asking to wait (HTTP error 429 (Too Many Requests))"));
            ASSERT_TRUE(spinUntil([&] { return toast() == told; })) << toast().toStdString();
            EXPECT_EQ(node.limitedCalls(), 1) << "ended by its bound, not by the gate's tries";
            ASSERT_TRUE(spinUntil([this] { return !swap()->isBusy(); }));
            flush();
            EXPECT_EQ(window->overlay()->top(), nullptr) << "no approval is asked for";
        }
        EXPECT_EQ(pinSheet(), nullptr);
        EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w->row.walletAddress, "latest"}).toString(), "0x0")
            << "nothing signed";
        EXPECT_TRUE(nav().back());
        ASSERT_TRUE(spinUntil([this] { return qobject_cast<HomeView *>(nav().currentPage()) != nullptr; }));
    }
}

// A quote read again behind a node that answers the router's quote 429 with
// Retry-After: 60: the earlier estimate and bound go at once, the wait says
// in words what it reads where they go, ends within its bound (asked once)
// saying why with "Read again"; nothing holds the screen.
TEST_F(SwapLocalTest, AQuoteBehindARateLimitSaysWhatItReadsAndWhyItWasNotRead)
{
    using testing_support::RateLimitedNode;
    const auto forgetGates = qScopeGuard([] { eth::JsonRpcClient::forgetNodes(); }); // closed for a real minute
    RateLimitedNode node(net.chain().rpcUrl(), RateLimitedNode::contractCall(QStringLiteral("0xd06ca61f"))); // getAmountsOut
    node.setLimited(false);
    reachOwnChainThrough(node.url()); // the screen opened next quotes through it
    walletOnConvert(QStringLiteral("20"), QStringLiteral("0"));
    typeAmount("payField", "1.5");
    ASSERT_TRUE(spinUntil([this] { return swap()->canSwap(); }));
    ASSERT_FALSE(swap()->receiveText().isEmpty());
    const auto note = [this] {
        auto *n = qobject_cast<ui::ReadNote *>(pane("swapQuoteNote"));
        return n && n->isVisible() ? n->text()->text() : QString();
    };
    auto *receive = qobject_cast<QLineEdit *>(pane("receiveField"));

    node.setHeld(true);
    node.setLimited(true);
    typeAmount("payField", "5"); // 1.55
    ASSERT_TRUE(spinUntil([&] { return node.limitedCalls() == 1 && note() == SwapController::quoteLabel().note; }));
    EXPECT_EQ(receive->text(), QString()) << "no stale estimate beside the new edit";
    EXPECT_EQ(receive->placeholderText(), ui::kReadingValue);
    EXPECT_TRUE(pane("limitPending")->isVisible());
    EXPECT_FALSE(pane("limitValue")->isVisible()) << "no bound of 0";
    EXPECT_FALSE(pane("swapButton")->isEnabled());
    flush();
    saveRender(*nav().currentPage(), QStringLiteral("swap_quote_reading"));

    node.setHeld(false); // answered 429, Retry-After: 60
    const QString why = QStringLiteral("The node kept asking to wait (HTTP error 429 (Too Many Requests))");
    ASSERT_TRUE(spinUntil([&] { return note() == flows::ReadWait::failureText(SwapController::quoteLabel().what, why); }))
        << note().toStdString();
    EXPECT_EQ(node.limitedCalls(), 1) << "ended by its bound, not by the gate's tries";
    EXPECT_EQ(receive->placeholderText(), ui::kNotReadValue);
    EXPECT_TRUE(pane("limitNotRead")->isVisible());
    EXPECT_FALSE(pane("swapButton")->isEnabled());
    flush();
    saveRender(*nav().currentPage(), QStringLiteral("swap_quote_not_read"));

    EXPECT_TRUE(qobject_cast<ui::ReadNote *>(pane("swapQuoteNote"))->readAgain()->isVisible());

    // Nothing holds the screen: Esc leaves it.
    pressEsc();
    EXPECT_TRUE(spinUntil([this] { return qobject_cast<HomeView *>(nav().currentPage()) != nullptr; }));
}

} // namespace
