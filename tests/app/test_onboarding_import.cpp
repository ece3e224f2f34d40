// Importing a wallet from the home screen through the real dialogs, on a
// store file: the seed-word fields with their filters and suggestions, the
// paste, the form's error line and "Next", the name dialog with its PIN
// sheets and the failures that lead back to an empty import dialog.
#include <QDir>

#include "HomeFixture.h"
#include "OnboardingFixture.h"
#include "app/modules/home/HomeView.h"
#include "app/modules/home/WalletView.h"
#include "core/storage/LocalStorageService.h"
#include "core/storage/Storage.h"
#include "store/wallet/WalletService.h"
#include "support/LogCapture.h"
#include "ui/widgets/IconButton.h"

using app_test::flush;
using app_test::spinUntil;

namespace {

const QString kImportPin = QStringLiteral("271828");
const QString kAbandon = QStringLiteral("abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                                        "abandon abandon about");
const QString kAbandonAddress = QStringLiteral("0x9858EfFD232B4033E47d90003D41EC34EcaEda94");
const QString kPhrase24 = QStringLiteral("umbrella tomorrow void come effort suffer camp survey warrior heavy shoot primary "
                                         "clutch crush open amazing screen patrol group space point exist slush unfold");

class ImportWalletTest : public app_test::WithOnboarding<app_test::HomeStoreTest>
{
protected:
    QList<QStringList> walletRows()
    {
        return rows(QStringLiteral("SELECT walletName, walletAddress FROM wallet ORDER BY id"));
    }
    std::optional<QString> storedPin() { return run(PinStore::readPin()); }

    // The import dialog, opened from "Add Account".
    ImportWalletDialog *openImport()
    {
        startOnboarding(1);
        return waitForDialog<ImportWalletDialog>();
    }
    // The phrase pasted into a new import dialog and handed to the name dialog.
    void importUpToTheName(const QString &phrase)
    {
        openImport();
        paste(phrase);
        tap(QStringLiteral("nextButton"));
        ASSERT_NE(waitForDialog<WalletNameDialog>(), nullptr);
    }
    // The import dialog opened from the home screen, on the 24-word tab when
    // asked. Opened as "Add Existing Account" opens it: the wallets added by
    // now push the "Add Account" card out of the window.
    bool openImportFromHome(bool twentyFour)
    {
        home()->importWalletDialog();
        if (waitForDialog<ImportWalletDialog>() == nullptr)
            return false;
        if (twentyFour)
            click(dialog<ImportWalletDialog>()->tabBar()->tab(1));
        return true;
    }
    // A stored wallet and PIN, so that no PIN is asked.
    void storeWalletAndPin()
    {
        run(WalletService::createWallet(kPhrase24, QStringLiteral("Stored")));
        ASSERT_EQ(run(PinStore::storePin(kImportPin)), QString());
    }
    QList<bool> marks() const
    {
        QList<bool> out;
        for (ui::SeedPhraseInput *field : importTab()->fields())
            out << field->hasError();
        return out;
    }
    bool nextEnabled() const { return dialog<ImportWalletDialog>()->nextButton()->isEnabled(); }
    QString errorLine() const
    {
        return importTab()->errorLine()->isVisible() ? importTab()->errorLine()->text() : QString();
    }
};

QStringList phraseWords(const QString &phrase)
{
    return phrase.split(QLatin1Char(' '));
}

} // namespace

TEST_F(ImportWalletTest, KnownPhraseTypedWordByWordGivesItsAddressAndADuplicateIsRefused)
{
    openHome();
    ASSERT_NE(openImport(), nullptr);

    // The first word from its suggestion, the others typed, the last one
    // confirmed with Enter.
    typeInto(seedField(0), QStringLiteral("aban"));
    ASSERT_TRUE(spinUntil([&] { return seedField(0)->visibleSuggestions() != nullptr; }));
    EXPECT_EQ(seedField(0)->visibleSuggestions()->words(), QStringList{QStringLiteral("abandon")});
    pickSuggestion(seedField(0), QStringLiteral("abandon"));
    EXPECT_EQ(seedField(0)->text(), QStringLiteral("abandon"));
    for (int i = 1; i < 11; ++i)
        typeInto(seedField(i), QStringLiteral("abandon"));
    typeInto(seedField(11), QStringLiteral("about"));
    pressEnter(seedField(11));

    nameWallet(QStringLiteral("Known"));
    typeOnSheet(QStringLiteral("Set PIN Code"), kImportPin);
    typeOnSheet(QStringLiteral("Repeat PIN"), kImportPin);
    ASSERT_TRUE(spinUntil([&] { return window->overlay()->top() == nullptr && home()->wallets().size() == 1; }));
    EXPECT_EQ(walletRows(), (QList<QStringList>{{QStringLiteral("Known"), kAbandonAddress.toLower()}}));
    EXPECT_EQ(storedPin(), kImportPin);

    // The same phrase again: refused, and an empty import dialog instead.
    importUpToTheName(kAbandon);
    nameWallet(QStringLiteral("Again"));
    ASSERT_TRUE(spinUntil([&] { return dialog<ImportWalletDialog>() != nullptr; }));
    EXPECT_EQ(toastText(), WalletService::kAlreadyExists);
    EXPECT_EQ(toastText(), QStringLiteral("Wallet already exist."));
    EXPECT_TRUE(dialog<ImportWalletDialog>()->currentTab() == dialog<ImportWalletDialog>()->twelveWords());
    EXPECT_EQ(fieldTexts(), QStringList(12, QString()));
    EXPECT_EQ(walletRows().size(), 1);
    EXPECT_EQ(pinSheet(), nullptr) << "a stored wallet means no PIN is asked";
}

TEST_F(ImportWalletTest, PasteFillsTheFieldsOnlyWhenTheTextSplitsIntoTheirNumberOfWords)
{
    const QStringList twelve = phraseWords(kAbandon);
    const QStringList empty12(12, QString());
    struct Case
    {
        const char *name;
        bool twentyFour;
        QString clipboard;
        QStringList fields;
        bool error;
    };
    QStringList elevenAndEmpty = twelve.mid(0, 11);
    elevenAndEmpty << QString();
    QString mixed = kAbandon;
    mixed.replace(2 * 8 - 1, 1, QStringLiteral("\n")); // after the second word
    mixed.replace(QStringLiteral("about"), QStringLiteral(" \t about"));
    const QList<Case> cases{
        {"single blanks", false, kAbandon, twelve, false},
        {"line breaks and runs of white space", false, mixed, twelve, false},
        {"comma and blank: 23 parts", false, twelve.join(QStringLiteral(", ")), empty12, false},
        {"trailing full stop: 13 parts", false, kAbandon + QLatin1Char('.'), empty12, false},
        {"eleven words and a full stop: the last field empty", false,
         twelve.mid(0, 11).join(QLatin1Char(' ')) + QLatin1Char('.'), elevenAndEmpty, true},
        {"beginnings of words", false, QStringLiteral("aban ab ab ab ab ab ab ab ab ab ab abo"),
         QStringLiteral("aban ab ab ab ab ab ab ab ab ab ab abo").split(QLatin1Char(' ')), true},
        {"capitals begin no list word", false, kAbandon.toUpper(), empty12, false},
        {"24 words on the 24-word tab", true, kPhrase24, phraseWords(kPhrase24), false},
        {"12 words on the 24-word tab", true, kAbandon, QStringList(24, QString()), false},
    };
    openHome();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openImportFromHome(c.twentyFour));
        paste(c.clipboard);
        EXPECT_EQ(fieldTexts(), c.fields);
        EXPECT_EQ(errorLine(), c.error ? QStringLiteral("The seed phrase is wrong") : QString());
        EXPECT_EQ(importTab()->link()->text(), c.error ? QStringLiteral("Clear All") : QStringLiteral("Paste All"));
        EXPECT_EQ(nextEnabled(), c.fields == twelve || c.fields == phraseWords(kPhrase24));
        back();
    }

    // "Clear All" empties the tab and the error goes.
    openImport();
    paste(twelve.mid(0, 11).join(QLatin1Char(' ')) + QLatin1Char('.'));
    ASSERT_EQ(importTab()->link()->objectName(), QStringLiteral("clearAll"));
    click(importTab()->link());
    EXPECT_EQ(fieldTexts(), empty12);
    EXPECT_EQ(errorLine(), QString());
    EXPECT_EQ(importTab()->link()->objectName(), QStringLiteral("pasteAll"));
}

