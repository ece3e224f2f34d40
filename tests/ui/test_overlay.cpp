/*
 * Drives the stack of layers that dialogs, loading dialogs and bottom sheets share, using the
 * fixture's window, host and a page button that counts its clicks. Dialogs open through d, loading
 * through loadingUtils, and sheets are pushed straight onto the host, while depth() and top() show
 * what a call did to the stack. A layer's result is awaited in a task that is started while the
 * layer is open and collected with runTask after it has closed. Toasts are not part of the stack;
 * they lie above it and let clicks pass. The Flickr tests cover the loading dots on their own.
 */
#include <QApplication>
#include <QLabel>
#include <QPainter>

#include "UiFixture.h"
#include "ui/dialogs/D.h"
#include "ui/dialogs/Flickr.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/theme/Sizes.h"

namespace {
// Null both for an empty stack and for a top layer whose content is not a DView, such as the
// loading dialog.
ui::DView *topDialog(ui::OverlayHost *host)
{
    return host->top() ? qobject_cast<ui::DView *>(host->top()->content()) : nullptr;
}

// The view must not be null and must have its title label, so callers make sure a dialog is on top
// first.
QString titleOf(ui::DView *view)
{
    return view->findChild<QLabel *>(QStringLiteral("title"))->text();
}

// Lies 40 px beyond the content's lower right corner. This suits a centred dialog; for a sheet
// resting on the window's lower edge the point would fall outside the window, so the sheet test
// uses a fixed point instead.
QPoint outside(ui::OverlayEntry *entry)
{
    return entry->contentRect().bottomRight() + QPoint(40, 40);
}
} // namespace

using Overlay = UiTest;

// A refused dialog is dropped, not queued: after the first one is hidden the stack is empty and
// the second message does not turn up.
TEST_F(Overlay, ConfirmationDialogIsIgnoredWhileAnotherDialogIsOnTop)
{
    d.show(
        QStringLiteral("first message"), QStringLiteral("First"), QString(), [] { d.hide(); }, QStringLiteral("OK"));
    ASSERT_EQ(host->depth(), 1);
    d.show(
        QStringLiteral("second message"), QStringLiteral("Second"), QString(), [] {}, QStringLiteral("OK"));
    EXPECT_EQ(host->depth(), 1);
    EXPECT_EQ(titleOf(topDialog(host)), QStringLiteral("First"));

    // The flush lets pending closing work run, so the next show meets an empty stack and is not
    // refused.
    d.hide();
    flush();
    EXPECT_EQ(host->depth(), 0);

    // Over the loading dialog D shows nothing; once it is hidden D shows.
    loadingUtils.showLoadingDialog();
    d.show(
        QStringLiteral("m"), QStringLiteral("Blocked"), QString(), [] {}, QStringLiteral("OK"));
    EXPECT_EQ(host->depth(), 1);
    EXPECT_EQ(host->top()->kind(), ui::OverlayKind::Loading);
    loadingUtils.hide();
    flush();
    d.show(
        QStringLiteral("m"), QStringLiteral("Shown"), QString(), [] {}, QStringLiteral("OK"));
    ASSERT_NE(topDialog(host), nullptr);
    EXPECT_EQ(titleOf(topDialog(host)), QStringLiteral("Shown"));
}

// Opens loading over a dialog and tries Esc, a tap beside the content and a tap in the window's
// corner on each in turn.
TEST_F(Overlay, BackKeyAndOutsideTapLeaveDialogAndLoadingOpen)
{
    int screenBacks = 0;
    // Counts how often the screen is asked to go back. Esc over an open layer must be swallowed,
    // so the count stays 0 until the stack is empty.
    host->setScreenBack([&screenBacks] { ++screenBacks; });
    d.show(
        QStringLiteral("message"), QStringLiteral("Title"), QString(), [] {}, QStringLiteral("OK"));
    loadingUtils.showLoadingDialog(); // opens even over the dialog
    ASSERT_EQ(host->depth(), 2);
    // The first round meets the loading dialog and the second the dialog below it, hence the fresh
    // depth and the fresh outside point in each.
    for (int round = 0; round < 2; ++round) {
        const int depth = host->depth();
        pressEsc();
        clickAt(outside(host->top()));
        clickAt(QPoint(5, 5));
        EXPECT_EQ(host->depth(), depth);
        // This hide closes whatever layer is on top, so in the second round it removes the dialog
        // as well.
        loadingUtils.hide();
        flush();
    }
    EXPECT_EQ(host->depth(), 0);
    EXPECT_EQ(screenBacks, 0);
    EXPECT_EQ(buttonClicks, 0) << "the barrier must keep clicks from the page";

    // With nothing open, hide navigates the screen back.
    d.hide();
    EXPECT_EQ(screenBacks, 1);
}

