/*
 * Plays a user answering the PIN sheets that PasswordManager opens to check, choose or repeat a
 * PIN. Each call hands back a task while its sheet is open; the test then types or closes the
 * sheet and collects the answer with runTask. A check answers true or false, while choosing and
 * repeating answer the PIN or, if the sheet was closed, an empty text. For a check, the source of
 * the stored PIN has to be set on the shared PasswordManager first.
 */
#include <stdexcept>

#include "PinFixture.h"
#include "ui/widgets/Header.h"

namespace {
QCoro::Task<std::optional<QString>> storedPin()
{
    co_return QStringLiteral("123456");
}
QCoro::Task<std::optional<QString>> noPin()
{
    co_return std::nullopt;
}
// Holds a value, unlike noPin, but the value is an empty text; a check must treat both as having
// no PIN.
QCoro::Task<std::optional<QString>> emptyPin()
{
    co_return QString();
}
QCoro::Task<std::optional<QString>> brokenStore()
{
    // Leaves through the task and reaches checkPin when it awaits the source. The co_return below
    // only makes the function a coroutine.
    throw std::runtime_error("store unreadable");
    co_return std::nullopt;
}
} // namespace

class Pin : public PinUiTest
{
protected:
    // Empty when no toast is up, so a comparison fails cleanly where following the null pointer
    // would crash.
    QString toastText() const { return BrevaneToast::current() ? BrevaneToast::current()->message() : QString(); }
};

TEST_F(Pin, CheckWithoutAReadableStoredPinAnswersFalseWithoutASheet)
{
    const std::vector<std::pair<const char *, PasswordManager::StoredPinSource>> sources{
        {"no source", {}}, {"nothing stored", noPin}, {"empty text", emptyPin}, {"source fails", brokenStore}};
    for (const auto &[name, source] : sources) {
        PasswordManager::instance().setStoredPinSource(source);
        auto pending = PasswordManager::instance().checkPin(window.get());
        // Looked at before the task is run to its end, so a sheet that opened and closed again
        // would be noticed.
        EXPECT_EQ(host->depth(), 0) << name;
        EXPECT_FALSE(testing_support::runTask(std::move(pending))) << name;
    }
}

TEST_F(Pin, WrongPinShowsMismatchAndClearsThenRightPinAnswersTrue)
{
    PasswordManager::instance().setStoredPinSource(storedPin);
    auto pending = PasswordManager::instance().checkPin(window.get());
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->titleText(), QStringLiteral("Enter Your Pin"));
    EXPECT_EQ(sheet()->descriptionText(), QStringLiteral("Enter your PIN to continue"));

    type(QStringLiteral("12345"));
    EXPECT_EQ(sheet()->dots()->filled(), 5);
    // The sixth digit starts the comparison, with no button to confirm: "12345" and "7" make
    // "123457", which is not the stored PIN.
    type(QStringLiteral("7"));
    EXPECT_EQ(toastText(), QStringLiteral("PIN mismatch"));
    EXPECT_EQ(BrevaneToast::current()->color(), BrevaneToast::kErrorColor);
    ASSERT_EQ(host->depth(), 1) << "the sheet stays open";
    EXPECT_EQ(sheet()->enteredPin(), QString());
    EXPECT_EQ(sheet()->dots()->filled(), 0);

    // All six digits are needed again, because the mismatch cleared the entry.
    type(QStringLiteral("123456"));
    EXPECT_TRUE(testing_support::runTask(std::move(pending)));
    EXPECT_EQ(host->depth(), 0);
}

