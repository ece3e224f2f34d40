// The two-step stepper: moves through its controller only past a valid page,
// the step bar's colours after each move, and its layout numbers.
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "UiFixture.h"
#include "ui/stepper/StepIcons.h"
#include "ui/stepper/StepperA.h"
#include "ui/stepper/StepperBar.h"
#include "ui/stepper/StepperForm.h"
#include "ui/stepper/StepperLayout.h"
#include "ui/stepper/StepperNotifier.h"
#include "ui/stepper/StepperPageArea.h"

namespace {

// A page with one required field that counts its saves.
struct Page
{
    // Declared first because members are initialised in this order and the edit and label take the
    // widget as parent. The struct never deletes the widget, so destroying a Page leaves it to its
    // owner.
    QWidget *widget = new QWidget();
    QLineEdit *edit = new QLineEdit(widget);
    QLabel *message = new QLabel(widget);
    int saves = 0;

    explicit Page(const QString &name)
    {
        auto *layout = new QVBoxLayout(widget);
        layout->addWidget(edit);
        layout->addWidget(message);
        message->hide();
        edit->setObjectName(name);
        // In this validator an empty string means valid. It reads the edit through the captured
        // Page, so the Page must outlive any validation of its field.
        auto *field = new ui::FormField(
            edit, [this] { return edit->text().isEmpty() ? QStringLiteral("Enter an amount") : QString(); }, message);
        field->setOnSaved([this] { ++saves; });
    }
};

// Colours that tell the three step states apart.
const QColor kActive = QColor(0xFF, 0x74, 0x25);
const QColor kComplete = QColor(0x0E, 0xCB, 0x81);
const QColor kInactive = QColor(0x88, 0x87, 0x87);

ui::StepperAOptions twoSteps()
{
    ui::StepperAOptions options;
    // The order is active, complete, inactive, and the bar states expected below depend on it.
    options.step = {kActive, kComplete, kInactive};
    // One entry per page: make() passes two pages, and a differing count makes the stepper throw.
    options.customSteps = {{ui::step_icons::roundedSend(), QStringLiteral("Send")},
                           {ui::step_icons::roundedKey(), QStringLiteral("Buy")}};
    return options;
}

// Fixture that builds steppers over fresh pages and drives them through a controller. The timings
// are static, so they are zeroed before each test, letting results be read straight after a move,
// and set back to the defaults afterwards.
class Stepper : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ui::StepperA::setTimings({0, 0, 0, 0});
    }
    void TearDown() override
    {
        ui::StepperA::setTimings({});
        UiTest::TearDown();
    }

    // A shown stepper over two fresh pages.
    std::unique_ptr<ui::StepperA> make()
    {
        // Each call replaces the Pages of the call before. A test that keeps two steppers must
        // first take out any Page whose field will still be validated.
        send = std::make_unique<Page>(QStringLiteral("sendAmount"));
        buy = std::make_unique<Page>(QStringLiteral("buyAmount"));
        auto stepper = std::make_unique<ui::StepperA>(QList<QWidget *>{send->widget, buy->widget}, twoSteps());
        stepper->resize(600, 400);
        stepper->show();
        return stepper;
    }

    // What `next` reports, or nullopt when it does not call back.
    static std::optional<int> next(const ui::StepperAController &controller = {})
    {
        std::optional<int> reported;
        // The callback writes to a local, so it has to run before next() returns. The optional
        // keeps "never called" apart from -1, which is a real report.
        controller.next([&reported](int step) { reported = step; });
        return reported;
    }

    // The defaulted comparison covers all four lists, so one EXPECT_EQ checks the whole bar,
    // including how many boxes, lines and titles it has.
    struct BarState
    {
        QList<QColor> boxes;
        QList<QColor> lines;
        QList<QColor> titleColors;
        QList<int> titleSizes;
        bool operator==(const BarState &) const = default;
    };
    // Reads the colours and font sizes from the live widgets and not from the options, so a bar
    // that was not refreshed after a move shows up.
    static BarState bar(const ui::StepperA &stepper)
    {
        BarState s;
        for (const ui::StepBox *box : stepper.stepBar()->boxes())
            s.boxes << box->color();
        for (const ui::StepperLine *line : stepper.stepBar()->lines())
            s.lines << line->color();
        for (const QLabel *title : stepper.stepBar()->titles()) {
            s.titleColors << title->palette().color(QPalette::WindowText);
            s.titleSizes << title->font().pixelSize();
        }
        return s;
    }

    std::unique_ptr<Page> send;
    std::unique_ptr<Page> buy;
};

} // namespace

