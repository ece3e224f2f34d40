// The bridge tab through its widgets on the local network profile: a
// transfer from "Start Transfer" to the tokens in the handler on chain, and
// renders of the tab with a filled form and with history rows. Then the
// convert screen's tabs opened behind a node's lasting rate limit.
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>

#include "BridgeFixture.h"
#include "app/flows/ReadWait.h"
#include "app/modules/convert/ConvertController.h"
#include "app/modules/convert/ConvertView.h"
#include "app/modules/convert/bridge/BridgeDepositSheet.h"
#include "app/modules/convert/bridge/BridgeTrxItemView.h"
#include "app/modules/convert/bridge/BridgeView.h"
#include "app/modules/convert/stake/StakeController.h"
#include "app/modules/convert/swap/Debounce.h"
#include "app/modules/convert/swap/SwapController.h"
#include "app/modules/home/HomeView.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/TxSender.h"
#include "support/RateLimitedNode.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/Dropdown.h"
#include "ui/widgets/ReadNote.h"
#include "ui/widgets/ShimmerText.h"

namespace test_bridge_screen {

using app_test::flush;
using app_test::saveRender;
using app_test::spinUntil;
using bridge_test::kPin;
using bridge_test::units;
using testing_support::LocalBridge;

namespace {

const QString kRecipient = QStringLiteral("0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed");

class BridgeScreenTest : public bridge_test::BridgeTest
{
protected:
    template <typename T = QWidget>
    T *pane(const char *name)
    {
        return nav().currentPage()->findChild<T *>(QString::fromLatin1(name));
    }
    void type(const char *field, const QString &text)
    {
        auto *edit = pane<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << field;
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(BridgeScreenTest, StartTransferThroughTheWidgetsPutsTheTokensInTheHandler)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("5"), QStringLiteral("20"), QStringLiteral("1"));
    openBridge(w.row);
    useRelay(QStringLiteral("1"));
    const QString brvn = net.token(QStringLiteral("BRVN")).address;
    const BigInt before = tokenBalance(brvn, net.bridge().own().handler);
    ASSERT_TRUE(spinUntil([this] { return bridge()->selectedToken()->balance == "20"; }));

    auto *start = pane<QPushButton>("startTransferButton");
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isEnabled());
    type("amountField", QStringLiteral("7.25"));
    type("addressField", kRecipient);
    ASSERT_TRUE(start->isEnabled());
    click(start);

    ASSERT_TRUE(waitForDialog(BridgeController::kApproveForTransfer));
    clickInTopLayer(QStringLiteral("rightButton"));
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return topContent<BridgeDepositSheet>() != nullptr; }));
    BridgeDepositSheet *sheet = topContent<BridgeDepositSheet>();
    EXPECT_EQ(sheet->warning(), nullptr);
    click(sheet->startButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(waitForDialog(BridgeController::kDepositComplete));

    EXPECT_EQ(tokenBalance(brvn, net.bridge().own().handler) - before, units("7.25"));
    EXPECT_EQ(tokenBalance(brvn, w.row.walletAddress), units("12.75"));
    window->overlay()->top()->close();
    flush();
    EXPECT_EQ(pane<QLineEdit>("amountField")->text(), "");
    EXPECT_EQ(pane<QLineEdit>("addressField")->text(), "");
    EXPECT_FALSE(start->isEnabled());
}

