// The splash screen's decisions on a real database file and store file,
// driven through the real dialogs and PIN sheets.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

#include "AppFixture.h"
#include "app/modules/splash/SplashController.h"
#include "app/shell/AppExit.h"
#include "core/storage/PinStore.h"
#include "core/storage/Storage.h"
#include "support/LogCapture.h"
#include "ui/pin/PasswordManager.h"
#include "ui/pin/PinKeyboard.h"
#include "ui/pin/PinSheets.h"
#include "ui/widgets/Header.h"

using app_test::flush;
using app_test::spinUntil;

namespace {

// Kept as text, so the leading zero survives. storePin writes it and RightPinGoesHome types it, so
// both sides always use the same digits.
const QString kSplashPin = QStringLiteral("042917");

// Builds one entry of the old "wallet_list" array. The two secrets are derived from the name, so a
// test can see that each database row received the values of its own record and not a neighbour's.
QJsonObject legacyRecord(const QString &name, const QString &address)
{
    return {{"walletName", name},
            {"address", address},
            {"mnemonic", "enc-mnemonic-" + name},
            {"public_key", "xpub"},
            {"private_key", "enc-key-" + name},
            {"value", "0"},
            {"wallet_type", "normal"},
            {"isDataFetched", false}};
}

// Each test first puts the database and the store file into a starting state and only then calls
// openSplash, because the splash decides from what it finds when its route is pushed. Wallets in
// the database, a legacy list and a stored PIN are the inputs that are varied.
class SplashTest : public app_test::StoreAppTest
{
protected:
    SplashTest()
    {
        SplashController::setDelay(std::chrono::milliseconds(0));
        // The PIN sheet has to check against what storePin wrote, so the password manager reads
        // its stored PIN through PinStore.
        PasswordManager::instance().setStoredPinSource(&PinStore::readPin);
        // Stands in for ending the process: the test runs on and can look at the code. The file is
        // read inside the handler, so fileAtExit holds what was on disk at that moment and not
        // what a later write added.
        setExitHandler([this](int code) {
            exitCodes << code;
            QFile file(storage().filePath());
            file.open(QIODevice::ReadOnly);
            fileAtExit = QJsonDocument::fromJson(file.readAll()).object();
        });
    }
    // The handler captures this, so it must be taken out before the fixture is gone.
    ~SplashTest() override { setExitHandler({}); }

    // Opens the splash and waits until it has decided.
    void openSplash()
    {
        openWindow();
        nav().push(QStringLiteral("/splash"));
        // There are two ways to have decided: the route has left /splash, or a dialog or PIN sheet
        // lies on the overlay while the route stays. Waiting for the route alone would hang in
        // every test that expects a question.
        spinUntil([this] { return nav().currentRoute() != QStringLiteral("/splash") || window->overlay()->top(); });
        flush();
    }
    void addWallet(const QString &address)
    {
        run(db->addNewWallet(QStringLiteral("Main"), address, QStringLiteral("m"), QStringLiteral("k"),
                             QStringLiteral("p")));
    }
    // The ASSERT returns from this helper only; the calling test still goes on after a failure.
    void storePin() { ASSERT_EQ(run(PinStore::storePin(kSplashPin)), QString()); }

    // Fits only where closing the sheet leads to a titled dialog, since that is what the wait
    // looks for.
    void closePinSheet()
    {
        ASSERT_NE(pinSheet(), nullptr);
        click(pinSheet()->header()->backButton());
        spinUntil([this] { return !topDialogTitle().isEmpty(); });
    }

    // A list and not a single number, so that comparing it with {0} also shows that exit was asked
    // for once.
    QList<int> exitCodes;
    QJsonObject fileAtExit;
};

} // namespace

TEST_F(SplashTest, FirstStartGoesHomeWithoutAsking)
{
    openSplash();
    // The stack holds /home alone: the splash was replaced, so going back cannot return to it.
    EXPECT_EQ(nav().routeStack(), QStringList{QStringLiteral("/home")});
    EXPECT_EQ(window->overlay()->top(), nullptr);
    EXPECT_FALSE(storage().contains(QStringLiteral("wallet_list")));
}

