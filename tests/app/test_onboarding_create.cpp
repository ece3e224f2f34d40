// Creating a wallet from the home screen through the real dialogs, on a store
// file: the new phrase shown and copied, checked word by word, the wallet
// named, the first wallet's PIN set twice; the home list then shows it.
#include <QDir>
#include <QSet>

#include "HomeFixture.h"
#include "OnboardingFixture.h"
#include "app/modules/home/HomeView.h"
#include "app/modules/home/WalletView.h"
#include "app/modules/home/onboarding/AddWalletDialog.h"
#include "core/crypto/Bip39.h"
#include "core/settings/AppPaths.h"
#include "core/storage/Storage.h"
#include "core/wallet/WalletUtil.h"
#include "store/wallet/WalletService.h"
#include "support/Files.h"
#include "support/LogCapture.h"

using app_test::flush;
using app_test::spinUntil;

namespace {

const QString kCreatePin = QStringLiteral("583920");

class CreateWalletTest : public app_test::WithOnboarding<app_test::HomeStoreTest>
{
protected:
    // The phrase a seeded source makes first.
    static QString phraseOfSeed(quint32 seed)
    {
        auto random = OnboardingRandom::seededForTests(seed);
        return Bip39::mnemonicFromEntropy(random.entropy(16));
    }

    // "/home" with the onboarding's chance drawn from `seed`.
    void openHomeSeeded(quint32 seed)
    {
        openHome();
        controller()->setOnboardingRandom(OnboardingRandom::seededForTests(seed));
    }

    // From "Add Account" to the name dialog; the phrase shown.
    QStringList createAndCheckPhrase()
    {
        startOnboarding(0);
        EXPECT_NE(waitForDialog<CreateWalletDialog>(), nullptr);
        const QStringList words = shownPhrase();
        tap(QStringLiteral("checkPhraseButton"));
        answerAllWords(words);
        return words;
    }

    QList<QStringList> walletRows()
    {
        return rows(QStringLiteral("SELECT walletName, walletAddress FROM wallet ORDER BY id"));
    }
    std::optional<QString> storedPin() { return run(PinStore::readPin()); }
};

} // namespace

TEST_F(CreateWalletTest, VerifiedPhraseNamedWithItsPinBecomesTheFirstWallet)
{
    testing_support::LogCapture log;
    openHomeSeeded(7);
    const QString phrase = phraseOfSeed(7);
    const QString address = WalletUtil::generatePrivateKey(phrase).address;

    startOnboarding(0);
    ASSERT_NE(waitForDialog<CreateWalletDialog>(), nullptr);
    const QStringList words = shownPhrase();
    ASSERT_EQ(words.join(QLatin1Char(' ')), phrase) << "the seeded source's phrase, in order";
    tap(QStringLiteral("checkPhraseButton"));

    // A wrong tile first: marked, then new tiles for the same word.
    ASSERT_NE(waitForDialog<VerifySeedDialog>(), nullptr);
    AskWordWidget *wrong = nullptr;
    for (AskWordWidget *tile : dialog<VerifySeedDialog>()->tiles())
        if (tile->isVisible() && tile->word() != words[0])
            wrong = tile;
    ASSERT_NE(wrong, nullptr);
    click(wrong);
    ASSERT_TRUE(spinUntil([&] {
        const auto &tiles = controller()->verifyTiles();
        return std::all_of(tiles.begin(), tiles.end(), [](const auto &t) { return t.status == 0; });
    }));
    EXPECT_EQ(controller()->verifyWordNumber(), 1);

    answerAllWords(words);
    nameWallet(QStringLiteral("Main"));
    typeOnSheet(QStringLiteral("Set PIN Code"), kCreatePin);
    typeOnSheet(QStringLiteral("Repeat PIN"), kCreatePin);

    ASSERT_TRUE(spinUntil([&] { return window->overlay()->top() == nullptr && home()->selectedWallet().has_value(); }));
    EXPECT_EQ(walletRows(), (QList<QStringList>{{QStringLiteral("Main"), address}}));
    EXPECT_EQ(storedPin(), kCreatePin);
    EXPECT_EQ(home()->selectedWallet()->walletAddress, address);
    ASSERT_TRUE(spinUntil([&] { return view->walletView()->cards().size() == 1; }));
    EXPECT_EQ(view->walletView()->cards().at(0)->wallet().walletName, QStringLiteral("Main"));

    // Neither the phrase nor the PIN is left anywhere in the clear.
    flush();
    const QByteArray database = testing_support::readFile(QDir(app_paths::dataFolder()).filePath(Database::fileName()));
    const QByteArray store = testing_support::readFile(storage().filePath());
    ASSERT_FALSE(database.isEmpty());
    ASSERT_FALSE(store.isEmpty());
    for (const QString &secret : {phrase, kCreatePin, WalletUtil::generatePrivateKey(phrase).privateKeyText.mid(2)}) {
        EXPECT_FALSE(log.contains(secret));
        EXPECT_FALSE(database.contains(secret.toUtf8()));
        EXPECT_FALSE(store.contains(secret.toUtf8()));
    }
}

