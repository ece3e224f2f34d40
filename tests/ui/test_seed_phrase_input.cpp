// The seed-word field's rules as tables (typing filters, validity,
// suggestions for a text and cursor), and the type-ahead field's box: where
// it opens, and what a pick and the Enter key run.
#include <QLineEdit>
#include <QListWidget>

#include "UiFixture.h"
#include "ui/widgets/SeedPhraseInput.h"

using ui::SeedPhraseInput;

namespace {

// Case survives the filter: "Zoo!" becomes "Zoo", which the validity table below would refuse as
// it refuses "Abandon". Accented letters are dropped whole, not reduced to their base letter.
TEST(SeedPhraseRules, TypingKeepsOnlyAsciiLettersInTheirOrder)
{
    const QList<QPair<QString, QString>> cases{
        {QStringLiteral("abandon"), QStringLiteral("abandon")}, {QStringLiteral("a1b2c3"), QStringLiteral("abc")},
        {QStringLiteral(" ab\tc\nd "), QStringLiteral("abcd")}, {QStringLiteral("Zoo!"), QStringLiteral("Zoo")},
        {QStringLiteral("é-à_ü.x"), QStringLiteral("x")},       {QStringLiteral("12 ;,:"), QString()},
    };
    for (const auto &[typed, kept] : cases)
        EXPECT_EQ(SeedPhraseInput::filterTyped(typed), kept) << typed.toStdString();
}

TEST(SeedPhraseRules, OnlyAWholeListWordIsValidAndAnInvalidFieldHasAnEmptyError)
{
    const QList<QPair<QString, bool>> cases{
        {QStringLiteral("abandon"), true},
        {QStringLiteral("zoo"), true},
        {QStringLiteral("Abandon"), false},
        {QStringLiteral("aband"), false},
        {QString(), false},
        {QStringLiteral("abandons"), false},
        {QStringLiteral(" zoo"), false},
    };
    for (const auto &[text, valid] : cases) {
        EXPECT_EQ(SeedPhraseInput::isListWord(text), valid) << text.toStdString();
        // An empty optional means valid, while one holding an empty string means invalid with no
        // message. Callers must therefore test has_value(), since the text is empty in the invalid
        // case too.
        const std::optional<QString> error = SeedPhraseInput::validator(text);
        EXPECT_EQ(error.has_value(), !valid) << text.toStdString();
        if (error)
            EXPECT_TRUE(error->isEmpty()) << "marked without a message";
    }
}

TEST(SeedPhraseRules, SuggestionsAreTheListWordsBeginningWithTheTextBeforeTheCursor)
{
    struct Case
    {
        const char *text;
        int cursor;
        QStringList words;
    };
    // Matching is case-sensitive, so "Ab" finds nothing. The typed word itself is listed only when
    // it also begins another word: "act" appears beside "action", but "zoo" alone gives an empty
    // list.
    const QList<Case> cases{
        {"", 0, {}},
        {"act", 3, {"act", "action", "actor", "actress", "actual"}}, // a word and the start of others
        {"zoo", 3, {}},                                              // complete, begins no other
        {"zo", 2, {"zone", "zoo"}},
        {"zoq", 2, {"zone", "zoo"}}, // what follows the cursor does not count
        {"abx", 3, {}},
        {"Ab", 2, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SeedPhraseInput::suggestionsFor(QString::fromLatin1(c.text), c.cursor), c.words) << c.text;
    // Zero characters before the cursor form an empty prefix, which every list word begins with,
    // so all 2048 come back. The first row above differs because there the text itself is empty.
    EXPECT_EQ(SeedPhraseInput::suggestionsFor(QStringLiteral("zoo"), 0).size(), 2048) << "cursor at the start";
}

class TypeAheadTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The delay is static and so shared by all fields. Zero lets the tests look for the box
        // right after typing, and TearDown must put 300 back or later tests would inherit the
        // zero.
        ui::BrevaneTypeAheadField::setSuggestionDelay(0);
    }
    void TearDown() override
    {
        ui::BrevaneTypeAheadField::setSuggestionDelay(300);
        UiTest::TearDown();
    }

    SeedPhraseInput *field(ui::TextInputAction action, QPoint at)
    {
        // The two callbacks count separately, so a test can tell which one the field's action ran:
        // `next` raises nexts, `done` raises confirms.
        SeedPhraseInput::Config config{QStringLiteral("1."), action, [this] { ++nexts; }, [this] { ++confirms; }};
        auto *f = new SeedPhraseInput(config, window.get());
        f->setGeometry(QRect(at, QSize(200, 30)));
        f->show();
        return f;
    }
    void type(SeedPhraseInput *f, const QString &keys)
    {
        clickOn(f->lineEdit());
        QTest::keyClicks(f->lineEdit(), keys);
        flush();
    }

    int nexts = 0;
    int confirms = 0;
};

} // namespace

TEST_F(TypeAheadTest, BoxOpensBelowWithRoomElseAboveAndAPickOrEnterRunsTheFieldsAction)
{
    SeedPhraseInput *top = field(ui::TextInputAction::next, {100, 100});
    type(top, QStringLiteral("zo"));
    ui::SuggestionBox *box = top->visibleSuggestions();
    ASSERT_NE(box, nullptr);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the gap of 5. The
    // field covers y 100 to 129, so the box starts at 135.
    EXPECT_EQ(box->geometry().top(), top->geometry().bottom() + 1 + 5);
    EXPECT_EQ(box->width(), top->width());
    EXPECT_EQ(box->height(), box->contentHeight());

    // A click on a row: the word, the next action, the box closed.
    QListWidget *list = box->list();
    // visualItemRect() is in viewport coordinates, so the mapping starts from the viewport and not
    // from the list. Row 1 is "zoo", since "zo" suggests "zone" and then "zoo".
    clickAt(list->viewport()->mapTo(window.get(), list->visualItemRect(list->item(1)).center()));
    EXPECT_EQ(top->text(), QStringLiteral("zoo"));
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(confirms, 0);
    EXPECT_EQ(top->visibleSuggestions(), nullptr);
    EXPECT_FALSE(top->lineEdit()->hasFocus()) << "a pick takes the focus from the field";

    // Near the foot of the window: above the field, at most the room there.
    SeedPhraseInput *bottom = field(ui::TextInputAction::done, {100, 540});
    type(bottom, QStringLiteral("a"));
    box = bottom->visibleSuggestions();
    ASSERT_NE(box, nullptr);
    // The field's top is 540, so the box ends at 535 after the gap of 5. Starting at 0, it is 535
    // high, which is all the room above.
    EXPECT_EQ(box->geometry().bottom() + 1, bottom->geometry().top() - 5);
    EXPECT_EQ(box->geometry().top(), 0) << "as high as the room above";

    QTest::keyClick(bottom->lineEdit(), Qt::Key_Return);
    flush();
    EXPECT_EQ(confirms, 1);
    // Still 1 from the earlier pick: Enter in a `done` field must not run the next action as well.
    EXPECT_EQ(nexts, 1);

    // Focus elsewhere closes the box; validation marks only when asked.
    clickOn(button);
    EXPECT_EQ(bottom->visibleSuggestions(), nullptr);
    // "a" is no list word, yet neither Enter nor the lost focus has marked it; validate() is what
    // sets the mark.
    EXPECT_FALSE(bottom->hasError());
    EXPECT_FALSE(bottom->validate());
    EXPECT_TRUE(bottom->hasError());
    // reset() takes away the mark only and leaves the typed text in place.
    bottom->reset();
    EXPECT_FALSE(bottom->hasError());
    EXPECT_EQ(bottom->text(), QStringLiteral("a"));
}