TEST_F(Stepper, NextMovesOnlyPastAValidPageAndReportsTheIndexBefore)
{
    auto stepper = make();
    ui::StepperNotifier *n = stepper->notifier();
    EXPECT_EQ(bar(*stepper), (BarState{{kActive, kInactive}, {kInactive}, {kActive, kInactive}, {14, 12}}));

    // An empty first page: refused, its field says why, nothing moves.
    EXPECT_EQ(next(), -1);
    EXPECT_EQ(send->saves, 1) << "the form is saved before it is checked";
    // isVisibleTo() asks whether the label would show if its page did, so the answer does not
    // depend on the page being on screen.
    EXPECT_TRUE(send->message->isVisibleTo(send->widget));
    EXPECT_EQ(send->message->text(), QStringLiteral("Enter an amount"));
    EXPECT_EQ(n->currentIndex(), 0);
    EXPECT_FALSE(n->lastMoveValid());
    EXPECT_EQ(stepper->pageArea()->page(), 0);
    EXPECT_EQ(stepper->stepBar()->boxes()[0]->taskType(), ui::TaskType::pending)
        << "after a refused move the outline shows whole";
    EXPECT_EQ(bar(*stepper), (BarState{{kActive, kInactive}, {kInactive}, {kActive, kInactive}, {14, 12}}));

    // A valid first page: on to "Buy".
    send->edit->setText(QStringLiteral("250"));
    EXPECT_EQ(next(), 0);
    EXPECT_FALSE(send->message->isVisibleTo(send->widget));
    EXPECT_EQ(n->currentIndex(), 1);
    EXPECT_EQ(n->direction(), ui::AnimationDirection::clockwise);
    EXPECT_EQ(stepper->pageArea()->page(), 1);
    EXPECT_TRUE(buy->widget->isVisible());
    EXPECT_FALSE(send->widget->isVisible()) << "a page out of view leaves the focus chain";
    EXPECT_EQ(stepper->stepBar()->boxes()[1]->taskType(), ui::TaskType::inProgress);
    // The connector has the colour of the step it leads to, so it is active now and complete only
    // once "Buy" is. A completed step's title falls back to the inactive colour and 12 pixels;
    // only its box stays green.
    EXPECT_EQ(bar(*stepper), (BarState{{kComplete, kActive}, {kActive}, {kInactive, kActive}, {12, 14}}));

    // The last page must validate too; past it both steps are complete and
    // the pages stay on "Buy".
    EXPECT_EQ(next(), 0);
    EXPECT_EQ(n->currentIndex(), 1);
    buy->edit->setText(QStringLiteral("1"));
    EXPECT_EQ(next(), 1);
    // The index runs from 0 to the number of steps, and 2 here means that all are done. No page
    // belongs to that value, so the page area stays at 1.
    EXPECT_EQ(n->currentIndex(), 2);
    EXPECT_EQ(stepper->pageArea()->page(), 1);
    EXPECT_EQ(bar(*stepper), (BarState{{kComplete, kComplete}, {kComplete}, {kInactive, kInactive}, {12, 12}}));

    // The spy is attached after the last move, so it counts only what the next call emits. The
    // "Buy" page is still valid, so it is the end of the range that stops the move, not
    // validation.
    QSignalSpy changes(n, &ui::StepperNotifier::changed);
    EXPECT_EQ(next(), 1);
    EXPECT_EQ(changes.count(), 0) << "a further next changes nothing";

    // Going back needs no valid page.
    buy->edit->clear();
    // Setting the index directly skips validation and may jump several steps, here from 2 to 0.
    // The cleared field would have made next() refuse.
    n->setCurrentIndex(0);
    EXPECT_EQ(n->currentIndex(), 0);
    EXPECT_EQ(n->direction(), ui::AnimationDirection::anticlockwise);
    EXPECT_EQ(stepper->pageArea()->page(), 0);
}