TEST_F(BridgeScreenTest, ARefreshMergesTheHistoryByKeyAndLeavesAnOpenDropdownAlone)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("5"), QStringLiteral("20"), QStringLiteral("0"));
    const QString brvn = net.bridge().resourceId("BRVN");
    const auto hash = [](char c) { return QStringLiteral("0x") + QString(64, QLatin1Char(c)); };
    const QJsonObject first = LocalBridge::historyEntry(1, 1, 2, brvn, "25", hash('a'), "null", 1765000000000);
    const QJsonObject second = LocalBridge::historyEntry(1, 1, 2, brvn, "2.5", hash('c'), "null", 1764900000000);
    net.bridge().setHistory(w.row.walletAddress, {first, second});
    openBridge(w.row);
    auto *view = nav().currentPage()->findChild<BridgeView *>();
    ASSERT_TRUE(spinUntil([view] { return view->historyItems().size() == 2; }));
    BridgeTrxItemView *kept = view->historyItems().at(1);
    auto *tokens = pane<ui::Dropdown>("tokenPicker");
    tokens->showPopup();
    ASSERT_TRUE(tokens->isOpen());
    const QIcon icon = tokens->itemIcon(0);
    int resets = 0, inserts = 0;
    // Ends the connections with the test: the fixture's teardown still runs the event loop.
    QObject watcher;
    QObject::connect(&view->historyRows(), &QAbstractItemModel::modelReset, &watcher, [&resets] { ++resets; });
    QObject::connect(&view->historyRows(), &QAbstractItemModel::rowsInserted, &watcher, [&inserts] { ++inserts; });

    // The 15 s refresh: a new transfer on top, the first one executed.
    QJsonObject executed = first;
    executed.insert(QStringLiteral("transactionStatus"), 3);
    executed.insert(QStringLiteral("transactionDestinationHash"), hash('b'));
    const QJsonObject newest = LocalBridge::historyEntry(1, 1, 2, brvn, "7", hash('d'), "null", 1765100000000);
    net.bridge().setHistory(w.row.walletAddress, {newest, executed, second});
    const quint64 revision = bridge()->historyRevision();
    async::startDetached(bridge()->getBridgeTrx(true), QStringLiteral("Bridge History"));
    ASSERT_TRUE(spinUntil([&] { return bridge()->historyRevision() > revision; }));
    flush();
    EXPECT_EQ(bridge()->historyChange().kind, bridge_rows::HistoryChange::Kind::Follows);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(inserts, 1);
    ASSERT_EQ(view->historyRows().rowCount(), 3);
    EXPECT_EQ(view->historyRows().rowAt(0).amount, "7");
    EXPECT_EQ(view->historyRows().rowAt(1).status.text, "Executed");
    // The unchanged row keeps its widget; the dropdown stayed open with its items.
    EXPECT_TRUE(view->historyItems().contains(kept));
    EXPECT_TRUE(tokens->isOpen());
    EXPECT_EQ(tokens->count(), 2);
    EXPECT_EQ(tokens->itemIcon(0).cacheKey(), icon.cacheKey());
    tokens->hidePopup();

    // The same list again changes nothing.
    const quint64 same = bridge()->historyRevision();
    async::startDetached(bridge()->onRefresh(), QStringLiteral("Bridge History"));
    ASSERT_TRUE(spinUntil([this] { return net.makerApi().requests("/api/v1/bridge/getTrxList").size() >= 3; }));
    flush();
    EXPECT_EQ(bridge()->historyRevision(), same);
}

