// The home screen's panes and buttons on a store file: the placeholders, the
// shortcuts with and without wallets, the routes the buttons open with their
// arguments, the network name, and the transaction rows' links and pills.
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "HomeFixture.h"
#include "app/modules/convert/ConvertController.h"
#include "app/modules/home/AssetItem.h"
#include "app/modules/home/AssetView.h"
#include "app/modules/home/NotSelected.h"
#include "app/modules/home/TransactionItem.h"
#include "app/modules/home/TransactionView.h"
#include "app/modules/home/WalletHeader.h"
#include "app/modules/home/WalletView.h"
#include "app/modules/home/detail/TransactionDetailView.h"
#include "app/modules/import_token/ImportTokenController.h"
#include "app/modules/nft/NftController.h"
#include "app/modules/send/SendController.h"
#include "app/routing/ControllerRegistry.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/ReadNote.h"
#include "ui/widgets/ShimmerText.h"

using app_test::flush;
using app_test::spinUntil;

namespace {

// Built from the same 0xa1 that addWalletAndWaitForSelection passes to addWallet, so transactions
// seeded with this address are those of the selected wallet. kOther stands for the far end of a
// transfer.
const QString kWallet = app_test::HomeStoreTest::address(0xa1);
const QString kOther = app_test::HomeStoreTest::address(0xb2);

// Shared helpers for the tests below. They look at the widgets under `window` and at the
// controllers in the registry, so a test calls openHome() first and lets pending work settle with
// spinUntil and flush before it reads anything.
class HomeViewTest : public app_test::HomeStoreTest
{
protected:
    // Gives an empty string when the pane is not a NotSelected, so comparing the result with a
    // prompt also checks that the placeholder, and not a real view, fills the pane.
    QString paneText(QWidget *pane) const
    {
        auto *placeholder = qobject_cast<NotSelected *>(pane);
        return placeholder ? placeholder->text() : QString();
    }

