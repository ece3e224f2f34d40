/*
 * Adds onboarding steps to whichever fixture is given as `Base`. The create path runs from
 * `startOnboarding(0)` through `shownPhrase()`, `answerAllWords()` and `nameWallet()`; the phrase
 * has to be read while its dialog is still the top content. The import path fills the current
 * tab's fields by typing, suggestion or paste. Helpers look the open dialog up anew on each call,
 * so a step works on what is on top at that moment.
 */
#pragma once
// Drives the home screen's onboarding dialogs as a user would: the open
// dialog's widgets found by name and clicked, words typed, PIN sheets typed
// on. The waits after a phrase-check answer and before suggestions are
// short; the PIN is read back through the real store.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>

#include "AppFixture.h"
#include "app/modules/home/HomeController.h"
#include "app/modules/home/onboarding/AskWordWidget.h"
#include "app/modules/home/onboarding/CreateWalletDialog.h"
#include "app/modules/home/onboarding/ImportWalletDialog.h"
#include "app/modules/home/onboarding/VerifySeedDialog.h"
#include "app/modules/home/onboarding/WalletNameDialog.h"
#include "app/modules/home/onboarding/WordPhraseView.h"
#include "app/routing/ControllerRegistry.h"
#include "core/storage/PinStore.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/pin/PasswordManager.h"
#include "ui/pin/PinKeyboard.h"
#include "ui/pin/PinSheets.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/widgets/BrevaneTypeAheadField.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/PhraseWordWidget.h"
#include "ui/widgets/SeedPhraseInput.h"

namespace app_test {

// `Base` has to supply `click`, `topContent`, `inTopLayer` and `window`. It depends on the
// template argument, so its members are found only through `this->`, with `template` before those
// given explicit types.
template <typename Base>
class WithOnboarding : public Base
{
protected:
    template <typename... Args>
    explicit WithOnboarding(Args &&...args) : Base(std::forward<Args>(args)...)
    {
        PasswordManager::instance().setStoredPinSource(&PinStore::readPin);
        BrevaneToast::setTimings({0, 600000, 600000}); // toasts stay while a test looks
        HomeController::setVerifyPauses({1, 1});
        ui::BrevaneTypeAheadField::setSuggestionDelay(0);
    }
    ~WithOnboarding() override
    {
        // These settings are static and would carry over into the next test of the program.
        BrevaneToast::setTimings({});
        HomeController::setVerifyPauses({});
        ui::BrevaneTypeAheadField::setSuggestionDelay(300);
    }

    HomeController *controller() const { return ControllerRegistry::instance().find<HomeController>(); }