TEST_F(CreateWalletTest, FurtherWalletAsksForNoPinAndKeepsTheStoredOne)
{
    const QString first = run(WalletService::createWallet(phraseOfSeed(1), QStringLiteral("First")));
    ASSERT_EQ(run(PinStore::storePin(kCreatePin)), QString());
    openHomeSeeded(2);
    ASSERT_TRUE(spinUntil([&] { return home()->selectedWallet().has_value(); }));

    createAndCheckPhrase();
    nameWallet(QString()); // no name: the default one
    ASSERT_TRUE(spinUntil([&] { return window->overlay()->top() == nullptr; }));
    EXPECT_EQ(pinSheet(), nullptr);

    const QString second = WalletUtil::generatePrivateKey(phraseOfSeed(2)).address;
    EXPECT_EQ(walletRows(), (QList<QStringList>{{QStringLiteral("First"), first}, {WalletService::kDefaultName, second}}));
    EXPECT_EQ(storedPin(), kCreatePin);
    ASSERT_TRUE(spinUntil([&] { return view->walletView()->cards().size() == 2; }));
    EXPECT_EQ(home()->selectedWallet()->walletAddress, first) << "the new wallet is listed, not selected";
}

TEST_F(CreateWalletTest, AddWalletChoiceLeadsOnAndIsForgottenWhenTheDialogCloses)
{
    openHome();
    // Without wallets the convert shortcut warns, and "Add Wallet" goes on.
    click(window->findChild<QWidget *>(QStringLiteral("convertShortcut")));
    ASSERT_EQ(topDialogTitle(), QStringLiteral("No Wallet Found"));
    tap(QStringLiteral("rightButton"));
    auto *add = dialog<AddWalletDialog>();
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->newWalletTile()->isSelected());

    // "Add Existing Account", then a tap outside: closed, and the choice with it.
    click(add->existingWalletTile());
    EXPECT_TRUE(add->existingWalletTile()->isSelected());
    EXPECT_FALSE(add->newWalletTile()->isSelected());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    flush();
    EXPECT_EQ(window->overlay()->top(), nullptr);
    EXPECT_EQ(home()->addWalletChoice(), 0);

    click(window->findChild<QWidget *>(QStringLiteral("addAccount")));
    ASSERT_NE(dialog<AddWalletDialog>(), nullptr);
    EXPECT_TRUE(dialog<AddWalletDialog>()->newWalletTile()->isSelected());
    tap(QStringLiteral("closeButton"));
    EXPECT_EQ(window->overlay()->top(), nullptr);

    startOnboarding(1);
    EXPECT_NE(dialog<ImportWalletDialog>(), nullptr);
    EXPECT_EQ(home()->addWalletChoice(), 0);
    EXPECT_EQ(window->overlay()->depth(), 1) << "one onboarding dialog at a time";

    // A dialog does not outlive the screen whose controller it works through.
    nav().clearAndPush(QStringLiteral("/home"));
    flush();
    EXPECT_EQ(window->overlay()->top(), nullptr);
}