TEST_F(BridgeScreenTest, Renders)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("5"), QStringLiteral("20"), QStringLiteral("0"));
    const QString brvn = net.bridge().resourceId("BRVN");
    const QString deposit = QStringLiteral("0x") + QString(64, QLatin1Char('a'));
    const QString executed = QStringLiteral("0x") + QString(64, QLatin1Char('b'));
    net.bridge().setHistory(w.row.walletAddress,
                            {LocalBridge::historyEntry(3, 1, 2, brvn, "25", deposit, executed, 1765000000000),
                             LocalBridge::historyEntry(1, 1, 2, brvn, "2.5", deposit, "null", 1765086400000),
                             LocalBridge::historyEntry(4, 2, 1, brvn, "0.0000123", deposit, "", 1765172800000),
                             LocalBridge::historyEntry(9, 1, 2, brvn, "100", "null", "null", 1765259200000)});
    openBridge(w.row);
    ASSERT_TRUE(spinUntil([this] { return bridge()->selectedToken()->balance == "20"; }));
    ASSERT_TRUE(spinUntil([this] { return nav().currentPage()->findChildren<BridgeTrxItemView *>().size() == 4; }));
    const QList<BridgeTrxItemView *> rows = nav().currentPage()->findChildren<BridgeTrxItemView *>();
    EXPECT_EQ(rows.at(1)->statusLabel()->text(), "Active");
    EXPECT_NE(rows.at(1)->findChild<QWidget *>(QStringLiteral("bridgeTrxActive")), nullptr);
    EXPECT_EQ(rows.at(1)->destinationBlock()->findChild<QWidget *>(QStringLiteral("bridgeTrxOpen")), nullptr);
    EXPECT_NE(rows.at(1)->sourceBlock()->findChild<QWidget *>(QStringLiteral("bridgeTrxOpen")), nullptr);
    saveRender(*nav().currentPage(), QStringLiteral("bridge_history"));

    type("amountField", QStringLiteral("12.345"));
    type("addressField", QStringLiteral("0x123"));
    flush();
    saveRender(*nav().currentPage(), QStringLiteral("bridge_invalid_address"));
    pane<QLineEdit>("addressField")->clear();
    type("addressField", kRecipient);
    flush();
    EXPECT_TRUE(pane<QPushButton>("startTransferButton")->isEnabled());
    saveRender(*nav().currentPage(), QStringLiteral("bridge_form"));
    // An open dropdown shows the up arrow (its list is a window of its own).
    auto *tokens = pane<ui::Dropdown>("tokenPicker");
    tokens->showPopup();
    flush();
    EXPECT_TRUE(tokens->isOpen());
    saveRender(*tokens, QStringLiteral("bridge_token_dropdown_open"));
    saveRender(*tokens->view()->window(), QStringLiteral("bridge_token_list_open"));
    tokens->hidePopup();
    EXPECT_FALSE(tokens->isOpen());

    BridgeDepositSheet::Values values{
        "12.345", "BRVN", "0.0005", "0.000456789", "0.012345678901234567", "0.012802467901234567", "BRV", false};
    BridgeDepositSheet sheet(values, {});
    sheet.resize(sheet.sizeHint());
    EXPECT_EQ(sheet.width(), 540); // 54 % of the window's 1000 px
    // The fees and the total are paid: each drawn rounded up where the
    // amount display cuts it, never below what is paid.
    QStringList drawn;
    for (const char *row : {"depositFeeRow", "depositBridgeFeeRow", "depositTotalRow"})
        drawn << sheet.findChild<ui::AmountView *>(QString::fromLatin1(row))->texts().join(QLatin1Char('|'));
    EXPECT_EQ(drawn, (QStringList{"0.|0|3|4568", "0.0124", "0.0129"}));
    EXPECT_FALSE(sheet.startButton()->isEnabled());
    EXPECT_NE(sheet.warning(), nullptr);
    saveRender(sheet, QStringLiteral("bridge_deposit_sheet"));
}

} // namespace

} // namespace test_bridge_screen

// The convert screen opened behind a node whose rate limit holds every call
// (HTTP 429, Retry-After: 60): no wait covers the window, each tab says in
// place what it reads and shows no value it has not read, the screen can be
// left at once; once the bound has passed each tab says what it could not
// read, and reads it again on request.
namespace test_convert_opening {

using app_test::flush;
using app_test::saveRender;
using app_test::shownChild;
using app_test::spinUntil;
using testing_support::RateLimitedNode;

namespace {

const QString kKeptAsking = QStringLiteral("The node kept asking to wait (HTTP error 429 (Too Many Requests))");

class ConvertOpeningTest : public bridge_test::BridgeTest
{
protected:
    ConvertOpeningTest()
    {
        StakeController::setRefreshInterval(std::chrono::hours(1));
        Debounce::setInterval(std::chrono::milliseconds(50));
    }
    ~ConvertOpeningTest() override
    {
        window.reset();
        flush();
        StakeController::setRefreshInterval({});
        Debounce::setInterval(std::chrono::seconds(1));
        eth::JsonRpcClient::forgetNodes(); // their gates were closed for a real minute
    }