TEST_F(Pin, ClosingTheSheetAnswersFalseOrEmpty)
{
    PasswordManager::instance().setStoredPinSource(storedPin);
    enum class Way { BackArrow, EscKey };
    for (Way way : {Way::BackArrow, Way::EscKey}) {
        auto check = PasswordManager::instance().checkPin(window.get());
        ASSERT_NE(sheet(), nullptr);
        clickAt(QPoint(500, 5)); // outside the sheet: nothing happens
        ASSERT_EQ(host->depth(), 1);
        // A half-typed PIN must not change the answer when the sheet is closed.
        type(QStringLiteral("12"));
        if (way == Way::BackArrow)
            clickOn(sheet()->header()->backButton());
        else
            pressEsc();
        EXPECT_FALSE(testing_support::runTask(std::move(check)));
        EXPECT_EQ(host->depth(), 0);
    }

    auto create = PasswordManager::instance().createPin(window.get());
    // One digit short of six, so the sheet is still open and its back arrow can be used.
    type(QStringLiteral("12345"));
    clickOn(sheet()->header()->backButton());
    EXPECT_EQ(testing_support::runTask(std::move(create)), QString());

    auto confirm = PasswordManager::instance().confirmPin(QStringLiteral("123456"), window.get());
    pressEsc();
    EXPECT_EQ(testing_support::runTask(std::move(confirm)), QString());
}

TEST_F(Pin, ChooseClosesOnTheSixthDigitAndRepeatOnlyOnAMatch)
{
    auto create = PasswordManager::instance().createPin(window.get());
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->titleText(), QStringLiteral("Set PIN Code"));
    EXPECT_EQ(sheet()->descriptionText(), QStringLiteral("Let's secure your wallet with a PIN Code."));
    // The PIN is handled as text, so its leading zeros must come back unchanged.
    type(QStringLiteral("009900"));
    EXPECT_EQ(testing_support::runTask(std::move(create)), QStringLiteral("009900"));

    auto confirm = PasswordManager::instance().confirmPin(QStringLiteral("009900"), window.get());
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->titleText(), QStringLiteral("Repeat PIN"));
    EXPECT_EQ(sheet()->descriptionText(), QStringLiteral("Re-enter your PIN"));
    // Differs from the chosen PIN in the last digit only. The mismatch keeps the sheet open with
    // no dots filled, and the next six digits are compared afresh.
    type(QStringLiteral("009901"));
    EXPECT_EQ(toastText(), QStringLiteral("PIN mismatch"));
    ASSERT_EQ(host->depth(), 1);
    EXPECT_EQ(sheet()->dots()->filled(), 0);
    type(QStringLiteral("009900"));
    EXPECT_EQ(testing_support::runTask(std::move(confirm)), QStringLiteral("009900"));
}

TEST_F(Pin, BackspaceAndTheEmptyPlace)
{
    struct Case
    {
        const char *typed;
        const char *after;
    };
    // Backspace removes one digit from the end, "4567" to "456", and does nothing on an empty
    // entry.
    const Case cases[] = {{"", ""}, {"4", ""}, {"45", "4"}, {"4567", "456"}};
    for (const Case &c : cases) {
        ui::PinWidget pad(QString(), false, {});
        for (QChar ch : QString::fromLatin1(c.typed))
            QTest::mouseClick(pad.keyboard()->digitKey(ch.digitValue()), Qt::LeftButton);
        QTest::mouseClick(pad.keyboard()->backspaceKey(), Qt::LeftButton);
        EXPECT_EQ(pad.enteredPin(), QString::fromLatin1(c.after)) << c.typed;
        EXPECT_EQ(pad.dots()->filled(), int(qstrlen(c.after)));
    }

    QStringList done;
    ui::PinCheckWidget check(QStringLiteral("000000"), [&done](const QString &t) { done << t; });
    QTest::mouseClick(check.keyboard()->emptyPlace(), Qt::LeftButton);
    EXPECT_EQ(check.enteredPin(), QString());
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(check.keyboard()->digitKey(0), Qt::LeftButton);
    // Comparing the whole list also shows that the callback ran exactly once, and that the click
    // on the empty place added no digit.
    EXPECT_EQ(done, QStringList{QStringLiteral("000000")});
}