TEST_F(Stepper, AnyControllerMovesTheLastRegisteredLiveStepperOnly)
{
    EXPECT_EQ(next(), std::nullopt) << "no live stepper: nothing happens";

    auto first = make();
    // make() is about to overwrite `send`, but the first stepper's field still calls into this
    // Page when it validates. Releasing it keeps it alive until the delete at the end of the test.
    Page *firstSend = send.release();
    buy.reset();
    auto second = make();
    send->edit->setText(QStringLiteral("5"));
    firstSend->edit->setText(QStringLiteral("5"));

    // The controller is given no stepper; it finds the registered one when next() is called.
    // `second` was built last, so it moves although `first` is alive and its page is valid too.
    const ui::StepperAController buyDialogs;
    EXPECT_EQ(next(buyDialogs), 0);
    EXPECT_EQ(second->notifier()->currentIndex(), 1);
    EXPECT_EQ(first->notifier()->currentIndex(), 0);

    second.reset();
    EXPECT_EQ(ui::StepperModel::current(), nullptr) << "a closed stepper leaves nothing registered";
    EXPECT_EQ(next(), std::nullopt);
    // Closing `second` does not hand the registration back to `first`, which stays still until it
    // is rebuilt.
    EXPECT_EQ(first->notifier()->currentIndex(), 0);

    // Built again by its parent, the first registers anew; its current
    // outline shows whole until the next valid move.
    first->rebuild(twoSteps());
    EXPECT_FALSE(first->notifier()->lastMoveValid());
    EXPECT_EQ(first->stepBar()->boxes()[0]->taskType(), ui::TaskType::pending);
    EXPECT_EQ(next(), 0);
    EXPECT_EQ(first->notifier()->currentIndex(), 1);
    // Only after the last next(), since that call validates the first page through this object.
    delete firstSend;
}

TEST_F(Stepper, PagesMustMatchSteps)
{
    QWidget page;
    try {
        ui::StepperA stepper({&page}, twoSteps());
        FAIL() << "built with one page for two steps";
    } catch (const std::invalid_argument &e) {
        // The text is compared exactly, so the message in the stepper and this string must change
        // together.
        EXPECT_STREQ(e.what(), "customSteps and stepperBodyWidget length must be provide equals");
    }
    auto stepper = make();
    auto three = twoSteps();
    three.customSteps << three.customSteps.first();
    // rebuild() takes only options and keeps the two pages, so three steps break the same rule as
    // in the constructor.
    EXPECT_THROW(stepper->rebuild(three), std::invalid_argument);
}