    // "/convert" from the home screen's Convert button, on tab `tab`.
    ConvertView *openConvertFromHome(int tab)
    {
        QWidget *convert = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            auto *home = qobject_cast<HomeView *>(nav().currentPage());
            convert = home ? shownChild<QWidget>(home, QStringLiteral("convertShortcut")) : nullptr;
            return convert != nullptr;
        }));
        if (!convert)
            return nullptr;
        click(convert);
        auto *view = qobject_cast<ConvertView *>(nav().currentPage());
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        auto *tabs = view->findChild<QTabBar *>(QStringLiteral("convertTabs"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        flush();
        return view;
    }
    StakeController *stake() const { return ControllerRegistry::instance().findBuilt<StakeController>(); }
    SwapController *swap() const { return ControllerRegistry::instance().findBuilt<SwapController>(); }
    ConvertController *convert() const { return ControllerRegistry::instance().findBuilt<ConvertController>(); }
    template <typename T = QWidget>
    T *shown(const QString &name)
    {
        return shownChild<T>(nav().currentPage(), name);
    }
    // The text of the shown note `name` ("" when it is not shown).
    QString noteText(const QString &name)
    {
        auto *note = shown<ui::ReadNote>(name);
        return note ? note->text()->text() : QString();
    }
    // The words shown where values of `owner` go while they are not read.
    QStringList unreadIn(const QString &owner)
    {
        QStringList words;
        QWidget *in = shown(owner);
        if (!in)
            return words;
        for (ui::ShimmerText *s : in->findChildren<ui::ShimmerText *>())
            if (s->isVisible())
                words << s->text();
        for (QLabel *l : in->findChildren<QLabel *>())
            if (l->isVisible() && l->text() == ui::kNotReadValue)
                words << l->text();
        return words;
    }
    bool backHome() { return qobject_cast<HomeView *>(nav().currentPage()) != nullptr; }
};

} // namespace