    // Takes the first visible match, since hidden widgets may carry the same name. In Qt a widget
    // inside a hidden parent is not visible either, so nullptr means the user is not offered it,
    // which the tests use as a result of its own.
    QWidget *shown(const QString &name) const
    {
        for (QWidget *w : window->findChildren<QWidget *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // Reads what the route handed to its controller. Without a built controller the QVariant is
    // invalid, and value<Wallet>() or toMap() then gives a default or empty value, so the caller's
    // comparison fails without a null pointer being followed.
    template <typename C>
    QVariant argumentsOf() const
    {
        C *c = ControllerRegistry::instance().findBuilt<C>();
        return c ? c->arguments() : QVariant();
    }

    // Needs the home screen open, because it polls home() until the new wallet has been selected;
    // the selection may come later than addWallet returns. A failed ASSERT leaves only this
    // helper, so the calling test still runs on.
    void addWalletAndWaitForSelection()
    {
        addWallet(QStringLiteral("Main"), 0xa1);
        ASSERT_TRUE(spinUntil([this] { return home()->selectedWallet().has_value(); }));
        flush();
    }
};

} // namespace

TEST_F(HomeViewTest, WithoutWalletsThePanesSayWhatToDoAndTheShortcutsWarn)
{
    openHome();
    // Both panes show this same text, and it is compared letter for letter, so a change of wording
    // in the app has to be repeated here.
    const QString noWallet = QStringLiteral("Create a new or add created one wallet");
    EXPECT_EQ(paneText(view->middlePane()), noWallet);
    EXPECT_EQ(paneText(view->rightPane()), noWallet);
    EXPECT_EQ(window->findChildren<WalletCardItem *>().size(), 0);
    EXPECT_NE(shown(QStringLiteral("addAccount")), nullptr);

    // These two shortcuts need a wallet: each must raise the warning and leave the route at
    // "/home". The settings shortcut at the end of the test needs none and opens its page
    // directly.
    for (const char *shortcut : {"nodeShortcut", "convertShortcut"}) {
        SCOPED_TRACE(shortcut);
        click(shown(QString::fromLatin1(shortcut)));
        EXPECT_EQ(topDialogTitle(), QStringLiteral("No Wallet Found"));
        EXPECT_EQ(nav().currentRoute(), QStringLiteral("/home"));
        click(inTopLayer<QPushButton>(QStringLiteral("leftButton"))); // "Cancel"
        // The overlay must be empty again before the next round, because topDialogTitle() and
        // inTopLayer() look at the top layer and would otherwise find the old warning.
        EXPECT_EQ(window->overlay()->top(), nullptr);
    }
    // "Add Wallet" closes the warning on its way to the add-wallet dialog.
    click(shown(QStringLiteral("nodeShortcut")));
    EXPECT_EQ(inTopLayer<QPushButton>(QStringLiteral("rightButton"))->text(), QStringLiteral("Add Wallet"));
    click(inTopLayer<QPushButton>(QStringLiteral("rightButton")));
    // An empty title shows that the warning is no longer the top layer, and the "createNewAccount"
    // entry shows which dialog took its place. After one click on close the overlay is empty, so
    // the warning was not left underneath.
    EXPECT_EQ(topDialogTitle(), QString());
    ASSERT_NE(inTopLayer<QWidget>(QStringLiteral("createNewAccount")), nullptr);
    click(inTopLayer<QWidget>(QStringLiteral("closeButton")));
    EXPECT_EQ(window->overlay()->top(), nullptr);

    click(shown(QStringLiteral("settingShortcut")));
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/setting"));
}

TEST_F(HomeViewTest, ButtonsOpenTheirRoutesWithTheSelection)
{
    openHome();
    // Before the first wallet is selected the right pane still asks for one.
    addWalletAndWaitForSelection();
    EXPECT_EQ(qobject_cast<AssetView *>(view->middlePane()), view->assetView());
    EXPECT_EQ(qobject_cast<TransactionView *>(view->rightPane()), view->transactionView());
    // A copy taken before any navigation, so the comparisons below have a fixed value to go by
    // whatever the home controller does in the meantime.
    const Wallet wallet = *home()->selectedWallet();

    click(shown(QStringLiteral("convertShortcut")));
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/convert"));
    // The convert route gets the bare Wallet as its argument, while send and NFT get a map with
    // named entries. Changing either form breaks the reading controller as well as this test.
    EXPECT_EQ(argumentsOf<ConvertController>().value<Wallet>(), wallet);
    nav().back();
    flush();

    click(shown(QStringLiteral("sendButton")));
    // Fatal on purpose: the arguments read next only mean something if the send page really
    // opened. They are also read before back(), while that page is still the current one.
    ASSERT_EQ(nav().currentRoute(), QStringLiteral("/send"));
    const QVariantMap send = argumentsOf<SendController>().toMap();
    EXPECT_EQ(send.value(QStringLiteral("wallet")).value<Wallet>(), wallet);
    EXPECT_EQ(send.value(QStringLiteral("chain")).value<Chain>(), mainnet);
    EXPECT_EQ(send.value(QStringLiteral("asset")).value<AssetsModel>().ticker, QStringLiteral("BRV"));
    nav().back();
    flush();

    click(shown(QStringLiteral("nftButton")));
    ASSERT_EQ(nav().currentRoute(), QStringLiteral("/nft"));
    const QVariantMap nft = argumentsOf<NftController>().toMap();
    EXPECT_EQ(nft.value(QStringLiteral("wallet")).value<Wallet>(), wallet);
    EXPECT_EQ(nft.value(QStringLiteral("chain")).value<Chain>(), mainnet);
    nav().back();
    flush();

    click(shown(QStringLiteral("nodeShortcut")));
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/node"));
    nav().back();
    flush();

    click(shown(QStringLiteral("receiveButton")));
    EXPECT_NE(window->overlay()->top(), nullptr);
    window->overlay()->top()->close();
    flush();

    // Token import: always on the first network's row. The link takes no
    // focus, so no focus frame stays around it when the user comes back.
    QPointer<QWidget> importLink = shown(QStringLiteral("importToken"));
    click(importLink);
    EXPECT_TRUE(importLink && importLink->focusPolicy() == Qt::NoFocus);
    ASSERT_EQ(nav().currentRoute(), QStringLiteral("/import-token"));
    EXPECT_EQ(argumentsOf<ImportTokenController>().value<Chain>(), mainnet);
    nav().back();
    flush();

    // On Polygon neither the import line nor NFT is offered.
    home()->onNodeSelect(polygon);
    // The asset follows the chosen network with a delay. Waiting for its ticker keeps the checks
    // below from looking at the buttons of the previous network.
    ASSERT_TRUE(spinUntil([this] { return home()->selectedAsset()->ticker == QLatin1String("MATIC"); }));
    flush();
    EXPECT_EQ(shown(QStringLiteral("importToken")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("nftButton")), nullptr);
    // The counter-check: the send button is still found, so the two nullptr results above come
    // from the network and not from a row of buttons that is hidden as a whole.
    EXPECT_NE(shown(QStringLiteral("sendButton")), nullptr);
}

// The window at its one size, 1000 x 600: two wallet cards and "Add Account"
// stand whole in the wallet list, above the shortcut bar, with nothing to
// scroll.
TEST_F(HomeViewTest, TwoWalletCardsAndAddAccountFitThePaneWhole)
{
    openHome();
    addWallet(QStringLiteral("Main"), 0xa1);
    addWallet(QStringLiteral("Savings"), 0xb2);
    ASSERT_TRUE(spinUntil([this] { return view->walletView()->cards().size() == 2; }));
    flush();
    // The fit is only claimed for this size, so a different window size stops the test here and
    // does not show up as a puzzling layout failure below.
    ASSERT_EQ(window->size(), QSize(1000, 600));
    // The cards, the list and the bar have different parents, so their own positions cannot be
    // compared. Mapping each top left corner to the window gives them one coordinate system.
    const auto inWindow = [this](const QWidget *w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };
    auto *list = view->walletView()->findChild<QScrollArea *>(QStringLiteral("walletList"));
    ASSERT_NE(list, nullptr);
    // The viewport and not the scroll area is measured, because only the viewport shows content;
    // frames and scroll bars lie outside it.
    const QRect room = inWindow(list->viewport());
    const QRect bar = inWindow(shown(QStringLiteral("shortcutBar")));
    EXPECT_TRUE(window->rect().contains(bar));
    QList<QWidget *> items(view->walletView()->cards().cbegin(), view->walletView()->cards().cend());
    items << shown(QStringLiteral("addAccount"));
    for (QWidget *item : items) {
        SCOPED_TRACE(item->objectName().toStdString());
        // QRect counts whole pixels, with bottom() at top + height - 1: an item 50 high at y 100
        // ends at 149. An item whose last pixel is the viewport's last pixel still counts as
        // contained.
        EXPECT_TRUE(room.contains(inWindow(item))) << inWindow(item).bottom() << " below " << room.bottom();
        EXPECT_FALSE(inWindow(item).intersects(bar));
    }
    // A maximum of 0 means an empty scroll range. The containment checks alone would still pass if
    // something below the last item made the list scrollable.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
}

TEST_F(HomeViewTest, ABalanceNotReadSaysSoAndIsNeverZero)
{
    openHome();
    addWalletAndWaitForSelection();
    // Collects the texts still shimmering in the first asset row. The row is looked up anew on
    // each call because an update may replace it, and an empty list means that nothing there is
    // waiting any more.
    const auto placeholders = [this] {
        QStringList texts;
        for (ui::ShimmerText *s : view->assetView()->items().first()->findChildren<ui::ShimmerText *>())
            texts << s->text();
        return texts;
    };
    // No balance stored, and the network cannot be reached: its read says so
    // on the card, the balance line and the asset row, never 0 or $0.
    const qint64 id = home()->selectedWallet()->id;
    // The read fails after some delay, so the test waits for the stored failure text of this
    // wallet. Checking earlier could catch the row while the read is still running.
    ASSERT_TRUE(spinUntil([&] { return !home()->balanceFailure(id).isEmpty(); }));
    flush();
    ASSERT_EQ(view->assetView()->items().size(), 1);
    const AssetItem *unread = view->assetView()->items().first();
    auto *amount = unread->findChild<QLabel *>(QStringLiteral("assetBalanceUnread"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text(), ui::kNotReadValue);
    // No value can be worked out from an unread balance, so the widget for it must be missing
    // altogether, not present with "$0".
    EXPECT_EQ(unread->findChild<QWidget *>(QStringLiteral("assetValue")), nullptr);
    EXPECT_EQ(placeholders(), QStringList{"$0.0000"}) << "only the price, which is 0, waits";
    EXPECT_EQ(view->findChild<QWidget *>(QStringLiteral("balanceLine"))->accessibleName(), ui::kNotReadValue);
    auto *note = app_test::shownChild<ui::ReadNote>(view, QStringLiteral("balanceNote"));
    ASSERT_NE(note, nullptr);
    // The note repeats the controller's own failure text, and the next check ties its beginning to
    // the label of what was being read, so the two cannot drift apart.
    EXPECT_EQ(note->text()->text(), home()->balanceFailure(id));
    EXPECT_TRUE(note->text()->text().startsWith(HomeController::balancesLabel().what + " could not be read."));
    EXPECT_TRUE(note->readAgain()->isVisible());
    EXPECT_EQ(view->walletView()->cards().first()->balance(), ui::kNotReadValue);

    // With a price of 2 and a balance of 1.234567 the row shows "1.2345", cut off where rounding
    // would give 1.2346. The value is 2 x 1.234567 = 2.469134, shown as "$2.4691"; worked out from
    // the shortened balance it would have been $2.4690.
    run(db->database().updatePrice(QStringLiteral("BRV"), QStringLiteral("2")));
    run(db->updateBalance(QString::number(mainnet.id), QString::number(home()->selectedWallet()->id),
                          QStringLiteral("1.234567"), mainnet.chainId, false));
    // The asset row and the balance line are updated apart: wait for both.
    const auto balanceLine = [this] { return view->findChild<QWidget *>(QStringLiteral("balanceLine"))->accessibleName(); };
    ASSERT_TRUE(spinUntil([&] { return placeholders().isEmpty() && balanceLine() == QStringLiteral("1.2345 BRV"); }));
    // Fetched again and not taken from `unread`, because the update may have rebuilt the rows and
    // left the older pointer behind.
    const AssetItem *item = view->assetView()->items().first();
    EXPECT_EQ(item->findChild<ui::AmountView *>(QStringLiteral("assetBalance"))->texts().join(QString()),
              QStringLiteral("1.2345"));
    EXPECT_EQ(item->findChild<ui::AmountView *>(QStringLiteral("assetValue"))->texts().join(QString()),
              QStringLiteral("$2.4691"));
}

TEST_F(HomeViewTest, NetworkNameAndItsMenu)
{
    Chain single = mainnet;
    std::optional<Chain> picked;
    // Writes into `picked` by reference, so that variable has to outlive every header that holds
    // this callback.
    const auto onSelect = [&picked](Chain c) { picked = c; };
    struct Case
    {
        const char *what;
        std::optional<Chain> chain;
        QList<Chain> chains;
        QString name;
        bool menu;
    };
    // A name is shown even when no chain is known, and a menu exists only when there is a choice
    // to make: none or one network gives no menu, two give one.
    const QList<Case> cases{
        {"no row known yet", std::nullopt, {}, QStringLiteral("Mainnet"), false},
        {"one network", single, {single}, QStringLiteral("Mainnet"), false},
        {"two networks", polygon, {mainnet, polygon}, QStringLiteral("Polygon"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WalletHeader header(c.chain, c.chains, onSelect);
        EXPECT_EQ(header.findChild<QLabel *>(QStringLiteral("networkName"))->text(), c.name);
        EXPECT_EQ(header.menu() != nullptr, c.menu);
        // The picker widget and the menu must come and go together; a picker without a menu would
        // invite a click that opens nothing.
        EXPECT_EQ(header.findChild<QWidget *>(QStringLiteral("networkPicker")) != nullptr, c.menu);
    }
    WalletHeader header(mainnet, {mainnet, polygon}, onSelect);
    QStringList items;
    for (QAction *action : header.menu()->actions())
        items << action->text();
    // The entries keep the order of the chain list, which is why the action at index 1 below is
    // Polygon.
    EXPECT_EQ(items, (QStringList{"Mainnet", "Polygon"}));
    header.menu()->actions().at(1)->trigger();
    // Fatal, because reading an empty optional on the next line would be undefined behaviour.
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, polygon);
}

TEST_F(HomeViewTest, TransactionRowsOfferTheirExplorerPageAndOwnPendingSendsThePills)
{
    app_test::LinkRecorder links;
    // "0x" and 64 hex digits, the shape of a real transaction hash. The failed send below has an
    // error text in that place, which is why its row can offer no explorer link.
    const QString sent = QStringLiteral("0x") + QString(64, QLatin1Char('a'));
    const QString received = QStringLiteral("0x") + QString(64, QLatin1Char('b'));
    const QString coin = QString::number(mainnet.id);
    // The last argument orders the rows: 3000, 2000 and 1000 put the pending send at items[0], the
    // received one at items[1] and the failed one at items[2].
    run(db->addTransaction(coin, false, sent, kWallet, kOther, QStringLiteral("1.5"), QStringLiteral("0.0001"),
                           QStringLiteral("3"), Status::Pending, false, QStringLiteral("3000")));
    run(db->addTransaction(coin, false, received, kOther, kWallet, QStringLiteral("2"), QStringLiteral("0.0001"),
                           QStringLiteral("4"), Status::Confirm, true, QStringLiteral("2000")));
    run(db->addTransaction(coin, false, QStringLiteral("Transfer Error: refused"), kWallet, kOther, QStringLiteral("1"),
                           QStringLiteral("0"), QStringLiteral("5"), Status::Failed, false, QStringLiteral("1000")));
    openHome();
    addWalletAndWaitForSelection();
    ASSERT_TRUE(spinUntil([this] { return view->transactionView()->items().size() == 3; }));
    flush();
    const QList<TransactionItem *> items = view->transactionView()->items();
    ASSERT_NE(items[0]->findChild<QWidget *>(QStringLiteral("speedUpPill")), nullptr);
    EXPECT_NE(items[0]->findChild<QWidget *>(QStringLiteral("cancelPill")), nullptr);
    // This row is confirmed and came from the other address, so there is nothing left for this
    // wallet to speed up.
    EXPECT_EQ(items[1]->findChild<QWidget *>(QStringLiteral("speedUpPill")), nullptr);
    EXPECT_EQ(items[2]->findChild<QWidget *>(QStringLiteral("explorerLink")), nullptr);

    // The explorer of the network the transactions are on. A clicked link
    // takes no focus: no focus frame stays drawn around it.
    click(items[1]->findChild<QWidget *>(QStringLiteral("explorerLink")));
    EXPECT_EQ(items[1]->findChild<QWidget *>(QStringLiteral("explorerLink"))->focusPolicy(), Qt::NoFocus);
    // Exactly one link for one click; the fatal check also guards the first() that follows.
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(links.opened.first().toString(), *mainnet.blockExplorerUrl + QStringLiteral("/tx/") + received);

    // Once a cancel is under way the pills make way for the waiting dots.
    run(db->changeTrxUserAction(sent, ActionType::Cancel));
    // The row may be replaced when its state changes, so each turn reads the list again, and the
    // empty check covers a moment without rows.
    ASSERT_TRUE(spinUntil([this] {
        const QList<TransactionItem *> now = view->transactionView()->items();
        return !now.isEmpty() && now[0]->findChild<QWidget *>(QStringLiteral("waitingDots"));
    }));
    EXPECT_EQ(view->transactionView()->items()[0]->findChild<QWidget *>(QStringLiteral("speedUpPill")), nullptr);
}

TEST_F(HomeViewTest, ALongListMakesWidgetsForTheRowsInSightAndEveryRowCanBeReachedAndOpened)
{
    constexpr int kRows = 200;
    const QString coin = QString::number(mainnet.id);
    // Pads the number with zeros to 64 hex digits, so each row has a hash of its own that can be
    // worked out again: hashOf(199) ends in c7 and hashOf(0) is all zeros.
    const auto hashOf = [](int i) { return QStringLiteral("0x%1").arg(i, 64, 16, QLatin1Char('0')); };
    // Odd numbers are sent by the wallet and even ones received, and each third is pending. The
    // times rise by 60000, so the last row added, 199, is the newest. As 199 % 3 is 1, it starts
    // out confirmed, and the later change to Failed is a real change.
    for (int i = 0; i < kRows; ++i)
        run(db->addTransaction(coin, false, hashOf(i), i % 2 ? kWallet : kOther, i % 2 ? kOther : kWallet,
                               QString::number(i + 1), QStringLiteral("0.0001"), QString::number(i),
                               i % 3 ? Status::Confirm : Status::Pending, true,
                               QString::number(1700000000000LL + i * 60000LL)));
    openHome();
    addWalletAndWaitForSelection();
    TransactionView *list = view->transactionView();
    // rows() counts all the data while items() holds only the widgets made so far, so both are
    // waited for: 200 rows known and at least one drawn.
    ASSERT_TRUE(spinUntil([list] { return list->rows().rowCount() == kRows && !list->items().isEmpty(); }));
    flush();
    EXPECT_EQ(list->items().first()->row().trx.hash, hashOf(kRows - 1)); // newest first
    // The bound that matters: the number of widgets follows the height of the pane and not the 200
    // rows. The exact count depends on the layout, so only a limit is checked.
    EXPECT_LT(list->items().size(), 20);
    app_test::saveRender(*window, QStringLiteral("home_long_list"));

    // A status change reaches its row without a new list.
    run(db->changeTrxUserStatus(hashOf(kRows - 1), Status::Failed));
    ASSERT_TRUE(spinUntil([list] { return list->items().first()->row().status == Status::Failed; }));
    // The count is unchanged, so the new status was written into the existing row and did not add
    // a second one for the same hash.
    EXPECT_EQ(list->rows().rowCount(), kRows);

    // The oldest row, far down: scrolled into sight, and a tap opens it.
    TransactionItem *oldest = list->showRow(kRows - 1);
    ASSERT_NE(oldest, nullptr);
    EXPECT_EQ(oldest->row().trx.hash, hashOf(0));
    // Lets the scrolling and layout settle, so the click lands on the row where it finally stands.
    flush();
    click(oldest);
    ASSERT_NE(topContent<TransactionDetailView>(), nullptr);
}