TEST_F(Overlay, KeysDoNotReachThePageUnderALayer)
{
    // Lets the button take focus and a Space key, so that only the open layer can be what stops
    // the click.
    button->setFocusPolicy(Qt::StrongFocus);
    loadingUtils.showLoadingDialog();
    button->setFocus(); // as a Tab from the layer's last widget would
    // The key is sent straight to the button, past the normal focus routing. The layer has to
    // catch it even so.
    QTest::keyClick(button, Qt::Key_Space);
    flush();
    EXPECT_EQ(buttonClicks, 0);
    EXPECT_EQ(QApplication::focusWidget(), host->top()) << "the focus goes back to the layer";
    loadingUtils.hide();
    flush();
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(buttonClicks, 1) << "with no layer open the page takes keys";
}

// Loading dialogs stack up and are not merged, so each show needs a hide of its own. A loading
// layer also counts as a dialog on top, which agrees with D refusing to open over it.
TEST_F(Overlay, TwoLoadingDialogsAndOneHideLeaveOne)
{
    loadingUtils.showLoadingDialog();
    loadingUtils.showLoadingDialog();
    EXPECT_EQ(host->depth(), 2);
    loadingUtils.hide();
    flush();
    EXPECT_EQ(host->depth(), 1);
    EXPECT_EQ(host->top()->kind(), ui::OverlayKind::Loading);
    EXPECT_TRUE(host->isDialogOnTop());
}

// Both cases pass a left handler and a left text, so only showLeftBtn decides whether the button
// is built.
TEST_F(Overlay, DialogButtonsFollowShowLeftBtn)
{
    int left = 0, right = 0;
    struct Case
    {
        bool showLeft;
        bool expectLeft;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        d.show(QStringLiteral("Remove?"), QStringLiteral("Are You Sure?"), QStringLiteral("No"),
               [&right] {
                   ++right;
                   d.hide();
               },
               QStringLiteral("Yes"),
               {.isWarning = true,
                .onLeftTap =
                    [&left] {
                        ++left;
                        d.hide();
                    },
                .showLeftBtn = c.showLeft});
        ui::DView *view = topDialog(host);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->leftButton() != nullptr, c.expectLeft);
        EXPECT_NE(view->findChild<QWidget *>(QStringLiteral("warningIcon")), nullptr);
        // The width left for the button row, which is the view less its layout's side margins. Two
        // buttons share it equally and a lone one fills it.
        const int inner = view->width() - view->layout()->contentsMargins().left()
                          - view->layout()->contentsMargins().right();
        if (c.expectLeft) {
            EXPECT_EQ(view->leftButton()->width(), view->rightButton()->width());
            clickOn(view->leftButton());
        } else {
            EXPECT_EQ(view->rightButton()->width(), inner) << "a lone right button spans the row";
            clickOn(view->rightButton());
        }
        EXPECT_EQ(host->depth(), 0);
    }
    // The first case clicks only the right button and the second only the left, so one of each
    // also shows that no tap ran the wrong handler.
    EXPECT_EQ(right, 1);
    EXPECT_EQ(left, 1);
}

// Takes three sheets through three endings: closed with a value, closed by Esc and dragged away.
// The last two give an invalid QVariant, which is how a caller tells a dismissed sheet from an
// answered one.
TEST_F(Overlay, SheetResultIsAwaitedAndOutsideTapDoesNotCloseIt)
{
    ui::OverlayOptions sheet;
    sheet.kind = ui::OverlayKind::BottomSheet;
    // Lets Esc close the sheet. A tap outside still has no effect on it.
    sheet.dismissOnBack = true;

    auto open = [&](const QString &text) {
        auto *content = new QLabel(text);
        content->setFixedHeight(200);
        return host->push(content, sheet);
    };
    // The task runs up to its first wait at the call, so it asks for the result while the entry is
    // still alive. The lambda captures nothing and gets the entry as a parameter, which the
    // coroutine keeps for itself.
    auto awaitResult = [](ui::OverlayEntry *entry) -> QCoro::Task<QVariant> { co_return co_await entry->result(); };

    ui::OverlayEntry *entry = open(QStringLiteral("sheet"));
    EXPECT_FALSE(host->isDialogOnTop()) << "a sheet is not a dialog";
    // QRect::bottom() is the last row inside the rectangle, so a sheet touching the lower edge of
    // a 600 px window ends at 599.
    EXPECT_EQ(entry->contentRect().bottom(), window->height() - 1);
    auto pending = awaitResult(entry);
    clickAt(QPoint(500, 50));
    EXPECT_EQ(host->depth(), 1);
    entry->close(QStringLiteral("done"));
    EXPECT_EQ(testing_support::runTask(std::move(pending)).toString(), QStringLiteral("done"));

    // Esc closes a sheet without a result.
    entry = open(QStringLiteral("sheet 2"));
    pending = awaitResult(entry);
    pressEsc();
    EXPECT_FALSE(testing_support::runTask(std::move(pending)).isValid());

    // So does dragging it down far enough; a short drag snaps back.
    entry = open(QStringLiteral("sheet 3"));
    pending = awaitResult(entry);
    // A point 10 px below the sheet's upper edge, where a drag takes hold of it.
    const QPoint grip = entry->contentRect().topLeft() + QPoint(100, 10);
    // Sent to the window and not to a chosen widget, so Qt itself decides which widget gets the
    // press, as with a real mouse.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(window->windowHandle(), grip + QPoint(0, 30));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 30));
    // The sheet has to be back in place here, because the second drag starts from the same grip
    // point. The first drag went 30 px, the second goes 120.
    flush();
    EXPECT_EQ(host->depth(), 1);
    EXPECT_EQ(entry->contentRect().bottom(), window->height() - 1);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(window->windowHandle(), grip + QPoint(0, 120));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 120));
    EXPECT_FALSE(testing_support::runTask(std::move(pending)).isValid());
    EXPECT_EQ(host->depth(), 0);
}