TEST_F(ConvertOpeningTest, ATabOpenedBehindARateLimitSaysWhatItReadsAndCanBeLeftAtOnce)
{
    bridgeWallet(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("0"));
    struct Case
    {
        const char *name;
        int tab;
        bool byEsc; // else the back arrow
    };
    const Case cases[] = {{"swap, Esc", 0, true}, {"bridge, the back arrow", 1, false}, {"stake, Esc", 2, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // A node of its own each time: a 429 closes its gate for a minute.
        RateLimitedNode node(net.chain().rpcUrl(), RateLimitedNode::everyCall());
        node.setHeld(true);
        reachOwnChainThrough(node.url());
        ConvertView *view = openConvertFromHome(k.tab);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(spinUntil([&] { return node.limitedCalls() > 0; })) << "its reads wait at the node";
        flush();
        EXPECT_EQ(window->overlay()->top(), nullptr) << "nothing covers the window";
        switch (k.tab) {
        case 0: {
            // No balance stored for the coin: being read, never 0.
            EXPECT_EQ(shown<QLabel>(QStringLiteral("payBalance"))->text(), "Balance: " + ui::kReadingValue);
            // A quote behind the limit: its words, no estimate, no bound of 0.
            auto *receive = shown<QLineEdit>(QStringLiteral("receiveField"));
            receive->setFocus();
            QTest::keyClicks(receive, QStringLiteral("0.5"));
            ASSERT_TRUE(spinUntil(
                [this] { return noteText(QStringLiteral("swapQuoteNote")) == SwapController::quoteLabel().note; }));
            EXPECT_EQ(shown<QLineEdit>(QStringLiteral("payField"))->text(), QString());
            EXPECT_EQ(shown<QLineEdit>(QStringLiteral("payField"))->placeholderText(), ui::kReadingValue);
            EXPECT_NE(shown(QStringLiteral("limitPending")), nullptr);
            EXPECT_EQ(shown(QStringLiteral("limitValue")), nullptr);
            EXPECT_FALSE(shown<QPushButton>(QStringLiteral("swapButton"))->isEnabled());
            break;
        }
        case 1:
            ASSERT_TRUE(spinUntil(
                [this] { return noteText(QStringLiteral("bridgeStartNote")) == BridgeController::feeLabel().note; }));
            EXPECT_FALSE(shown<QPushButton>(QStringLiteral("startTransferButton"))->isEnabled());
            EXPECT_EQ(shown<QLabel>(QStringLiteral("historyNote"))->text(), BridgeController::kHistoryNote);
            EXPECT_EQ(shown(QStringLiteral("noBridgeHistory")), nullptr) << "no empty history before it is read";
            break;
        case 2:
            ASSERT_TRUE(spinUntil(
                [this] { return noteText(QStringLiteral("stakeFiguresNote")) == StakeController::plansLabel().note; }));
            EXPECT_EQ(unreadIn(QStringLiteral("stakeProducts")), QStringList(4, ui::kReadingValue)) << "no 0 locked";
            EXPECT_EQ(shown<QLabel>(QStringLiteral("stakesNote"))->text(), StakeController::stakesLabel().note);
            EXPECT_EQ(shown(QStringLiteral("noStakes")), nullptr) << "no empty list before it is read";
            EXPECT_EQ(shown<QLabel>(QStringLiteral("nextWeekReward"))->text(), ui::kReadingValue);
            EXPECT_FALSE(shown<QPushButton>(QStringLiteral("nativeStakeButton"))->isEnabled());
            break;
        }
        if (k.tab == 1)
            saveRender(*window, QStringLiteral("convert_bridge_reading"));
        if (k.tab == 2)
            saveRender(*window, QStringLiteral("convert_stake_reading"));
        // A tap beside the words does what it says: the wallet picker opens, and closes.
        click(shown(QStringLiteral("walletChip")));
        ASSERT_TRUE(spinUntil([this] { return convert()->walletPicker() != nullptr; }));
        convert()->onCancelPicker();
        ASSERT_TRUE(spinUntil([this] { return window->overlay()->top() == nullptr; }));
        // Left at once, the reads still held.
        if (k.byEsc)
            pressEsc();
        else
            click(backArrow());
        EXPECT_TRUE(spinUntil([this] { return backHome(); }));
        EXPECT_EQ(node.answeredLimits(), 0) << "left before the node answered";
        // The limit is lifted before the held calls are answered: no gate closes.
        node.setLimited(false);
        node.setHeld(false);
        ASSERT_TRUE(spinUntil([&] { return node.passedHeld() == node.limitedCalls(); }));
        flush();
    }
}

// Each opening read ends within its bound whatever the gate says: a node
// that never answers ends at the bound, one that asks to wait a minute at
// once; what was not read is said so in place (never 0, nor an empty list,
// nor a quote's estimate) with "Read again", which reads it once the limit
// is lifted.
TEST_F(ConvertOpeningTest, ATabsReadsEndWithinTheirBoundAndAreReadAgainOnRequest)
{
    const std::chrono::milliseconds usualBound = eth::TxSender::waitBound();
    const auto restoreBound = qScopeGuard([usualBound] { eth::TxSender::setWaitBound(usualBound); });
    eth::TxSender::setWaitBound(std::chrono::milliseconds(1500));
    bridgeWallet(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("0"));
    struct Case
    {
        const char *name;
        bool answers; // 429 with Retry-After: 60 at once, else no answer
        QString why;  // "" for the time-out's own words
    };
    const Case cases[] = {{"no answer", false, {}}, {"429", true, kKeptAsking}};
    // What could not be read says so, and why (the time-out's words end with its bound).
    const auto told = [](const QString &text, const flows::ReadLabel &label, const QString &why) {
        if (!why.isEmpty())
            return text == flows::ReadWait::failureText(label.what, why);
        return text.startsWith(label.what + " could not be read. ") && text.contains("no answer from the node within");
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        RateLimitedNode node(net.chain().rpcUrl(), RateLimitedNode::everyCall());
        node.setHeld(!k.answers);
        reachOwnChainThrough(node.url());
        ConvertView *view = openConvertFromHome(1);
        ASSERT_NE(view, nullptr);
        BridgeController *b = bridge();
        ASSERT_TRUE(spinUntil([&] {
            return told(noteText(QStringLiteral("bridgeStartNote")), BridgeController::feeLabel(), k.why);
        })) << b->startFailure().toStdString();
        EXPECT_TRUE(shown<ui::ReadNote>(QStringLiteral("bridgeStartNote"))->readAgain()->isVisible());
        EXPECT_FALSE(b->isReady());
        EXPECT_FALSE(shown<QPushButton>(QStringLiteral("startTransferButton"))->isEnabled());
        EXPECT_EQ(shown(QStringLiteral("noBridgeHistory")), nullptr) << "a history never read is not empty";
        // The history waits for the start-up, and says so with its way to read it again.
        auto *before = shown<ui::ReadNote>(QStringLiteral("historyBeforeStart"));
        ASSERT_NE(before, nullptr) << "never a blank pane";
        EXPECT_EQ(before->text()->text(), BridgeController::kHistoryBeforeStart);
        EXPECT_TRUE(before->readAgain()->isVisible());
        if (k.answers)
            EXPECT_EQ(node.answeredLimits(), node.limitedCalls()) << "ended by the bound, not by the gate's tries";
        flush();
        if (!k.answers)
            saveRender(*window, QStringLiteral("convert_bridge_not_read"));

        QTest::mouseClick(view->findChild<QTabBar *>(QStringLiteral("convertTabs")), Qt::LeftButton, {},
                          view->findChild<QTabBar *>(QStringLiteral("convertTabs"))->tabRect(2).center());
        flush();
        StakeController *s = stake();
        ASSERT_TRUE(spinUntil([&] {
            return told(noteText(QStringLiteral("stakeFiguresNote")), StakeController::plansLabel(), k.why)
                   && told(noteText(QStringLiteral("stakesNotRead")), StakeController::stakesLabel(), k.why);
        })) << s->figuresFailure().toStdString()
            << " / " << s->stakesFailure().toStdString();
        EXPECT_EQ(unreadIn(QStringLiteral("stakeProducts")), QStringList(4, ui::kNotReadValue));
        EXPECT_EQ(shown<QLabel>(QStringLiteral("nextWeekReward"))->text(), ui::kNotReadValue);
        EXPECT_EQ(shown(QStringLiteral("noStakes")), nullptr) << "stakes never read are not an empty list";
        flush();
        if (!k.answers)
            saveRender(*window, QStringLiteral("convert_stake_not_read"));

        // A quote on the swap tab: no estimate nor bound while it is not read.
        const auto openTab = [view](int tab) {
            auto *tabs = view->findChild<QTabBar *>(QStringLiteral("convertTabs"));
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
            flush();
        };
        openTab(0);
        auto *receive = shown<QLineEdit>(QStringLiteral("receiveField"));
        receive->setFocus();
        QTest::keyClicks(receive, QStringLiteral("0.5"));
        ASSERT_TRUE(spinUntil([&] {
            return told(noteText(QStringLiteral("swapQuoteNote")), SwapController::quoteLabel(), k.why);
        })) << swap()->quoteFailure().toStdString();
        EXPECT_EQ(shown<QLineEdit>(QStringLiteral("payField"))->text(), QString());
        EXPECT_EQ(shown<QLineEdit>(QStringLiteral("payField"))->placeholderText(), ui::kNotReadValue);
        EXPECT_NE(shown(QStringLiteral("limitNotRead")), nullptr);
        EXPECT_EQ(shown(QStringLiteral("limitValue")), nullptr);
        EXPECT_FALSE(shown<QPushButton>(QStringLiteral("swapButton"))->isEnabled());
        openTab(2);

        if (k.answers) {
            // Within the minute the node asked for, "Read again" says so again
            // at once, without asking it.
            const int asked = node.limitedCalls();
            click(shown<ui::ReadNote>(QStringLiteral("stakesNotRead"))->readAgain());
            ASSERT_TRUE(spinUntil([&] {
                return s->stakesFailure() == flows::ReadWait::failureText(StakeController::stakesLabel().what, k.why);
            }));
            EXPECT_EQ(node.limitedCalls(), asked);
        } else {
            // The limit lifted: each "Read again" reads what it names.
            node.setLimited(false);
            node.setHeld(false);
            click(shown<ui::ReadNote>(QStringLiteral("stakeFiguresNote"))->readAgain());
            click(shown<ui::ReadNote>(QStringLiteral("stakesNotRead"))->readAgain());
            ASSERT_TRUE(
                spinUntil([s] { return s->plans().size() == 3 && s->nativeLockedAmount() && !s->isStakesLoading(); }));
            EXPECT_TRUE(s->figuresFailure().isEmpty());
            EXPECT_TRUE(s->stakesFailure().isEmpty());
            ASSERT_TRUE(spinUntil([this] { return shown(QStringLiteral("noStakes")) != nullptr; })) << "read: none";
            QTest::mouseClick(view->findChild<QTabBar *>(QStringLiteral("convertTabs")), Qt::LeftButton, {},
                              view->findChild<QTabBar *>(QStringLiteral("convertTabs"))->tabRect(1).center());
            flush();
            click(shown<ui::ReadNote>(QStringLiteral("bridgeStartNote"))->readAgain());
            ASSERT_TRUE(spinUntil([b] { return b->isReady(); }));
            EXPECT_EQ(b->bridgeFee(), testing_support::LocalBridge::kOwnFee);
            EXPECT_EQ(shown(QStringLiteral("bridgeStartNote")), nullptr);
        }
        pressEsc();
        ASSERT_TRUE(spinUntil([this] { return backHome(); }));
    }
}

} // namespace test_convert_opening