// Ctrl+V of a whole phrase into any box fills the boxes as "Paste All" does,
// and the phrase imports; a phrase that does not fit changes nothing, and a
// single word stays in its box, filtered as typed.
TEST_F(ImportWalletTest, CtrlVOfAPhraseInAnyBoxFillsTheBoxesAndImports)
{
    const QString twelveOther = QStringLiteral(
        "legal winner thank year wave sausage worth useful legal winner thank yellow");
    const QString twentyFour = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank year "
                                              "wave sausage worth useful legal winner thank year wave sausage worth title");
    const QString twentyFourOther = QStringLiteral(
        "letter advice cage absurd amount doctor acoustic avoid letter advice cage absurd amount doctor "
        "acoustic avoid letter advice cage absurd amount doctor acoustic bless");
    struct Case
    {
        const char *name;
        bool twentyFour;
        int box; // from 0
        QString clipboard;
    };
    const QList<Case> cases{
        {"12 words into box 1", false, 0, kAbandon},
        {"12 words on lines into box 5", false, 4, twelveOther.split(QLatin1Char(' ')).join(QLatin1Char('\n'))},
        {"24 words into box 1", true, 0, twentyFour},
        {"24 words into box 5", true, 4, twentyFourOther},
    };
    const auto ctrlV = [this](ui::SeedPhraseInput *field, const QString &text) {
        QGuiApplication::clipboard()->setText(text);
        typeInto(field, QString()); // clicked into, as a user does before pasting
        QTest::keyClick(field->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        flush();
    };
    storeWalletAndPin();
    openHome();
    ASSERT_TRUE(spinUntil([&] { return home()->wallets().size() == 1; }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openImportFromHome(c.twentyFour));
        const int count = c.twentyFour ? 24 : 12;

        // Eleven (or 23) words: nothing changes, and no error shows.
        typeInto(seedField(0), QStringLiteral("zoo"));
        QStringList before(count, QString());
        before[0] = QStringLiteral("zoo");
        ctrlV(seedField(c.box + 1), c.clipboard.simplified().section(QLatin1Char(' '), 1));
        EXPECT_EQ(fieldTexts(), before);
        EXPECT_EQ(errorLine(), QString());
        // A single word goes into its box alone, filtered as typed.
        ctrlV(seedField(c.box + 1), QStringLiteral(" zone2\n"));
        before[c.box + 1] = QStringLiteral("zone");
        EXPECT_EQ(fieldTexts(), before);

        ctrlV(seedField(c.box), c.clipboard);
        EXPECT_EQ(fieldTexts(), c.clipboard.simplified().split(QLatin1Char(' ')));
        EXPECT_EQ(errorLine(), QString());
        ASSERT_TRUE(nextEnabled());
        const qsizetype stored = walletRows().size();
        tap(QStringLiteral("nextButton"));
        nameWallet(QString::fromLatin1(c.name));
        ASSERT_TRUE(spinUntil([&] { return window->overlay()->top() == nullptr && walletRows().size() == stored + 1; }));
    }
    EXPECT_EQ(walletRows().at(1), (QStringList{QStringLiteral("12 Words Into Box 1"), kAbandonAddress.toLower()}));
    QStringList addresses;
    for (const QStringList &row : walletRows())
        addresses << row.at(1);
    addresses.removeDuplicates();
    EXPECT_EQ(addresses.size(), 5) << "each phrase its own wallet";
}