    template <typename T>
    T *dialog() const
    {
        return this->template topContent<T>();
    }
    // Gives null when the dialog does not come in time, so callers check the result.
    template <typename T>
    T *waitForDialog() const
    {
        spinUntil([this] { return dialog<T>() != nullptr; });
        return dialog<T>();
    }
    // The widget named `name` in the top layer.
    QWidget *named(const QString &name) const
    {
        auto *w = this->template inTopLayer<QWidget>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    void tap(const QString &name) { this->click(named(name)); }
    void back()
    {
        auto *header = this->template inTopLayer<ui::Header>(QString());
        // A failed ASSERT leaves only this helper, not the calling test. It also needs a void
        // function, so helpers that return a value use EXPECT or hand back null.
        ASSERT_NE(header, nullptr);
        this->click(header->backButton());
    }

    // "Add Account", then the tile of `choice` and "Next".
    void startOnboarding(int choice)
    {
        QWidget *card = this->window->template findChild<QWidget *>(QStringLiteral("addAccount"));
        this->click(card);
        ASSERT_NE(this->template inTopLayer<QWidget>(QStringLiteral("createNewAccount")), nullptr);
        // 0 picks the new account; any other number picks the existing one.
        tap(choice == 0 ? QStringLiteral("createNewAccount") : QStringLiteral("addExistingAccount"));
        tap(QStringLiteral("nextButton"));
    }

    QStringList shownPhrase() const
    {
        auto *phrase = dialog<CreateWalletDialog>();
        QStringList words;
        // A box reads like "3. apple", and the part after the first ". " is the word. Without the
        // create dialog on top the list is empty.
        for (ui::PhraseWordWidget *box : phrase ? phrase->wordBoxes() : QList<ui::PhraseWordWidget *>())
            words << box->text().section(QStringLiteral(". "), 1);
        return words;
    }

    // The tile showing `word` in the check, or null.
    AskWordWidget *tileOf(const QString &word) const
    {
        auto *check = dialog<VerifySeedDialog>();
        // Hidden tiles do not count; of two visible tiles with the same word the first is taken.
        for (AskWordWidget *tile : check ? check->tiles() : QList<AskWordWidget *>())
            if (tile->isVisible() && tile->word() == word)
                return tile;
        return nullptr;
    }
    // Answers every word rightly, in order; ends in the name dialog.
    void answerAllWords(const QStringList &words)
    {
        for (int n = 1; n <= words.size(); ++n) {
            // The next question comes after a pause, so each round waits for its number before it
            // looks for a tile. Round 3 asks for Word 3 and clicks the tile of `words[2]`.
            ASSERT_TRUE(spinUntil([&] { return dialog<VerifySeedDialog>() && controller()->verifyWordNumber() == n; }));
            ASSERT_EQ(dialog<VerifySeedDialog>()->question(), QStringLiteral("What was Word %1?").arg(n));
            AskWordWidget *tile = tileOf(words[n - 1]);
            ASSERT_NE(tile, nullptr) << n;
            this->click(tile);
        }
        ASSERT_NE(waitForDialog<WalletNameDialog>(), nullptr);
    }
    void nameWallet(const QString &name)
    {
        auto *named = waitForDialog<WalletNameDialog>();
        ASSERT_NE(named, nullptr);
        named->nameField()->setFocus();
        QTest::keyClicks(named->nameField(), name);
        this->click(named->nextButton());
    }

    WordPhraseView *importTab() const
    {
        auto *import = dialog<ImportWalletDialog>();
        return import ? import->currentTab() : nullptr;
    }
    ui::SeedPhraseInput *seedField(int index) const
    {
        // Null without an import dialog or for an index past the last field; the index has to be 0
        // or more.
        WordPhraseView *tab = importTab();
        return tab && index < tab->fields().size() ? tab->fields().at(index) : nullptr;
    }
    // Scrolls the field into view, clicks into it and types `keys` there.
    void typeInto(ui::SeedPhraseInput *field, const QString &keys)
    {
        ASSERT_NE(field, nullptr);
        // Only the nearest scroll area is moved, and events are flushed before the click so that
        // it meets the field in its new place.
        for (QWidget *w = field->parentWidget(); w; w = w->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
                scroll->ensureWidgetVisible(field);
                break;
            }
        flush();
        this->click(field->lineEdit());
        QTest::keyClicks(field->lineEdit(), keys);
        flush();
    }
    // Clicks the row of `word` in the field's suggestion box.
    void pickSuggestion(ui::SeedPhraseInput *field, const QString &word)
    {
        ASSERT_TRUE(spinUntil([&] { return field->visibleSuggestions() != nullptr; }));
        QListWidget *list = field->visibleSuggestions()->list();
        // The whole text has to match: "act" does not pick the row "actor".
        const QList<QListWidgetItem *> items = list->findItems(word, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << word.toStdString();
        // The row's rectangle is in viewport coordinates and the click goes to the native window,
        // so the point is mapped between them. This needs the suggestion box to lie inside the
        // test's window.
        const QPoint at = list->viewport()->mapTo(this->window.get(), list->visualItemRect(items.first()).center());
        QTest::mouseClick(this->window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        flush();
    }
    void pressEnter(ui::SeedPhraseInput *field)
    {
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        flush();
    }
    // Puts `text` on the clipboard and taps the shown tab's "Paste All".
    void paste(const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
        ASSERT_NE(importTab(), nullptr);
        this->click(importTab()->link());
    }
    QStringList fieldTexts() const
    {
        QStringList texts;
        for (ui::SeedPhraseInput *field : importTab() ? importTab()->fields() : QList<ui::SeedPhraseInput *>())
            texts << field->text();
        return texts;
    }

    // An empty text also means that no toast is up.
    QString toastText() const { return BrevaneToast::current() ? BrevaneToast::current()->message() : QString(); }
};

} // namespace app_test