TEST_F(CreateWalletTest, PhraseDialogShowsTheWordsInTwoColumnsCopiesThemAndComesBackTheSame)
{
    openHomeSeeded(3);
    startOnboarding(0);
    auto *shown = waitForDialog<CreateWalletDialog>();
    ASSERT_NE(shown, nullptr);
    const QStringList words = shownPhrase();
    ASSERT_EQ(words.size(), 12);
    EXPECT_EQ(topDialogTitle(), QStringLiteral("Your 12 Word Phrase"));

    // Odd positions on the left, even on the right, row by row, one width.
    const QList<ui::PhraseWordWidget *> &boxes = shown->wordBoxes();
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(boxes[i]->text(), QStringLiteral("%1. %2").arg(i + 1).arg(words[i]));
        EXPECT_EQ(boxes[i]->width(), qRound(shown->cellWidth()));
        const QPoint at = boxes[i]->mapTo(shown, QPoint(0, 0));
        const QPoint first = boxes[i % 2]->mapTo(shown, QPoint(0, 0));
        EXPECT_EQ(at.x(), first.x()) << i;
        if (i % 2 == 1)
            EXPECT_EQ(at.y(), boxes[i - 1]->mapTo(shown, QPoint(0, 0)).y()) << i;
    }
    EXPECT_LT(boxes[0]->mapTo(shown, QPoint(0, 0)).x(), boxes[1]->mapTo(shown, QPoint(0, 0)).x());

    tap(QStringLiteral("copyWords"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), words.join(QLatin1Char(' ')));
    EXPECT_EQ(toastText(), QStringLiteral("12 word phrase copied to clipboard"));

    // From the check, back arrow and "I forget my words" show the same phrase.
    const qreal width = shown->cellWidth();
    for (const QString &way : {QStringLiteral("back"), QStringLiteral("forgetWords")}) {
        SCOPED_TRACE(way.toStdString());
        tap(QStringLiteral("checkPhraseButton"));
        ASSERT_NE(waitForDialog<VerifySeedDialog>(), nullptr);
        if (way == QLatin1String("back"))
            back();
        else
            tap(way);
        ASSERT_NE(waitForDialog<CreateWalletDialog>(), nullptr);
        EXPECT_EQ(shownPhrase(), words);
        EXPECT_EQ(dialog<CreateWalletDialog>()->cellWidth(), width);
    }

    // The phrase dialog's own back arrow ends onboarding; a new one has a new phrase.
    back();
    EXPECT_EQ(window->overlay()->top(), nullptr);
    startOnboarding(0);
    ASSERT_NE(waitForDialog<CreateWalletDialog>(), nullptr);
    EXPECT_NE(shownPhrase(), words);
}

TEST_F(CreateWalletTest, CheckAsksEveryWordInOrderAmongTilesOfThePhraseAndIgnoresTapsDuringAPause)
{
    openHomeSeeded(4);
    startOnboarding(0);
    ASSERT_NE(waitForDialog<CreateWalletDialog>(), nullptr);
    const QStringList words = shownPhrase();
    tap(QStringLiteral("checkPhraseButton"));
    ASSERT_NE(waitForDialog<VerifySeedDialog>(), nullptr);

    auto tileWords = [this] {
        QStringList out;
        for (const auto &tile : home()->verifyTiles())
            out << tile.word;
        return out;
    };
    // Nine distinct words of the phrase, the asked one among them.
    QStringList shown = tileWords();
    EXPECT_EQ(shown.size(), 9);
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), 9);
    for (const QString &word : shown)
        EXPECT_TRUE(words.contains(word)) << word.toStdString();
    EXPECT_TRUE(shown.contains(words[0]));

    // While an answer shows, further taps change nothing.
    HomeController::setVerifyPauses({600000, 600000});
    click(tileOf(words[0]));
    const QList<HomeController::VerifyTile> answered = home()->verifyTiles();
    for (AskWordWidget *tile : dialog<VerifySeedDialog>()->tiles())
        click(tile);
    EXPECT_EQ(home()->verifyTiles(), answered);
    EXPECT_EQ(home()->verifyWordNumber(), 1);

    // Leaving the check during the pause drops what was to follow it.
    back();
    HomeController::setVerifyPauses({1, 1});
    ASSERT_NE(waitForDialog<CreateWalletDialog>(), nullptr);
    tap(QStringLiteral("checkPhraseButton"));
    EXPECT_EQ(home()->verifyWordNumber(), 1);
    answerAllWords(words);
    EXPECT_EQ(topDialogTitle(), QStringLiteral("Name this wallet"));

    // The name dialog's back arrow: the check again from word 1.
    back();
    ASSERT_NE(waitForDialog<VerifySeedDialog>(), nullptr);
    EXPECT_EQ(dialog<VerifySeedDialog>()->question(), QStringLiteral("What was Word 1?"));
}