TEST(StepperLayout, BarSizeConnectorAndDots)
{
    struct Case
    {
        QSizeF size;
        qreal stepHeight;
        QSizeF bar;
    };
    // Width and height are raised to their minimums separately: 180 wide becomes 300 while 80 high
    // stays, and 20 high becomes 42 for a step height of 32. Larger values pass unchanged.
    const Case cases[] = {
        {{180, 80}, 32, {300, 80}}, // the purchase dialogs' values
        {{120, 20}, 32, {300, 42}}, // narrower and lower: the minimums
        {{420, 90}, 32, {420, 90}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::CalculateSize::stepperSizeCalculate(c.size, c.stepHeight), c.bar) << c.size.width();

    EXPECT_DOUBLE_EQ(ui::CalculateSize::lineLength(300, 32, 2), 226);
    EXPECT_DOUBLE_EQ(ui::CalculateSize::lineLength(300, 32, 5), 30) << "never shorter than 30";
    // Dots lie 4.5 apart, with a whole gap left free at the end: 27 would fit into 30 but is left
    // out. A length of 226 holds 50 whole gaps and so 49 dots, while 8 holds one gap and no dot.
    EXPECT_EQ(ui::connectorDots(30), (QList<qreal>{4.5, 9, 13.5, 18, 22.5}));
    EXPECT_EQ(ui::connectorDots(226).size(), 49);
    EXPECT_TRUE(ui::connectorDots(8).isEmpty());

    EXPECT_EQ(ui::StepperIndex::next(0, 2), 1);
    EXPECT_EQ(ui::StepperIndex::next(1, 2), 2);
    // The index stops at the step count, which is why a further next on a finished stepper changes
    // nothing.
    EXPECT_EQ(ui::StepperIndex::next(2, 2), 2);
}

TEST_F(Stepper, BarLaysOutThePurchaseDialogsValues)
{
    auto stepper = make();
    const ui::StepperBar *barWidget = stepper->stepBar();
    // twoSteps() sets no sizes, so the numbers here follow from the defaults of the options, not
    // from the stepper's own 600 x 400.
    EXPECT_EQ(barWidget->size(), QSize(300, 80));
    EXPECT_DOUBLE_EQ(barWidget->lineLength(), 226);
    // One step's extent is its box and the connector after it: 32 + 226.
    EXPECT_DOUBLE_EQ(stepper->notifier()->stepExtent(), 258);
    ASSERT_EQ(barWidget->boxes().size(), 2);
    ASSERT_EQ(barWidget->lines().size(), 1);

    const ui::StepBox *box = barWidget->boxes()[0];
    const ui::StepperLine *line = barWidget->lines()[0];
    const QLabel *title = barWidget->titles()[0];
    EXPECT_EQ(box->size(), QSize(32, 32));
    EXPECT_EQ(line->width(), 226);
    EXPECT_EQ(line->geometry().left(), box->geometry().right() + 1) << "the connector follows the box";
    // Both points are mapped into the bar before they are compared. The dots sit 0.75 below the
    // middle of the box, which is at 16 of its 32.
    EXPECT_DOUBLE_EQ(line->mapTo(barWidget, QPointF(0, line->dotsY())).y(),
                     box->mapTo(barWidget, QPointF(0, 16)).y() + 0.75);
    EXPECT_EQ(title->width(), 42);
    EXPECT_EQ(title->geometry().top() - box->geometry().bottom() - 1, 3);
    EXPECT_EQ(title->geometry().left(), box->geometry().left());

    // Moving to "Buy" scrolls the bar towards the last step.
    send->edit->setText(QStringLiteral("1"));
    next();
    // Two step extents less the bar's width: 516 - 300 = 216.
    EXPECT_EQ(barWidget->scrollTarget(), 2 * 258 - 300);
    const QScrollBar *scroll = barWidget->scrollArea()->horizontalScrollBar();
    // A scroll bar cuts its value to its maximum, so the target is reached only if the content is
    // wide enough.
    EXPECT_EQ(scroll->value(), std::min(216, scroll->maximum()));
}

TEST(StepperOutline, StartsHalfWayAndDrawsItsShareEitherWay)
{
    const auto pieces = ui::PathDrawing::createPath(ui::BorderShape::rRect, {32, 32}, 10);
    ASSERT_EQ(pieces.size(), 2);
    const qreal total = ui::PathDrawing::length(pieces);
    // Each straight side is 32 - 2 * 10 = 12 long and the four corners make one full circle of
    // radius 10, about 110.8 in all.
    EXPECT_NEAR(total, 4 * 12 + 2 * M_PI * 10, 0.5) << "the rounded rectangle's perimeter";
    // Piece 0 runs from the half-way point to the path's start and piece 1 from there back again.
    // Together they form a closed loop that can be walked either way from the half-way point.
    EXPECT_EQ(pieces[0].first(), pieces[1].last()) << "both pieces meet at the half-way point";
    EXPECT_EQ(pieces[1].first(), pieces[0].last()) << "and at the path's own start";

    for (auto direction : {ui::AnimationDirection::clockwise, ui::AnimationDirection::anticlockwise}) {
        const int d = static_cast<int>(direction);
        EXPECT_NEAR(ui::DrawAnimationPath::drawAnimation(pieces, 0.3, direction).length(), 0.3 * total, 0.01) << d;
        EXPECT_NEAR(ui::DrawAnimationPath::drawAnimation(pieces, 1.0, direction).length(), total, 0.01) << d;
        EXPECT_TRUE(ui::DrawAnimationPath::drawAnimation(pieces, 0, direction).isEmpty()) << d;
        // Both start at the half-way point, heading opposite ways.
        EXPECT_EQ(ui::DrawAnimationPath::drawAnimation(pieces, 0.3, direction).elementAt(0), pieces[0].first()) << d;
    }
    const QPointF cw =
        ui::DrawAnimationPath::drawAnimation(pieces, 0.1, ui::AnimationDirection::clockwise).currentPosition();
    const QPointF acw =
        ui::DrawAnimationPath::drawAnimation(pieces, 0.1, ui::AnimationDirection::anticlockwise).currentPosition();
    // A tenth of the outline is about 11 long, so ends drawn in opposite directions lie well
    // apart. If the direction were ignored, the distance would be 0.
    EXPECT_GT(QLineF(cw, acw).length(), 10);
}