TEST_F(Overlay, ClosingTheWindowResolvesOpenLayers)
{
    auto awaitResult = [](ui::OverlayEntry *entry) -> QCoro::Task<QVariant> { co_return co_await entry->result(); };
    auto pending = awaitResult(host->push(new QLabel(QStringLiteral("left open")), {}));
    // Destroys the window with the layer still open. The waiting task must be resumed with an
    // empty result, or the code awaiting it would never go on.
    window.reset();
    EXPECT_FALSE(testing_support::runTask(std::move(pending)).isValid());
}

TEST_F(Overlay, NewToastReplacesTheOldAndLetsClicksThrough)
{
    BrevaneToast::show(window.get(), QStringLiteral("Transaction Successful"));
    // A QPointer turns null when its widget is deleted. No events run between the two show calls,
    // so the null below means the old toast was destroyed within the second call.
    QPointer<ui::ToastWidget> first = BrevaneToast::current();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->color(), QColor::fromRgba(0xFFFF7425));
    BrevaneToast::showError(window.get(), QStringLiteral("Something failed"));
    EXPECT_FALSE(first) << "the older toast goes at once";
    ui::ToastWidget *second = BrevaneToast::current();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->message(), QStringLiteral("Something failed"));
    EXPECT_EQ(second->color(), QColor::fromRgba(0xFFEC3A6C));

    // The toast sits over the button; a click there reaches the button.
    const QRect box = second->boxRect().translated(second->pos());
    const QPoint target = button->geometry().center();
    // Without this check the click could land beside the toast and prove nothing about clicks
    // passing through it.
    ASSERT_TRUE(box.contains(target));
    clickAt(target);
    EXPECT_EQ(buttonClicks, 1);

    // Toasts stay above layers opened after them.
    loadingUtils.showLoadingDialog();
    EXPECT_EQ(window->childAt(QPoint(5, 5)), host->top());
    // Qt keeps sibling widgets in stacking order, so the last direct child is the one on top.
    QWidget *topmost = window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).last();
    EXPECT_EQ(topmost, second);
}

TEST_F(Overlay, SizeUnitsFollowTheMainWindowOnly)
{
    QWidget other;
    other.resize(300, 200);
    other.show();
    BrevaneToast::show(&other, QStringLiteral("On another window")); // gives that window a host too
    other.resize(320, 240);
    flush();
    // Still the main window's size, although the other window was resized to 320 by 240 in the
    // meantime.
    EXPECT_EQ(ui::Sizes::recorded(), QSize(1000, 600));
}

TEST_F(Overlay, ToastGrowsFadesAndGoes)
{
    // The toast grows until 100 ms, starts to fade at 300 and is gone at 400. At 350 the opacity
    // is (400 - 350) / (400 - 300) = 0.5.
    BrevaneToast::setTimings({100, 300, 400});
    BrevaneToast::show(window.get(), QStringLiteral("Copied"));
    QPointer<ui::ToastWidget> toast = BrevaneToast::current();
    ASSERT_TRUE(toast);
    // Freezing at a given moment takes the real clock out of the checks, so scale and opacity can
    // be compared exactly.
    toast->freezeAt(0);
    EXPECT_DOUBLE_EQ(toast->scale(), 0.0);
    toast->freezeAt(100);
    EXPECT_DOUBLE_EQ(toast->scale(), 1.0);
    EXPECT_DOUBLE_EQ(toast->opacity(), 1.0);
    toast->freezeAt(350);
    EXPECT_NEAR(toast->opacity(), 0.5, 1e-9);
    // Only empties the pointer so that it can follow the next toast; the widget itself is not
    // deleted by this.
    toast.clear();

    BrevaneToast::show(window.get(), QStringLiteral("Gone soon"));
    toast = BrevaneToast::current();
    EXPECT_TRUE(QTest::qWaitFor([&toast] { return toast.isNull(); }, 5000));
    EXPECT_EQ(BrevaneToast::current(), nullptr);
}

