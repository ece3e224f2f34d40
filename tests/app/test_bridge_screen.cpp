// The bridge tab through its widgets on the local network profile: a
// transfer from "Start Transfer" to the tokens in the handler on chain, and
// renders of the tab with a filled form and with history rows.
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "BridgeFixture.h"
#include "app/modules/convert/bridge/BridgeDepositSheet.h"
#include "app/modules/convert/bridge/BridgeTrxItemView.h"
#include "app/modules/convert/bridge/BridgeView.h"
#include "core/common/Async.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/Dropdown.h"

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