TEST_F(SplashTest, LegacyWalletsMoveIntoTheDatabaseLowerCased)
{
    // Mixed-case addresses go in, so 0xAbCdEf...01 must come out as 0xabcdef...01, while the
    // secrets keep their capitals, as in enc-key-One.
    storage().write(QStringLiteral("wallet_list"),
                    QJsonArray{legacyRecord("One", "0xAbCdEf0000000000000000000000000000000001"),
                               legacyRecord("Two", "0xFFEE000000000000000000000000000000000002")});
    openSplash();
    EXPECT_EQ(
        rows(QStringLiteral("SELECT walletName, walletAddress, walletMnemonic, walletPrivateKey FROM wallet ORDER BY id")),
        (QList<QStringList>{{"One", "0xabcdef0000000000000000000000000000000001", "enc-mnemonic-One", "enc-key-One"},
                            {"Two", "0xffee000000000000000000000000000000000002", "enc-mnemonic-Two", "enc-key-Two"}}));
    // The key stays with an empty array; it is not removed.
    EXPECT_EQ(storage().read(QStringLiteral("wallet_list")), QJsonValue(QJsonArray()));
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/home"));
}

TEST_F(SplashTest, FailedMigrationKeepsTheListAndOffersRetry)
{
    const QJsonArray legacy{legacyRecord("One", "0x01"), legacyRecord("Bad", "0x02")};
    storage().write(QStringLiteral("wallet_list"), legacy);
    // The trigger refuses only the second record, so "One" has already been inserted when the
    // failure comes. The count of 0 below therefore shows a rollback and not merely an early stop.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON wallet WHEN NEW.walletName = 'Bad' "
                        "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
    testing_support::LogCapture log;
    openSplash();
    EXPECT_EQ(topDialogTitle(), QStringLiteral("Something Went Wrong"));
    auto *message = inTopLayer<QLabel>(QStringLiteral("message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Your wallets could not be read. Please try again."))
        << "a sentence for the user; the database's own text goes to the log";
    EXPECT_TRUE(log.contains(QStringLiteral("disk says no")));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM wallet")), QList<QStringList>{{"0"}}) << "all records or none";
    EXPECT_EQ(storage().read(QStringLiteral("wallet_list")), QJsonValue(legacy));
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/splash"));

    // The cause has to go before the retry is pressed, or the same failure would come back.
    // Afterwards "One" appears once, so the first attempt left nothing behind to be doubled.
    exec(QStringLiteral("DROP TRIGGER refuse"));
    clickInTopLayer(QStringLiteral("rightButton"));
    spinUntil([this] { return nav().currentRoute() == QStringLiteral("/home"); });
    EXPECT_EQ(rows(QStringLiteral("SELECT walletName FROM wallet ORDER BY id")), (QList<QStringList>{{"One"}, {"Bad"}}));
    EXPECT_EQ(storage().read(QStringLiteral("wallet_list")), QJsonValue(QJsonArray()));
}