TEST_F(CreateWalletTest, PhraseWithRepeatedWordsGetsATileForEachDistinctWord)
{
    const QStringList words = QStringLiteral("abandon abandon abandon abandon abandon abandon abandon abandon "
                                             "abandon abandon abandon about")
                                  .split(QLatin1Char(' '));
    openHome();
    home()->createWalletDialog(words.join(QLatin1Char(' ')));
    tap(QStringLiteral("checkPhraseButton"));
    auto *check = waitForDialog<VerifySeedDialog>();
    ASSERT_NE(check, nullptr);
    int visible = 0;
    for (AskWordWidget *tile : check->tiles())
        visible += tile->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 2);
    // The one "abandon" tile answers every one of its positions.
    answerAllWords(words);
}

TEST_F(CreateWalletTest, StepAfterAnAnswerEndsWithItsDialog)
{
    // Each way out during a pause, after a right, a wrong and the last answer.
    struct Case
    {
        const char *name;
        bool right;
        bool lastWord;
        QString way;
    };
    const QList<Case> cases{
        {"right answer, back arrow", true, false, QStringLiteral("back")},
        {"wrong answer, forgotten words", false, false, QStringLiteral("forgetWords")},
        {"last word, back arrow", true, true, QStringLiteral("back")},
    };
    // The real pause: long enough that the way out lands within it even when
    // a loaded machine takes long over the clicks' frames.
    constexpr int kPauseMs = 1000;
    openHomeSeeded(5);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startOnboarding(0);
        ASSERT_NE(waitForDialog<CreateWalletDialog>(), nullptr);
        const QStringList words = shownPhrase();
        tap(QStringLiteral("checkPhraseButton"));
        if (c.lastWord)
            for (int n = 1; n < 12; ++n) {
                click(tileOf(words[n - 1]));
                ASSERT_TRUE(spinUntil([&] { return home()->verifyWordNumber() == n + 1; }));
            }
        const int asked = home()->verifyWordNumber();
        HomeController::setVerifyPauses({kPauseMs, kPauseMs});
        AskWordWidget *tile = tileOf(words[asked - 1]);
        for (AskWordWidget *other : dialog<VerifySeedDialog>()->tiles())
            if (!c.right && other->isVisible() && other != tile)
                tile = other;
        click(tile);
        if (c.way == QLatin1String("back"))
            back();
        else
            tap(c.way);
        ASSERT_NE(dialog<CreateWalletDialog>(), nullptr);
        const QList<HomeController::VerifyTile> tiles = home()->verifyTiles();
        testing_support::spinFor(kPauseMs + 250); // the pause would have ended
        EXPECT_NE(dialog<CreateWalletDialog>(), nullptr) << "no name dialog, no check";
        EXPECT_EQ(window->overlay()->depth(), 1);
        EXPECT_EQ(home()->verifyWordNumber(), asked);
        EXPECT_EQ(home()->verifyTiles(), tiles);
        HomeController::setVerifyPauses({1, 1});
        back();
    }
}

TEST_F(CreateWalletTest, Renders)
{
    openHomeSeeded(11);
    click(window->findChild<QWidget *>(QStringLiteral("addAccount")));
    ASSERT_NE(dialog<AddWalletDialog>(), nullptr);
    app_test::saveRender(*window, QStringLiteral("onboarding_add_wallet"));
    tap(QStringLiteral("nextButton"));
    ASSERT_NE(waitForDialog<CreateWalletDialog>(), nullptr);
    app_test::saveRender(*window, QStringLiteral("onboarding_phrase"));

    const QStringList words = shownPhrase();
    tap(QStringLiteral("checkPhraseButton"));
    ASSERT_NE(waitForDialog<VerifySeedDialog>(), nullptr);
    HomeController::setVerifyPauses({600000, 600000}); // the answer stays on show
    click(tileOf(words[0]));
    app_test::saveRender(*window, QStringLiteral("onboarding_check"));
    HomeController::setVerifyPauses({1, 1});
    back();
    tap(QStringLiteral("checkPhraseButton"));
    answerAllWords(words);
    app_test::saveRender(*window, QStringLiteral("onboarding_name"));
}
