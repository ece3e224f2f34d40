// The settings screen on a real database file and store file, driven through
// its real widgets, dialogs and PIN sheets: the menu and its panes, the PIN
// change, revealing and copying a recovery phrase, and removing wallets.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "AppFixture.h"
#include "app/modules/setting/AboutView.h"
#include "app/modules/setting/PrivacyPolicyView.h"
#include "app/modules/setting/SRPView.h"
#include "app/modules/setting/SettingController.h"
#include "app/modules/setting/SettingItemView.h"
#include "app/modules/setting/SettingParts.h"
#include "app/modules/setting/SettingView.h"
#include "app/modules/setting/ShowSRPView.h"
#include "app/modules/setting/TermsServiceView.h"
#include "core/common/Registry.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/PinStore.h"
#include "core/storage/Storage.h"
#include "store/wallet/WalletService.h"
#include "support/Files.h"
#include "support/LocalNetwork.h"
#include "support/LogCapture.h"
#include "ui/pin/PasswordManager.h"
#include "ui/pin/PinKeyboard.h"
#include "ui/pin/PinSheets.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/PhraseWordWidget.h"

using app_test::flush;
using app_test::spinUntil;
using LeftPane = SettingController::LeftPane;
using RightPane = SettingController::RightPane;

namespace {

// The PIN begins with a zero, so it has to stay text all the way: read as a number it would come
// back as 42917 and no longer match.
const QString kSettingPin = QStringLiteral("042917");
// No word occurs twice, so a swapped, repeated or misnumbered cell in the phrase pane changes the
// text a test compares.
const QString kSettingPhrase24 = QStringLiteral(
    "umbrella tomorrow void come effort suffer camp survey warrior heavy shoot primary "
    "clutch crush open amazing screen patrol group space point exist slush unfold");
// Eleven of the twelve words are the same short one, which makes this the phrase with the narrower
// cells in the width check.
const QString kPhrase12 = QStringLiteral(
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about");

// Fixture for the settings screen. Its helpers go through the widgets a user would tap and find
// them by object name, so renaming a widget breaks them. Wallets and the PIN are put in place
// before openSettings(); view() and controller() work from then on, for as long as "/setting" is
// the current page.
class SettingTest : public app_test::StoreAppTest
{
protected:
    SettingTest()
    {
        // The PIN sheets check what is typed against this source. With PinStore::readPin behind
        // it, the PIN last given to storePin() is the one the sheets accept.
        PasswordManager::instance().setStoredPinSource(&PinStore::readPin);
        BrevaneToast::setTimings({0, 60000, 60000}); // toasts stay while a test looks
    }
    // The timings are set through a static call and so outlive the fixture. Without this reset the
    // long ones would carry over to later tests in the same process.
    ~SettingTest() override { BrevaneToast::setTimings({}); }

    // A wallet made as the onboarding makes it (derived, phrase encrypted).
    QString createWallet(const QString &phrase, const QString &name)
    {
        // run() waits for the asynchronous call and hands back its result. The check below is an
        // EXPECT because ASSERT macros return without a value and cannot be used in a function
        // that returns a QString.
        const QString address = run(WalletService::createWallet(phrase, name));
        EXPECT_TRUE(address.startsWith(QStringLiteral("0x"))) << address.toStdString();
        return address;
    }
    // An empty string means success; anything else is the error text. A failing ASSERT here leaves
    // this helper but not the test that called it.
    void storePin(const QString &pin = kSettingPin) { ASSERT_EQ(run(PinStore::storePin(pin)), QString()); }
    // Gives std::nullopt when no PIN is stored, which the removal tests rely on to tell an erased
    // PIN from an empty one.
    std::optional<QString> storedPin() { return run(PinStore::readPin()); }

    // "/setting" pushed over "/home", as the home screen opens it; waits
    // until the wallet list has arrived.
    void openSettings()
    {
        // Opens a new window on each call. Tests that call this in a loop therefore reset the
        // window at the end of a round.
        openWindow();
        nav().push(QStringLiteral("/home"));
        nav().push(QStringLiteral("/setting"));
        flush();
        ASSERT_NE(view(), nullptr);
        // The expected number comes from the database, as the first column of the first row turned
        // from text into a number: "2" becomes 2. With no wallets it is 0, and the wait below ends
        // as soon as the controller's list is empty.
        const qsizetype expected = rows(QStringLiteral("SELECT COUNT(*) FROM wallet")).value(0).value(0).toLongLong();
        ASSERT_TRUE(spinUntil([&] { return controller()->wallets().size() == expected; }));
    }
    // Null when the current page is not the settings screen, for example after the route went back
    // to "/home".
    SettingView *view() const { return qobject_cast<SettingView *>(window->navigator()->currentPage()); }
    // Dereferences view() without a check, so call it only while "/setting" is the current page.
    // To look at a controller after leaving, keep a pointer to it first.
    SettingController *controller() const { return view()->controller(); }

    QWidget *named(const QString &name) const
    {
        // A visible widget wins when several share the name. The fallback also finds hidden ones,
        // which a test needs in order to state that a widget exists but is not shown, such as
        // "security" without wallets.
        QWidget *w = app_test::shownChild<QWidget>(view(), name);
        if (!w)
            w = view()->findChild<QWidget *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    void tap(const QString &name) { click(named(name)); }

    // The buttons of the wallet row `index` of the recovery-phrase pane.
    QWidget *rowButton(int index, const QString &name) const
    {
        // Searches the left pane on every call, so the result fits the rows as they are now. The
        // recovery-phrase pane must be open, because leftPane() is null when the slot is empty.
        const QList<QWidget *> cards = view()->leftPane()->findChildren<QWidget *>(QStringLiteral("walletRow"));
        EXPECT_GT(cards.size(), index);
        // The EXPECT above does not stop the function, so the index is tested again here and a
        // missing row gives null instead of an access past the end of the list.
        return cards.size() > index ? cards[index]->findChild<QWidget *>(name) : nullptr;
    }
    int walletRowCount() const
    {
        return static_cast<int>(view()->leftPane()->findChildren<QWidget *>(QStringLiteral("walletRow")).size());
    }

    // Needs the recovery-phrase pane open and kSettingPin stored. On return the phrase is held by
    // the controller and the PIN sheet is gone, so the caller can look at the right pane straight
    // away.
    void revealPhrase(int row)
    {
        click(rowButton(row, QStringLiteral("revealPhrase")));
        typeOnSheet(QStringLiteral("Enter Your Pin"), kSettingPin);
        // Waits for both conditions, as the phrase and the closing of the sheet need not come in
        // the same turn of the event loop. A sheet still on top would be in the way of the next
        // click.
        ASSERT_TRUE(spinUntil([this] { return controller()->showPhrase() && !window->overlay()->top(); }));
        flush();
    }

    // No toast at all reads as an empty string, so tests can wait for a message with isEmpty() and
    // need no null check.
    QString toastText() const { return BrevaneToast::current() ? BrevaneToast::current()->message() : QString(); }
    // The result is one row with one text column, hence comparisons with {{"2"}} rather than with
    // a number. The table name goes into the statement as it is.
    QList<QStringList> count(const char *table) { return rows(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
    QJsonObject storeFile() const
    {
        // Reads the file from the disk and not through storage(), so it shows what was really
        // written. Content that is not a JSON object comes back as an empty object.
        return QJsonDocument::fromJson(testing_support::readFile(storage().filePath())).object();
    }
};

// A missing widget or label gives "<missing>" instead of a crash, so the comparison fails with a
// message that says what went wrong.
QString labelText(QWidget *w, const QString &name)
{
    auto *label = w ? w->findChild<QLabel *>(name) : nullptr;
    return label ? label->text() : QStringLiteral("<missing>");
}

// Follows pane, header and title widget, and falls back to "<missing>" when a link is absent or
// the title is not a QLabel.
QString paneHeaderTitle(QWidget *pane)
{
    auto *header = pane ? pane->findChild<ui::Header *>() : nullptr;
    auto *title = header ? qobject_cast<QLabel *>(header->titleWidget()) : nullptr;
    return title ? title->text() : QStringLiteral("<missing>");
}

} // namespace

TEST_F(SettingTest, MenuShowsSecurityOnlyWithWalletsAndOpensTheInstallationsLinks)
{
    // No wallet exists yet, so this opens the screen with an empty list, the state in which the
    // security section must stay hidden.
    openSettings();
    // isVisibleTo() asks whether the widget would show if the view did, so the answer depends on
    // the section's own hidden state and not on whether the window is on the screen.
    EXPECT_FALSE(named(QStringLiteral("security"))->isVisibleTo(view()));
    for (const char *always : {"aboutEntry", "xEntry", "telegramEntry", "mediumEntry", "discordEntry", "websiteLogo"})
        EXPECT_TRUE(named(QString::fromLatin1(always))->isVisibleTo(view())) << always;
    // Only the entries that open a pane carry the arrow.
    EXPECT_TRUE(view()->findChild<setting_parts::Entry *>(QStringLiteral("aboutEntry"))->hasArrow());
    EXPECT_FALSE(view()->findChild<setting_parts::Entry *>(QStringLiteral("xEntry"))->hasArrow());

    app_test::LinkRecorder links;
    // Pairs of a widget name and the settings key that holds its address.
    const std::pair<const char *, const char *> cases[] = {{"xEntry", "xUrl"},
                                                           {"telegramEntry", "telegramUrl"},
                                                           {"mediumEntry", "mediumUrl"},
                                                           {"discordEntry", "discordUrl"},
                                                           {"websiteLogo", "websiteUrl"}};
    for (const auto &[entry, key] : cases) {
        // Every key gets an address that ends in its own name, so an entry wired to the wrong key
        // opens a different link and fails. The value is set while the screen is already open, so
        // the entry has to read it at the tap.
        InstallSettings::instance().setValue(QString::fromLatin1(key),
                                             QStringLiteral("https://brevane.example/") + QString::fromLatin1(key));
        // Cleared in each round: the comparison below expects a list of exactly one link, so an
        // entry that opens nothing or opens twice fails.
        links.opened.clear();
        tap(QString::fromLatin1(entry));
        EXPECT_EQ(links.opened, QList<QUrl>{QUrl(QStringLiteral("https://brevane.example/") + QString::fromLatin1(key))})
            << entry;
    }
    // An address the browser must not get is not opened.
    InstallSettings::instance().setValue(QStringLiteral("xUrl"), QStringLiteral("file:///etc/passwd"));
    links.opened.clear();
    tap(QStringLiteral("xEntry"));
    EXPECT_TRUE(links.opened.isEmpty());

    createWallet(kPhrase12, QStringLiteral("Main"));
    // The wallet was made past the open screen. Leaving and pushing the route again builds a
    // screen that loads its list with the wallet in it.
    nav().back();
    nav().push(QStringLiteral("/setting"));
    flush();
    ASSERT_TRUE(spinUntil([this] { return controller()->wallets().size() == 1; }));
    EXPECT_TRUE(named(QStringLiteral("security"))->isVisibleTo(view()));
    EXPECT_EQ(labelText(named(QStringLiteral("srpEntry")), QStringLiteral("text")),
              QStringLiteral("Secret Recovery Phrase (SRP)"));
    EXPECT_EQ(labelText(named(QStringLiteral("changePinEntry")), QStringLiteral("text")), QStringLiteral("Change PIN"));

    // The back button in the menu's header leaves the whole route and not just a pane, so only
    // "/home" remains on the stack.
    click(view()->menu()->findChild<ui::Header *>()->backButton());
    EXPECT_EQ(nav().routeStack(), QStringList{QStringLiteral("/home")});
}

TEST_F(SettingTest, VersionTextInMenuAndAboutPane)
{
    // The application version belongs to the process, so it is kept here and put back at the end
    // for the tests that follow.
    const QString appVersion = QCoreApplication::applicationVersion();
    // The first pair covers an application without a version: the empty string has to show as "V:
    // 0.0.0" in both places.
    for (const auto &[version, shown] : {std::pair{"", "V: 0.0.0"}, std::pair{"1.4.2", "V: 1.4.2"}}) {
        QCoreApplication::setApplicationVersion(QString::fromLatin1(version));
        openSettings();
        tap(QStringLiteral("aboutEntry"));
        EXPECT_EQ(labelText(view()->menu(), QStringLiteral("version")), QString::fromLatin1(shown));
        EXPECT_EQ(labelText(view()->leftPane(), QStringLiteral("version")), QString::fromLatin1(shown));
        // The next round needs a screen built after the version has changed, so the old window
        // goes before openSettings() runs again.
        window.reset();
        flush();
    }
    QCoreApplication::setApplicationVersion(appVersion);
}

TEST_F(SettingTest, PanesFollowTheMenuAndTheAboutPane)
{
    createWallet(kPhrase12, QStringLiteral("Main"));
    storePin();
    openSettings();
    // The screen opens with the menu alone; both slots stay empty until an entry is tapped.
    EXPECT_EQ(view()->leftPane(), nullptr);
    EXPECT_EQ(view()->rightPane(), nullptr);

    tap(QStringLiteral("aboutEntry"));
    ASSERT_NE(qobject_cast<AboutView *>(view()->leftPane()), nullptr);
    EXPECT_EQ(paneHeaderTitle(view()->leftPane()), QStringLiteral("About"));
    EXPECT_EQ(view()->leftPane()->findChild<ui::Header *>()->backButton(), nullptr);

    tap(QStringLiteral("privacyEntry"));
    EXPECT_NE(qobject_cast<PrivacyPolicyView *>(view()->rightPane()), nullptr);
    tap(QStringLiteral("termsEntry"));
    EXPECT_NE(qobject_cast<TermsServiceView *>(view()->rightPane()), nullptr) << "the terms replace the policy";
    tap(QStringLiteral("aboutEntry"));
    EXPECT_NE(qobject_cast<AboutView *>(view()->leftPane()), nullptr);
    EXPECT_EQ(view()->rightPane(), nullptr) << "About empties the right slot";

    // The slots share the three quarters beside the menu equally.
    tap(QStringLiteral("termsEntry"));
    // Lets the layout settle after the right slot was filled; the widths read below are those of
    // three slots side by side.
    flush();
    // The three widths add up to 1000. The menu takes a quarter, 250, and the remaining 750 is
    // halved into 375 and 375.
    EXPECT_EQ(named(QStringLiteral("menuSlot"))->width(), 250);
    EXPECT_EQ(named(QStringLiteral("leftSlot"))->width(), 375);
    EXPECT_EQ(named(QStringLiteral("rightSlot"))->width(), 375);

    tap(QStringLiteral("srpEntry"));
    EXPECT_NE(qobject_cast<SRPView *>(view()->leftPane()), nullptr);
    EXPECT_EQ(view()->rightPane(), nullptr);

    // "Change PIN" closes both panes at once, even when the check is cancelled.
    tap(QStringLiteral("aboutEntry"));
    tap(QStringLiteral("privacyEntry"));
    tap(QStringLiteral("changePinEntry"));
    // Checked while the PIN sheet is still unanswered: the panes have to go at the tap and not
    // after the PIN was accepted.
    EXPECT_EQ(view()->leftPane(), nullptr);
    EXPECT_EQ(view()->rightPane(), nullptr);
    closeSheet(QStringLiteral("Enter Your Pin"));
    // Closing the sheet must not bring the earlier pane back.
    EXPECT_EQ(controller()->leftPane(), LeftPane::none);
}

TEST_F(SettingTest, PinChangeStoresOnlyANewPinTypedTwice)
{
    const QString newPin = QStringLiteral("908172");
    // One way through the PIN sheets. The steps start with the "Enter Your Pin" sheet requested
    // and must leave no sheet open; pinAfter is the PIN that has to be in force afterwards.
    struct Case
    {
        const char *name;
        std::function<void()> steps;
        QString pinAfter;
    };
    const QList<Case> cases{
        {"changed",
         [&] {
             // The order is fixed: the current PIN, the new one, then the new one again. The other
             // cases stop at a later point of this same path.
             typeOnSheet(QStringLiteral("Enter Your Pin"), kSettingPin);
             typeOnSheet(QStringLiteral("Set PIN Code"), newPin);
             typeOnSheet(QStringLiteral("Repeat PIN"), newPin);
         },
         newPin},
        {"check closed", [this] { closeSheet(QStringLiteral("Enter Your Pin")); }, kSettingPin},
        {"new PIN closed",
         [this] {
             typeOnSheet(QStringLiteral("Enter Your Pin"), kSettingPin);
             closeSheet(QStringLiteral("Set PIN Code"));
         },
         kSettingPin},
        {"different repeat, then closed",
         [&] {
             typeOnSheet(QStringLiteral("Enter Your Pin"), kSettingPin);
             typeOnSheet(QStringLiteral("Set PIN Code"), newPin);
             // "111111" differs from the "908172" typed before, so the sheet reports the mismatch
             // and stays open. The steps therefore have to close it themselves.
             typeOnSheet(QStringLiteral("Repeat PIN"), QStringLiteral("111111"));
             EXPECT_EQ(toastText(), QStringLiteral("PIN mismatch"));
             EXPECT_EQ(pinSheet()->dots()->filled(), 0) << "the repeat sheet stays, emptied";
             closeSheet(QStringLiteral("Repeat PIN"));
         },
         kSettingPin},
    };
    // The entry for changing the PIN sits in the security section, which shows only when there is
    // a wallet.
    createWallet(kPhrase12, QStringLiteral("Main"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew in each round, because the first case leaves "908172" behind and the later
        // ones start by typing kSettingPin.
        storePin(kSettingPin);
        openSettings();
        tap(QStringLiteral("changePinEntry"));
        c.steps();
        ASSERT_TRUE(spinUntil([this] { return window->overlay()->top() == nullptr; }));
        // The new PIN may reach the store after the last sheet has closed, so this gives it time.
        // The result is ignored on purpose: if the wait runs out, the next line fails and shows
        // the PIN that was found.
        spinUntil([&] { return storedPin() == c.pinAfter; });
        EXPECT_EQ(storedPin(), c.pinAfter);
        // No message of the screen's own; the repeat sheet's mismatch is the sheet's.
        EXPECT_TRUE(toastText().isEmpty() || toastText() == QStringLiteral("PIN mismatch")) << toastText().toStdString();
        // The screen goes before the storage is closed below, so that no widget is left working
        // with a closed store.
        window.reset();
        flush();

        // The store file itself holds the PIN in force: opened afresh, it
        // decrypts to that PIN and to no other.
        closeStorage();
        ASSERT_EQ(openStorage(), QString());
        EXPECT_EQ(storedPin(), c.pinAfter);
        // The PIN must not appear as plain digits in the value on the disk.
        EXPECT_FALSE(storeFile().value(QStringLiteral("password")).toString().contains(c.pinAfter));
    }
}

TEST_F(SettingTest, PhraseOf24WordsInPairsAcrossTheMiddleCopiedWithItsToast)
{
    createWallet(kSettingPhrase24, QStringLiteral("Savings"));
    storePin();
    // Starts before the screen opens, so that the check at the end of the test covers loading,
    // revealing and copying.
    testing_support::LogCapture log;
    openSettings();
    tap(QStringLiteral("srpEntry"));
    ASSERT_EQ(walletRowCount(), 1);
    // The row's buttons and its labels share a parent, so the button's parent leads to the name
    // and address of the same row.
    EXPECT_EQ(labelText(rowButton(0, QStringLiteral("revealPhrase"))->parentWidget(), QStringLiteral("walletName")),
              QStringLiteral("Savings"));
    // The row shows a shortened address: the first eight characters, "0x" included, three dots and
    // the last eight, 19 characters in all.
    const QString address = controller()->wallets().value(0).walletAddress;
    EXPECT_EQ(labelText(rowButton(0, QStringLiteral("revealPhrase"))->parentWidget(), QStringLiteral("walletAddress")),
              address.left(8) + QStringLiteral("...") + address.right(8));

    revealPhrase(0);
    auto *pane = qobject_cast<ShowSRPView *>(view()->rightPane());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(paneHeaderTitle(pane), QStringLiteral("Your 24 Word Phrase"));
    EXPECT_TRUE(labelText(pane, QStringLiteral("warning")).contains(QStringLiteral("24 words down")));

    const QStringList words = kSettingPhrase24.split(QLatin1Char(' '));
    // Every cell is as wide as the widest "12. <word>" plus 4 %w.
    const QFontMetricsF metrics(brevane_theme::theme().text(brevane_theme::TextRole::labelMedium).font());
    // The prefix "12. " is measured for every word, whatever its real number, so the width depends
    // on the words alone and not on their position.
    qreal widest = 0;
    for (const QString &word : words)
        widest = std::max(widest, metrics.horizontalAdvance(QStringLiteral("12. ") + word));
    EXPECT_DOUBLE_EQ(controller()->wordCellWidth(), widest + ui::Sizes::w(4));
    ASSERT_EQ(pane->leftColumn().size(), 12);
    ASSERT_EQ(pane->rightColumn().size(), 12);
    // Half the width of the widget that holds the cells. Their geometry is given in that widget's
    // coordinates, so it can be compared with this directly.
    const int middle = pane->leftColumn()[0]->parentWidget()->width() / 2;
    for (int row = 0; row < 12; ++row) {
        ui::PhraseWordWidget *left = pane->leftColumn()[row];
        ui::PhraseWordWidget *right = pane->rightColumn()[row];
        // The words run across the rows and not down the columns. Row 0 holds "1. umbrella" and
        // "2. tomorrow", row 11 holds "23. slush" and "24. unfold".
        EXPECT_EQ(left->text(), QStringLiteral("%1. %2").arg(2 * row + 1).arg(words[2 * row]));
        EXPECT_EQ(right->text(), QStringLiteral("%1. %2").arg(2 * row + 2).arg(words[2 * row + 1]));
        const QRect l = left->geometry();
        const QRect r = right->geometry();
        EXPECT_EQ(l.top(), r.top()) << "row " << row;
        // QRect::right() is the last pixel inside the rectangle, so a strict comparison keeps the
        // left cell wholly on its side of the middle.
        EXPECT_LT(l.right(), middle);
        EXPECT_GT(r.left(), middle);
        EXPECT_LT(r.left() - l.right(), ui::Sizes::wPx(3)) << "the pair meets across the middle";
        // The controller keeps a fractional width while a widget's geometry has whole pixels,
        // hence the rounding.
        EXPECT_EQ(l.width(), qRound(controller()->wordCellWidth()));
        // The first row has no row above it to compare with.
        if (row > 0)
            EXPECT_GT(l.top(), pane->leftColumn()[row - 1]->geometry().top());
    }

    // Emptied first, so that text left there earlier cannot pass for a copied phrase.
    QGuiApplication::clipboard()->clear();
    QWidget *copy = pane->findChild<QWidget *>(QStringLiteral("copyPhrase"));
    pane->findChild<QScrollArea *>()->ensureWidgetVisible(copy); // below the words: scrolled to
    click(copy);
    // What is copied is the phrase itself, with single spaces and in its own order, without the
    // numbers shown in the cells.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kSettingPhrase24);
    EXPECT_EQ(toastText(), QStringLiteral("24 word phrase copied to clipboard"));

    // Cells only grow: a 12-word phrase of narrower words keeps the width.
    const qreal wide = controller()->wordCellWidth();
    // A precondition of the check that follows: if the cells for "abandon" were not narrower than
    // the present width, an unchanged width would prove nothing.
    ASSERT_LT(metrics.horizontalAdvance(QStringLiteral("12. abandon")) + ui::Sizes::w(4), wide);
    createWallet(kPhrase12, QStringLiteral("Main"));
    // createWallet() goes straight to the service, so the controller has to load its list again
    // before a second row appears.
    run(controller()->getWalletList());
    flush();
    ASSERT_EQ(walletRowCount(), 2);
    revealPhrase(1);
    // Fetched anew, as the earlier pointer belongs to the pane of the first reveal.
    pane = qobject_cast<ShowSRPView *>(view()->rightPane());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(paneHeaderTitle(pane), QStringLiteral("Your 12 Word Phrase"));
    // Compared exactly, because the old value has to be kept and not worked out again.
    EXPECT_EQ(controller()->wordCellWidth(), wide);
    EXPECT_EQ(pane->leftColumn().value(0)->width(), qRound(wide));

    // Single words are looked for as well as the whole phrases, so a log that writes the phrase
    // word by word is also caught.
    for (const QString &word : {kSettingPhrase24, kPhrase12, QStringLiteral("umbrella"), QStringLiteral("warrior")})
        EXPECT_FALSE(log.contains(word)) << word.toStdString();
}

TEST_F(SettingTest, RevealedPhraseLeavesTheControllerWithItsPane)
{
    createWallet(kSettingPhrase24, QStringLiteral("Savings"));
    createWallet(kPhrase12, QStringLiteral("Main"));
    storePin();
    openSettings();

    // What an action leaves on top of the screen, which tells the loop how to close it before the
    // next round.
    enum class Opens { nothing, pinSheet, removalDialog };
    struct Close
    {
        const char *name;
        std::function<void()> action;
        Opens opens;
    };
    // Every entry leaves the revealed phrase in another way. "next reveal" and "delete" use row 1
    // while the phrase shown belongs to row 0.
    const QList<Close> closes{
        {"SRP entry", [this] { tap(QStringLiteral("srpEntry")); }, Opens::nothing},
        {"About entry", [this] { tap(QStringLiteral("aboutEntry")); }, Opens::nothing},
        {"Change PIN", [this] { tap(QStringLiteral("changePinEntry")); }, Opens::pinSheet},
        {"next reveal", [this] { click(rowButton(1, QStringLiteral("revealPhrase"))); }, Opens::pinSheet},
        {"delete", [this] { click(rowButton(1, QStringLiteral("deleteWallet"))); }, Opens::removalDialog},
        {"remove all", [this] { click(named(QStringLiteral("removeAllWallets"))); }, Opens::removalDialog},
    };
    for (const Close &c : closes) {
        SCOPED_TRACE(c.name);
        // Tapped in every round, since the About and Change PIN rounds leave no wallet rows in the
        // left pane to tap on.
        tap(QStringLiteral("srpEntry"));
        revealPhrase(0);
        // Makes sure there is a phrase to clear; without it the empty phrase expected below could
        // be one that was never set.
        ASSERT_EQ(controller()->phrase(), kSettingPhrase24);
        c.action();
        // There is no wait between the action and these checks, so the phrase has to be dropped at
        // once and not when the sheet or dialog is answered.
        EXPECT_FALSE(controller()->showPhrase());
        EXPECT_EQ(controller()->phrase(), QString());
        EXPECT_EQ(qobject_cast<ShowSRPView *>(view()->rightPane()), nullptr);
        // What the action opened (the PIN sheet comes once the stored PIN is read) is closed unused.
        if (c.opens == Opens::pinSheet)
            closeSheet(QStringLiteral("Enter Your Pin"));
        else if (c.opens == Opens::removalDialog)
            clickInTopLayer(QStringLiteral("leftButton"));
        ASSERT_TRUE(spinUntil([this] { return window->overlay()->top() == nullptr; }));
        flush();
    }
    EXPECT_EQ(count("wallet"), QList<QStringList>{{"2"}}) << "nothing was removed";

    // The route closing clears it too.
    tap(QStringLiteral("srpEntry"));
    revealPhrase(0);
    // A QPointer turns null when its object is destroyed. The event loop is not run between back()
    // and the checks, because the controller must still exist to be asked what it holds.
    QPointer<SettingController> closing = controller();
    nav().back();
    ASSERT_FALSE(closing.isNull());
    EXPECT_TRUE(closing->isClosed());
    EXPECT_EQ(closing->phrase(), QString());
}

TEST_F(SettingTest, WrongOrClosedPinShowsNoPhrase)
{
    createWallet(kSettingPhrase24, QStringLiteral("Savings"));
    storePin();
    testing_support::LogCapture log;
    openSettings();
    tap(QStringLiteral("srpEntry"));

    click(rowButton(0, QStringLiteral("revealPhrase")));
    typeOnSheet(QStringLiteral("Enter Your Pin"), QStringLiteral("000000"));
    EXPECT_EQ(toastText(), QStringLiteral("PIN mismatch"));
    // The sheet stays for another try, so the test has to close it before it can go on.
    EXPECT_NE(pinSheet(), nullptr) << "a wrong PIN keeps the sheet";
    closeSheet(QStringLiteral("Enter Your Pin"));
    flush();
    EXPECT_FALSE(controller()->showPhrase());
    EXPECT_EQ(controller()->phrase(), QString());
    EXPECT_EQ(view()->rightPane(), nullptr);

    // A phrase that does not decrypt opens nothing either.
    exec(QStringLiteral("UPDATE wallet SET walletMnemonic = 'damaged'"));
    // The controller's list was loaded before the row was damaged, so it is loaded again to hold
    // the damaged text.
    run(controller()->getWalletList());
    flush();
    click(rowButton(0, QStringLiteral("revealPhrase")));
    typeOnSheet(QStringLiteral("Enter Your Pin"), kSettingPin);
    // The right PIN was typed but no pane will come to wait for, so the log message marks the end
    // of the attempt.
    ASSERT_TRUE(spinUntil([&] { return log.contains(QStringLiteral("Setting :: Show Phrase Error")); }));
    flush();
    EXPECT_EQ(view()->rightPane(), nullptr);
    EXPECT_FALSE(log.contains(QStringLiteral("umbrella")));
}

TEST_F(SettingTest, RemovingOneOfTwoWalletsKeepsTheScreenAndTheStore)
{
    createWallet(kSettingPhrase24, QStringLiteral("Savings"));
    createWallet(kPhrase12, QStringLiteral("Main"));
    storePin();
    // A value that has nothing to do with wallets. It shows at the end whether the store was left
    // alone.
    storage().write(QStringLiteral("SELECTED_CHAIN_ID"), 137);
    // One balance for each of the two wallets; the second argument is the wallet's id. Removing
    // wallet 1 must take the first row and leave the second.
    run(db->updateBalance(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("9898"), false));
    run(db->updateBalance(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4.0"), QStringLiteral("9898"), false));
    openSettings();
    tap(QStringLiteral("srpEntry"));
    ASSERT_EQ(walletRowCount(), 2);

    // "No" changes nothing.
    click(rowButton(0, QStringLiteral("deleteWallet")));
    EXPECT_EQ(topDialogTitle(), QStringLiteral("Remove Wallet"));
    EXPECT_EQ(labelText(window->overlay()->top(), QStringLiteral("message")),
              QStringLiteral("Are you sure to remove your wallet?"));
    pressEsc();
    EXPECT_EQ(topDialogTitle(), QStringLiteral("Remove Wallet")) << "the back key does not close it";
    // The left button is the dialog's "No" and closes it; the right one goes on to the PIN sheet,
    // as the next steps use it.
    clickInTopLayer(QStringLiteral("leftButton"));
    EXPECT_EQ(window->overlay()->top(), nullptr);
    // A closed PIN sheet removes nothing.
    click(rowButton(0, QStringLiteral("deleteWallet")));
    clickInTopLayer(QStringLiteral("rightButton"));
    closeSheet(QStringLiteral("Enter Your Pin"));
    EXPECT_EQ(count("wallet"), QList<QStringList>{{"2"}});

    click(rowButton(0, QStringLiteral("deleteWallet")));
    clickInTopLayer(QStringLiteral("rightButton"));
    typeOnSheet(QStringLiteral("Enter Your Pin"), kSettingPin);
    // Waits for the controller's list and not for the table, because the rows on the screen follow
    // the list.
    ASSERT_TRUE(spinUntil([this] { return controller()->wallets().size() == 1; }));
    flush();
    EXPECT_EQ(walletRowCount(), 1);
    EXPECT_EQ(labelText(rowButton(0, QStringLiteral("deleteWallet"))->parentWidget(), QStringLiteral("walletName")),
              QStringLiteral("Main"));
    EXPECT_EQ(rows(QStringLiteral("SELECT walletName FROM wallet")), QList<QStringList>{{"Main"}});
    // The balance of wallet 1 went with its wallet, and that of wallet 2 stayed.
    EXPECT_EQ(rows(QStringLiteral("SELECT walletId FROM balance")), QList<QStringList>{{"2"}});
    EXPECT_EQ(nav().routeStack(), (QStringList{QStringLiteral("/home"), QStringLiteral("/setting")}));
    EXPECT_EQ(window->overlay()->top(), nullptr) << "the loading dialog is closed";
    EXPECT_EQ(storedPin(), kSettingPin);
    // With a wallet left, the PIN and the other settings stay in force. They are erased only with
    // the last wallet.
    EXPECT_EQ(storage().read(QStringLiteral("SELECTED_CHAIN_ID")), QJsonValue(137));
}

TEST_F(SettingTest, RemovingTheLastOrAllWalletsErasesTheStoreAndStartsOverAtHome)
{
    // Two ways to reach zero wallets: deleting the one that is left from its row, or removing two
    // at once with the pane's button.
    struct Case
    {
        const char *name;
        int wallets;
        const char *button; // a row's delete button, or the pane's "Remove Wallets"
    };
    for (const Case &c : {Case{"last wallet", 1, "deleteWallet"}, Case{"all wallets", 2, "removeAllWallets"}}) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM wallet"));
        createWallet(kSettingPhrase24, QStringLiteral("Savings"));
        if (c.wallets > 1)
            createWallet(kPhrase12, QStringLiteral("Main"));
        // The round before erased the store, so the PIN and the setting are written again each
        // time.
        storePin();
        storage().write(QStringLiteral("SELECTED_CHAIN_ID"), 137);
        run(db->updateBalance(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("9898"),
                              false));
        // Taken before the removal. The chains and tokens do not belong to a wallet and must come
        // through row for row.
        const QList<QStringList> chains = rows(QStringLiteral("SELECT * FROM chain"));
        const QList<QStringList> tokens = rows(QStringLiteral("SELECT * FROM token"));
        openSettings();
        tap(QStringLiteral("srpEntry"));

        const QString button = QString::fromLatin1(c.button);
        // The delete button is repeated in each wallet row and has to be looked up there, while
        // the button for removing them all is found by its name.
        click(button == QStringLiteral("deleteWallet") ? rowButton(0, button) : named(button));
        clickInTopLayer(QStringLiteral("rightButton"));
        typeOnSheet(QStringLiteral("Enter Your Pin"), kSettingPin);
        // Waits for the route and not for the controller's list: once the screen has gone, view()
        // is null and controller() must not be called.
        ASSERT_TRUE(spinUntil([this] { return nav().routeStack() == QStringList{QStringLiteral("/home")}; }));
        flush();
        EXPECT_EQ(window->overlay()->top(), nullptr);
        EXPECT_EQ(count("wallet"), QList<QStringList>{{"0"}});
        EXPECT_EQ(count("balance"), QList<QStringList>{{"0"}});
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM chain")), chains);
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM token")), tokens);
        // The keys held by the storage object and the file on the disk are checked separately, as
        // one could be emptied without the other.
        EXPECT_TRUE(storage().keys().isEmpty());
        EXPECT_EQ(storeFile(), QJsonObject()) << "the file is erased too";
        EXPECT_EQ(storedPin(), std::nullopt);
        // Esc acts as the back key. With "/home" alone on the stack it must not lead anywhere.
        pressEsc();
        EXPECT_EQ(nav().routeStack(), QStringList{QStringLiteral("/home")}) << "no way back to the settings";
        window.reset();
        flush();
    }
}

TEST_F(SettingTest, FailedRemovalKeepsTheStoreAndTheRouteAndSaysSo)
{
    // The store refuses the wallet's row, or the balances after it: a wallet
    // and its balances go together or not at all.
    const struct
    {
        const char *button;
        const char *refusingTable;
        const char *toast;
    } cases[] = {
        {"deleteWallet", "wallet", "The wallet could not be removed. Please try again."},
        {"deleteWallet", "balance", "The wallet could not be removed. Please try again."},
        {"removeAllWallets", "wallet", "The wallets could not be removed. Please try again."},
        {"removeAllWallets", "balance", "The wallets could not be removed. Please try again."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.refusingTable);
        exec(QStringLiteral("DELETE FROM wallet"));
        exec(QStringLiteral("DELETE FROM balance"));
        createWallet(kSettingPhrase24, QStringLiteral("Savings"));
        // Read from the table instead of assumed to be "1", since wallets were made and deleted in
        // earlier rounds.
        const QString walletId = rows(QStringLiteral("SELECT id FROM wallet")).value(0).value(0);
        // The trigger below fires once per deleted row, so the table "balance" needs a row of this
        // wallet for its refusal to happen at all.
        run(db->updateBalance(QStringLiteral("1"), walletId, QStringLiteral("2.5"), QStringLiteral("9898"), false));
        storePin();
        storage().write(QStringLiteral("SELECTED_CHAIN_ID"), 137);
        // SQLite runs the trigger before the row is deleted, and RAISE(ABORT) makes the DELETE
        // fail with the given text. That text is what the test later looks for in the log.
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'disk says no'); END")
                 .arg(QString::fromLatin1(c.refusingTable)));
        // A new capture for each round, so that a message from the round before does not count.
        testing_support::LogCapture log;
        openSettings();
        tap(QStringLiteral("srpEntry"));

        const QString name = QString::fromLatin1(c.button);
        click(name == QStringLiteral("deleteWallet") ? rowButton(0, name) : named(name));
        clickInTopLayer(QStringLiteral("rightButton"));
        typeOnSheet(QStringLiteral("Enter Your Pin"), kSettingPin);
        ASSERT_TRUE(spinUntil([this] { return !toastText().isEmpty(); }));
        flush();
        EXPECT_EQ(toastText(), QString::fromLatin1(c.toast)) << "the store's own text goes to the log only";
        EXPECT_TRUE(log.contains(QStringLiteral("disk says no")));
        EXPECT_EQ(BrevaneToast::current()->color(), BrevaneToast::kErrorColor);
        EXPECT_EQ(window->overlay()->top(), nullptr) << "the loading dialog is closed";
        EXPECT_EQ(nav().routeStack(), (QStringList{QStringLiteral("/home"), QStringLiteral("/setting")}));
        EXPECT_EQ(count("wallet"), QList<QStringList>{{"1"}});
        // In the rounds where "balance" refuses, nothing stops the wallet's own DELETE. Both
        // counts at 1 show that the wallet's row is kept when its balances cannot go.
        EXPECT_EQ(count("balance"), QList<QStringList>{{"1"}});
        EXPECT_EQ(walletRowCount(), 1);
        EXPECT_EQ(storedPin(), kSettingPin);
        EXPECT_EQ(storage().read(QStringLiteral("SELECTED_CHAIN_ID")), QJsonValue(137));
        // Checked in the file too, since a store erased on the disk would otherwise show only
        // after the next start.
        EXPECT_EQ(storeFile().value(QStringLiteral("SELECTED_CHAIN_ID")), QJsonValue(137));
        window.reset();
        flush();
        // The trigger is part of the database and outlives the window. Left in place it would
        // refuse the DELETE statements that open the next round, and a second trigger of the same
        // name could not be created.
        exec(QStringLiteral("DROP TRIGGER refuse"));
    }
}

// The rows are gone but the store's file cannot be written: the user is told
// just that, the PIN in force is gone with the wallets, and the screen starts
// over at home as after any removal of every wallet.
TEST_F(SettingTest, RemovedWalletsWhoseStoreCannotBeErasedStillStartOver)
{
    createWallet(kSettingPhrase24, QStringLiteral("Savings"));
    storePin();
    openSettings();
    tap(QStringLiteral("srpEntry"));
    // A folder where the store's file should be: nothing reaches the disk.
    ASSERT_TRUE(QFile::remove(storage().filePath()));
    // Comes after storePin() and openSettings(), which need a working store. A folder of the same
    // name cannot be opened for writing as a file.
    ASSERT_TRUE(QDir().mkdir(storage().filePath()));

    testing_support::LogCapture log;
    click(named(QStringLiteral("removeAllWallets")));
    clickInTopLayer(QStringLiteral("rightButton"));
    typeOnSheet(QStringLiteral("Enter Your Pin"), kSettingPin);
    // The start at home is the same as after a full success, so the failed erasing must not hold
    // the screen back.
    ASSERT_TRUE(spinUntil([this] { return nav().routeStack() == QStringList{QStringLiteral("/home")}; }));
    flush();
    // Only the beginning is compared, which leaves room for more text after it.
    EXPECT_TRUE(toastText().startsWith(
        QStringLiteral("Your wallets were removed, but the PIN and settings could not yet be erased")))
        << toastText().toStdString();
    // The path is of no use to the user and belongs in the log, where the next line expects it.
    EXPECT_FALSE(toastText().contains(storage().filePath()));
    EXPECT_TRUE(log.contains(storage().filePath()));
    EXPECT_EQ(count("wallet"), QList<QStringList>{{"0"}});
    // The PIN counts as gone although the file could not be written, so the old one is no longer
    // accepted for new wallets.
    EXPECT_EQ(storedPin(), std::nullopt);
    EXPECT_EQ(window->overlay()->top(), nullptr);
    // Frees the path again for the fixture's cleanup. rmdir() works on an empty folder only, so
    // this also shows that nothing was written into it.
    ASSERT_TRUE(QDir().rmdir(storage().filePath()));
}

TEST_F(SettingTest, Renders)
{
    const QString appVersion = QCoreApplication::applicationVersion();
    // The version appears in the menu and in the About pane, so the real one is set for the
    // pictures and the earlier one put back at the end.
    QCoreApplication::setApplicationVersion(QStringLiteral(WALLET_VERSION));
    createWallet(kSettingPhrase24, QStringLiteral("Savings"));
    // An empty name, so the pictures also show how a wallet without one is listed.
    createWallet(testing_support::LocalNetwork::kPhrase, QString());
    storePin();
    openSettings();
    tap(QStringLiteral("srpEntry"));
    app_test::saveRender(*window, QStringLiteral("settings"));

    revealPhrase(0);
    app_test::saveRender(*window, QStringLiteral("settings_phrase"));

    // About empties the right slot, which takes the phrase off the screen before the policy fills
    // it for the last picture.
    tap(QStringLiteral("aboutEntry"));
    tap(QStringLiteral("privacyEntry"));
    app_test::saveRender(*window, QStringLiteral("settings_about"));
    QCoreApplication::setApplicationVersion(appVersion);
}