TEST_F(ImportWalletTest, FormMarksFieldsAndEnablesNext)
{
    openHome();
    ImportWalletDialog *import = openImport();
    ASSERT_NE(import, nullptr);
    // First drawing: nothing marked, "Next" off.
    EXPECT_FALSE(nextEnabled());
    EXPECT_EQ(marks(), QList<bool>(12, false));
    EXPECT_EQ(errorLine(), QString());

    // Every edit checks the form: "Next" is on once the last word is typed,
    // and a redraw (here the screen's own data) keeps it so.
    const QStringList twelve = phraseWords(kAbandon);
    for (int i = 0; i < 12; ++i) {
        EXPECT_FALSE(nextEnabled()) << i;
        typeInto(seedField(i), twelve[i]);
    }
    EXPECT_TRUE(nextEnabled());
    home()->update();
    EXPECT_TRUE(nextEnabled());
    EXPECT_EQ(marks(), QList<bool>(12, false));

    // Enter on a middle field keeps the focus there and marks what is wrong.
    click(seedField(4)->clearButton());
    EXPECT_EQ(seedField(4)->text(), QString());
    EXPECT_FALSE(seedField(4)->hasError()) << "the clear icon does not validate";
    typeInto(seedField(4), QStringLiteral("Abandon"));
    pressEnter(seedField(4));
    EXPECT_TRUE(seedField(4)->lineEdit()->hasFocus());
    QList<bool> expected(12, false);
    expected[4] = true;
    EXPECT_EQ(marks(), expected);
    EXPECT_FALSE(nextEnabled());
    EXPECT_EQ(dialog<ImportWalletDialog>(), import);

    // Enter on the last field confirms: with a wrong word it says so.
    pressEnter(seedField(11));
    EXPECT_EQ(dialog<ImportWalletDialog>(), import);
    EXPECT_EQ(errorLine(), QStringLiteral("The seed phrase is wrong"));
    EXPECT_EQ(importTab()->link()->text(), QStringLiteral("Clear All"));

    // Another tab empties both tabs and the error line.
    click(import->tabBar()->tab(1));
    EXPECT_EQ(import->currentTab(), import->twentyFourWords());
    EXPECT_EQ(fieldTexts(), QStringList(24, QString()));
    EXPECT_EQ(errorLine(), QString());
    EXPECT_EQ(home()->importWords(true), QStringList(12, QString()));
    typeInto(seedField(23), QStringLiteral("zoo"));

    // Closed on the 24-word tab with text: the next opening starts afresh.
    back();
    ASSERT_EQ(dialog<ImportWalletDialog>(), nullptr);
    import = openImport();
    EXPECT_EQ(import->currentTab(), import->twelveWords());
    EXPECT_EQ(fieldTexts(), QStringList(12, QString()));
    EXPECT_EQ(importTab()->link()->text(), QStringLiteral("Paste All"));
    EXPECT_EQ(home()->importWords(false), QStringList(24, QString()));
}