// An older version's list with records that cannot be read: the readable
// ones move, the others stay in the list as stored, and the user goes on.
TEST_F(SplashTest, UnreadableLegacyRecordsStayBehindAndTheRestMove)
{
    QJsonObject noKey = legacyRecord("NoKey", "0x05");
    noKey.remove(QStringLiteral("private_key"));
    // The unreadable entries sit between the readable ones, so "Two" moves only if the loop
    // carries on past them. Of the four, "One" and "Two" become rows, and noKey and 42 remain in
    // the list in their order.
    const QJsonArray legacy{legacyRecord("One", "0x01"), noKey, QJsonValue(42), legacyRecord("Two", "0x02")};
    const struct
    {
        QJsonValue stored;
        QList<QStringList> walletsAfter;
        QJsonValue listAfter;
    } cases[] = {
        {legacy, {{"One"}, {"Two"}}, QJsonArray{noKey, QJsonValue(42)}},
        {QJsonValue(QStringLiteral("not a list")), {}, QJsonValue(QStringLiteral("not a list"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.isArray() ? "a list" : "not a list");
        // Rows left by the previous case would count as stored wallets, and the splash then leaves
        // the legacy list alone.
        exec(QStringLiteral("DELETE FROM wallet"));
        storage().write(QStringLiteral("wallet_list"), c.stored);
        testing_support::LogCapture log;
        openSplash();
        EXPECT_EQ(nav().routeStack(), QStringList{QStringLiteral("/home")});
        EXPECT_EQ(window->overlay()->top(), nullptr);
        EXPECT_EQ(rows(QStringLiteral("SELECT walletName FROM wallet ORDER BY id")), c.walletsAfter);
        EXPECT_EQ(storage().read(QStringLiteral("wallet_list")), c.listAfter) << "never lost";
        EXPECT_TRUE(log.contains(QStringLiteral("Splash :: legacy wallet list: kept as stored")));
        // The next case opens the splash again and needs a window without this one's routes.
        window.reset();
    }
}

// A wallet in the database with no PIN stored is what brings up this dialog. Balance, transaction
// and store key are filled first, so that each has something to lose.
TEST_F(SplashTest, MissingFilesErasesAllButChainsAndTokens)
{
    addWallet(QStringLiteral("0x00000000000000000000000000000000000000e1"));
    run(db->addToken(QStringLiteral("Tether"), QStringLiteral("USDT"), std::nullopt, 6,
                     QStringLiteral("0x00000000000000000000000000000000000000c1"), QStringLiteral("9898")));
    run(db->updateBalance(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("9898"), false));
    run(db->addTransaction(QStringLiteral("1"), false, QStringLiteral("0x") + QString(64, QLatin1Char('b')),
                           QStringLiteral("0xa"), QStringLiteral("0xb"), QStringLiteral("1"), QStringLiteral("0"),
                           QStringLiteral("0"), Status::Confirm, true, QStringLiteral("1")));
    storage().write(QStringLiteral("SELECTED_CHAIN_ID"), 137);
    // A legacy list beside stored wallets is neither read nor emptied.
    storage().write(QStringLiteral("wallet_list"), QJsonArray{legacyRecord("Old", "0x03")});

    openSplash();
    EXPECT_EQ(topDialogTitle(), QStringLiteral("Missing Files"));
    // There is no second button, so erasing is the only way on.
    EXPECT_EQ(inTopLayer<QPushButton>(QStringLiteral("leftButton")), nullptr);
    EXPECT_EQ(storage().read(QStringLiteral("wallet_list")).toArray().size(), 1);
    pressEsc();
    EXPECT_EQ(topDialogTitle(), QStringLiteral("Missing Files")) << "the back key does not close it";

    clickInTopLayer(QStringLiteral("rightButton"));
    spinUntil([this] { return nav().currentRoute() == QStringLiteral("/home"); });
    EXPECT_EQ(nav().routeStack(), QStringList{QStringLiteral("/home")});
    EXPECT_TRUE(storage().keys().isEmpty());
    // The keys above come from the running store; reading the file separately shows that the
    // erasure also reached the disk.
    QFile file(storage().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object(), QJsonObject());
    for (const char *table : {"wallet", "balance", "coinTrx"})
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ") + table), QList<QStringList>{{"0"}}) << table;
    // The test adds no chain itself, so these three were there from the start and must outlive the
    // erasure, as must the token added above.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM chain")), QList<QStringList>{{"3"}});
    EXPECT_EQ(rows(QStringLiteral("SELECT tokenTicker FROM token")), QList<QStringList>{{"USDT"}});
}

TEST_F(SplashTest, PinClosedThenNoThenExit)
{
    addWallet(QStringLiteral("0x00000000000000000000000000000000000000e1"));
    storePin();
    openSplash();
    ASSERT_NE(pinSheet(), nullptr);
    EXPECT_EQ(pinSheet()->titleText(), QStringLiteral("Enter Your Pin"));

    closePinSheet();
    EXPECT_EQ(topDialogTitle(), QStringLiteral("Are You Sure?"));
    clickInTopLayer(QStringLiteral("leftButton")); // "No"
    // The dialog closes before the new sheet is up, so the sheet has to be waited for.
    spinUntil([this] { return pinSheet() != nullptr; });
    ASSERT_NE(pinSheet(), nullptr) << "No asks for the PIN again";

    closePinSheet();
    EXPECT_EQ(topDialogTitle(), QStringLiteral("Are You Sure?"));
    // A change made as "Exit" is pressed is on disk when the run ends.
    auto *exit = inTopLayer<QPushButton>(QStringLiteral("rightButton"));
    ASSERT_NE(exit, nullptr);
    // Qt emits pressed before clicked within one click, so this write lands just ahead of the
    // button's click action, leaving no time for a delayed save.
    QObject::connect(exit, &QPushButton::pressed, [] { storage().write(QStringLiteral("SELECTED_CHAIN_ID"), 137); });
    click(exit);
    spinUntil([this] { return !exitCodes.isEmpty(); });
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_EQ(fileAtExit.value(QStringLiteral("SELECTED_CHAIN_ID")), QJsonValue(137));
    // The handler only records the code, so the splash is still in front.
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/splash"));
}

TEST_F(SplashTest, RightPinGoesHome)
{
    addWallet(QStringLiteral("0x00000000000000000000000000000000000000e1"));
    storePin();
    openSplash();
    typePin(kSplashPin);
    spinUntil([this] { return nav().currentRoute() == QStringLiteral("/home"); });
    EXPECT_EQ(nav().routeStack(), QStringList{QStringLiteral("/home")});
    EXPECT_EQ(window->overlay()->top(), nullptr);
}