// With a size of 40 the dots swing 10 px to either side. The first pair crosses over in the first
// half, and at 0.5 all four are shown with both pairs in the same places, so the change of pair is
// not seen as a jump. The second pair then travels back.
TEST(Flickr, DotsFollowTheClock)
{
    const qreal size = 40, q = size / 4;
    auto at0 = ui::Flickr::dots(0.0, size);
    EXPECT_TRUE(at0[0].primary && at0[0].shown);
    EXPECT_DOUBLE_EQ(at0[0].x, -q);
    EXPECT_DOUBLE_EQ(at0[1].x, q);
    EXPECT_FALSE(at0[2].shown || at0[3].shown);

    auto half = ui::Flickr::dots(0.5, size);
    for (const auto &dot : half) {
        EXPECT_TRUE(dot.shown);
        EXPECT_DOUBLE_EQ(dot.x, dot.primary ? q : -q);
    }
    auto late = ui::Flickr::dots(0.75, size);
    EXPECT_FALSE(late[0].shown || late[1].shown);
    // The movement is fast at first and slow at the end: halfway through its time, about 80
    // percent of the way is done.
    EXPECT_NEAR(ui::Flickr::ease(0.5), 0.8024, 1e-3);
    EXPECT_LT(late[3].x, q);
    EXPECT_GT(late[2].x, -q);
}

TEST(Flickr, ClockRunsOnlyWhileShown)
{
    // A 50 ms cycle lets the clock pass its end at least once during the 80 ms below. The setting
    // is static, so it is put back at the end of the test.
    ui::Flickr::setCycleMs(50);
    QWidget holder;
    auto *flickr = new ui::Flickr(40, &holder);
    holder.show();
    EXPECT_TRUE(flickr->isRunning());
    testing_support::spinFor(80);
    // Hiding the parent hides the child too, and that alone must stop the clock.
    holder.hide();
    EXPECT_FALSE(flickr->isRunning());
    ui::Flickr::setCycleMs(2000);
}

TEST_F(Overlay, SheetSlidesInAndOut)
{
    // Opening takes 60 ms here and closing 40, so the sheet can be caught below the window before
    // it slides in.
    ui::OverlayHost::setTimings({60, 40});
    ui::OverlayOptions sheet;
    sheet.kind = ui::OverlayKind::BottomSheet;
    auto *content = new QLabel(QStringLiteral("sliding"));
    content->setFixedHeight(200);
    QPointer<ui::OverlayEntry> entry = host->push(content, sheet);
    EXPECT_GE(entry->contentRect().top(), window->height()) << "starts below the window";
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry->contentRect().bottom() == window->height() - 1; }, 3000));
    entry->close();
    // Leaving the stack and being deleted are two steps: the depth drops at once, while the widget
    // lives until the slide is over.
    EXPECT_EQ(host->depth(), 0) << "a closing sheet is off the stack at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry.isNull(); }, 3000));
}

TEST_F(Overlay, ABlurredBackdropHoldsNoLayerOnItsWayOut)
{
    // A red sheet answered and sliding out when the next dialog opens (the
    // PIN sheet before a keypad): the new layer's backdrop must not keep it.
    ui::OverlayHost::setTimings({0, 5000});
    ui::OverlayOptions sheet;
    sheet.kind = ui::OverlayKind::BottomSheet;
    // Paints itself plain red, so that any trace of it in the blurred backdrop stands out in a
    // single pixel.
    struct RedBox : QWidget
    {
        QSize sizeHint() const override { return {100, 300}; }
        void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::red); }
    };
    auto *red = new RedBox();
    QPointer<ui::OverlayEntry> closing = host->push(red, sheet);
    flush();
    closing->close();
    ASSERT_FALSE(closing.isNull()) << "still sliding out";

    auto *card = new QLabel(QStringLiteral("next"));
    card->setFixedSize(100, 40);
    host->push(card, ui::OverlayOptions::dialog(true, true, true));
    closing->hide(); // what remains on screen is the new layer and its backdrop
    flush();
    const QImage shot = window->grab().toImage();
    // Samples the middle, 20 px above the lower edge, where the 300 px sheet had been. The
    // picture's own size is used and not the window's, as the two can differ on a scaled display.
    const QColor bottom = shot.pixelColor(shot.width() / 2, shot.height() - 20);
    // A trace of the sheet would push red far above green; the margin of 40 leaves room for the
    // theme's own tint.
    EXPECT_LT(bottom.red(), bottom.green() + 40) << "the sheet is not in the backdrop: " << bottom.name().toStdString();
}