// A new user types each word key by key and moves on with Tab, never Enter:
// a field left with no list word is marked, the mark goes once the word is
// right (also after a redraw marked the empty fields), and "Next" reaches the
// PIN. The same again on a second import.
TEST_F(ImportWalletTest, PhraseTypedByHandWithTabReachesThePinTwice)
{
    openHome();
    const QStringList twelve = phraseWords(kAbandon);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first import" : "second import");
        if (round == 0)
            ASSERT_NE(openImport(), nullptr);
        click(seedField(0)->lineEdit());
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(seedField(i)->lineEdit()->hasFocus()) << i;
            if (i == 2) {
                // A slip: "abandn", left with Tab, then put right.
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abandn"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                flush();
                EXPECT_TRUE(seedField(2)->hasError());
                click(seedField(2)->lineEdit());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("on"));
                flush();
                EXPECT_FALSE(seedField(2)->hasError()) << "right now: the mark goes";
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                flush();
                continue;
            }
            if (i == 6)
                home()->update(); // the screen's own data redraws: the empty fields are marked
            QTest::keyClicks(QApplication::focusWidget(), twelve[i]);
            flush();
            EXPECT_FALSE(seedField(i)->hasError()) << i;
            if (i < 11) {
                EXPECT_FALSE(nextEnabled()) << i;
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                flush();
            }
        }
        EXPECT_EQ(marks(), QList<bool>(12, false));
        ASSERT_TRUE(nextEnabled());
        tap(QStringLiteral("nextButton"));
        nameWallet(QStringLiteral("Typed"));
        ASSERT_TRUE(spinUntil([&] { return pinSheet() != nullptr; }));
        EXPECT_EQ(topDialogTitle(), QStringLiteral("Set PIN Code"));
        if (round == 0) {
            // No PIN this time: back to an empty import dialog.
            closeSheet(QStringLiteral("Set PIN Code"));
            back();
            ASSERT_NE(waitForDialog<ImportWalletDialog>(), nullptr);
            EXPECT_EQ(fieldTexts(), QStringList(12, QString()));
        }
    }
    typeOnSheet(QStringLiteral("Set PIN Code"), kImportPin);
    typeOnSheet(QStringLiteral("Repeat PIN"), kImportPin);
    ASSERT_TRUE(spinUntil([&] { return window->overlay()->top() == nullptr && walletRows().size() == 1; }));
    EXPECT_EQ(walletRows(), (QList<QStringList>{{QStringLiteral("Typed"), kAbandonAddress.toLower()}}));
}

TEST_F(ImportWalletTest, SeedFieldTakesLettersSuggestsListWordsAndActsOnAPick)
{
    openHome();
    openImport();
    ui::SeedPhraseInput *field = seedField(2);

    // Letters only, in their order (a space moves on, below); the clear icon follows the text.
    EXPECT_FALSE(field->clearButton()->isVisible());
    typeInto(field, QStringLiteral("a1ct-"));
    EXPECT_EQ(field->text(), QStringLiteral("act"));
    EXPECT_TRUE(field->clearButton()->isVisible());

    // "act" begins several words and is one: all of them are offered.
    ASSERT_TRUE(spinUntil([&] { return field->visibleSuggestions() != nullptr; }));
    EXPECT_EQ(field->visibleSuggestions()->words(),
              (QStringList{QStringLiteral("act"), QStringLiteral("action"), QStringLiteral("actor"),
                           QStringLiteral("actress"), QStringLiteral("actual")}));
    // A pick on a field with the next action: the word, and the focus stays.
    pickSuggestion(field, QStringLiteral("actor"));
    EXPECT_EQ(field->text(), QStringLiteral("actor"));
    EXPECT_TRUE(field->lineEdit()->hasFocus());
    EXPECT_EQ(home()->importWords(true).at(2), QStringLiteral("actor"));
    EXPECT_EQ(field->visibleSuggestions(), nullptr) << "a complete word that begins no other";

    // Emptied by other means, the icon goes; an empty field offers nothing.
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    flush();
    EXPECT_FALSE(field->clearButton()->isVisible());
    EXPECT_EQ(field->visibleSuggestions(), nullptr);

    // A pick on the last field confirms the import: the others are empty.
    typeInto(seedField(11), QStringLiteral("zo"));
    ASSERT_TRUE(spinUntil([&] { return seedField(11)->visibleSuggestions() != nullptr; }));
    EXPECT_EQ(seedField(11)->visibleSuggestions()->words(), (QStringList{QStringLiteral("zone"), QStringLiteral("zoo")}));
    pickSuggestion(seedField(11), QStringLiteral("zoo"));
    EXPECT_EQ(errorLine(), QStringLiteral("The seed phrase is wrong"));
}

// A phrase typed with its spaces into the first box spreads over the boxes:
// a space moves on to the next one, and in the last one it does nothing.
TEST_F(ImportWalletTest, ASpaceMovesOnToTheNextBox)
{
    openHome();
    openImport();
    const QStringList twelve = phraseWords(kAbandon);
    // Each key to the box that has the focus then, as a keyboard sends it.
    const auto typeKeys = [](const QString &keys) {
        for (const QChar key : keys)
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        flush();
    };
    click(seedField(0)->lineEdit());
    typeKeys(twelve.join(QLatin1Char(' ')) + QLatin1Char(' '));
    EXPECT_EQ(fieldTexts(), twelve);
    EXPECT_TRUE(seedField(11)->lineEdit()->hasFocus());
    app_test::saveRender(*window, QStringLiteral("onboarding_import_typed_with_spaces"));
    EXPECT_EQ(marks(), QList<bool>(12, false));
    EXPECT_TRUE(nextEnabled());

    // Typed again over the words: the next box's word is chosen, so typing replaces it.
    seedField(0)->lineEdit()->setFocus(Qt::OtherFocusReason); // scrolled out of sight by now
    seedField(0)->lineEdit()->selectAll();
    typeKeys(QStringLiteral("zoo zone"));
    EXPECT_EQ(fieldTexts().mid(0, 3), (QStringList{QStringLiteral("zoo"), QStringLiteral("zone"), twelve[2]}));
}

TEST_F(ImportWalletTest, FirstWalletWaitsForBothPinEntriesAndTheBackArrowGoesToAnEmptyImport)
{
    struct Case
    {
        const char *name;
        std::function<void()> steps;
        bool created;
    };
    const QList<Case> cases{
        {"first sheet closed", [this] { closeSheet(QStringLiteral("Set PIN Code")); }, false},
        {"second sheet closed",
         [this] {
             typeOnSheet(QStringLiteral("Set PIN Code"), kImportPin);
             closeSheet(QStringLiteral("Repeat PIN"));
         },
         false},
        {"a different repeat, then the same",
         [this] {
             typeOnSheet(QStringLiteral("Set PIN Code"), kImportPin);
             typeOnSheet(QStringLiteral("Repeat PIN"), QStringLiteral("111111"));
             EXPECT_EQ(toastText(), QStringLiteral("PIN mismatch"));
             EXPECT_EQ(pinSheet()->dots()->filled(), 0);
             typeOnSheet(QStringLiteral("Repeat PIN"), kImportPin);
         },
         true},
    };
    openHome();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        importUpToTheName(kAbandon);
        WalletNameDialog *named = dialog<WalletNameDialog>();
        nameWallet(QStringLiteral("Pinned"));
        c.steps();
        if (!c.created) {
            // Nothing made; the same name dialog waits for "Next" again.
            EXPECT_EQ(dialog<WalletNameDialog>(), named);
            EXPECT_TRUE(walletRows().isEmpty());
            EXPECT_FALSE(storage().contains(LocalStorageService::kPasswordKey));
            back();
            ASSERT_NE(dialog<ImportWalletDialog>(), nullptr);
            EXPECT_EQ(fieldTexts(), QStringList(12, QString())) << "the phrase has to be entered again";
            back();
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return window->overlay()->top() == nullptr; }));
        EXPECT_EQ(walletRows(), (QList<QStringList>{{QStringLiteral("Pinned"), kAbandonAddress.toLower()}}));
        EXPECT_EQ(storedPin(), kImportPin);
    }
}

TEST_F(ImportWalletTest, NameIsStoredAsTypedWithCapitalFirstLettersAndANewAvatarEachTime)
{
    storeWalletAndPin();
    openHome();
    ASSERT_TRUE(spinUntil([&] { return home()->wallets().size() == 1; }));

    importUpToTheName(kAbandon);
    const QString firstSeed = dialog<WalletNameDialog>()->avatarSeed();
    back();
    back();
    importUpToTheName(kAbandon);
    const QString seed = dialog<WalletNameDialog>()->avatarSeed();
    EXPECT_NE(seed, firstSeed);
    EXPECT_EQ(seed.size(), 60);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-zA-Z0-9]+$")).match(seed).hasMatch());

    nameWallet(QStringLiteral("my  main wallet "));
    ASSERT_TRUE(spinUntil([&] { return window->overlay()->top() == nullptr && walletRows().size() == 2; }));
    EXPECT_EQ(walletRows().at(1), (QStringList{QStringLiteral("My  Main Wallet "), kAbandonAddress.toLower()}));
    EXPECT_EQ(storedPin(), kImportPin);
}

TEST_F(ImportWalletTest, FirstWalletWhosePinCannotBeStoredIsRemovedAgain)
{
    testing_support::LogCapture log;
    openHome();
    importUpToTheName(kAbandon);
    // A folder where the store's file should be: the PIN cannot reach the disk.
    ASSERT_TRUE(QFile::remove(storage().filePath()));
    ASSERT_TRUE(QDir().mkdir(storage().filePath()));

    nameWallet(QStringLiteral("Main"));
    typeOnSheet(QStringLiteral("Set PIN Code"), kImportPin);
    typeOnSheet(QStringLiteral("Repeat PIN"), kImportPin);
    ASSERT_TRUE(spinUntil([&] { return dialog<ImportWalletDialog>() != nullptr; }));
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Storing the PIN failed"))) << toastText().toStdString();
    EXPECT_FALSE(toastText().contains(kImportPin));
    EXPECT_FALSE(log.contains(kImportPin));
    EXPECT_TRUE(walletRows().isEmpty()) << "no wallet without its PIN";
    EXPECT_FALSE(storage().contains(LocalStorageService::kPasswordKey));
    EXPECT_TRUE(spinUntil([&] { return home()->wallets().isEmpty() && !home()->selectedWallet(); }));
    EXPECT_EQ(fieldTexts(), QStringList(12, QString()));
}

TEST_F(ImportWalletTest, Renders)
{
    openHome();
    openImport();
    const QStringList twelve = phraseWords(kAbandon);
    for (int i = 0; i < 5; ++i)
        typeInto(seedField(i), twelve[i]);
    typeInto(seedField(5), QStringLiteral("abx"));
    home()->update(); // a redraw marks the fields
    typeInto(seedField(6), QStringLiteral("ab"));
    ASSERT_TRUE(spinUntil([&] { return seedField(6)->visibleSuggestions() != nullptr; }));
    app_test::saveRender(*window, QStringLiteral("onboarding_import"));

    back();
    openImport();
    paste(twelve.mid(0, 11).join(QLatin1Char(' ')) + QLatin1Char('.'));
    app_test::saveRender(*window, QStringLiteral("onboarding_import_error"));
    click(dialog<ImportWalletDialog>()->tabBar()->tab(1));
    app_test::saveRender(*window, QStringLiteral("onboarding_import_24"));
}
