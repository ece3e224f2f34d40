// The home list's wallet card, the empty state and pull-to-refresh.
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>

#include <stdexcept>

#include "UiFixture.h"
#include "support/LogCapture.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/BrevaneRefreshIndicator.h"
#include "ui/widgets/DesktopWalletCard.h"
#include "ui/widgets/NoData.h"

namespace {
// The cards shorten this to "0x985...eda94", the first five and the last five characters.
const QString kAddress = QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94");
const QString kXpub = QStringLiteral(
    "xpub6BosfCnifzxcFwrSzQiqu2DBVTshkCXacvNsWGYJVVhhawA7d4R5WSWGFNbi8Aw6ZRc1brxMyWMzG3DSSSSoekkudhUd9yLb6qx39T9nMdj");

QString labelText(const QWidget &w, const char *name)
{
    const auto *label = w.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// The colour a style sheet gave the label.
QColor textColor(QLabel *label)
{
    // Style sheet colours reach the palette when a widget is polished, which normally waits for
    // its first show. The card under test is never shown, so without this call the palette could
    // still hold the default colour.
    label->ensurePolished();
    return label->palette().color(QPalette::WindowText);
}
} // namespace

// The whole part ends at the first dot and the fraction starts at the last one, so anything
// between two dots is dropped: "1.2.3" gives "$1" and ".3".
TEST(WalletCard, BalanceSplitsAtTheFirstAndLastDot)
{
    struct Case
    {
        const char *balance;
        ui::WalletCardBalance shown;
    };
    // The fraction is cut to four digits and not rounded: "12.56789" gives ".5678", where rounding
    // would give ".5679". A trailing dot stays, and a missing fraction gives an empty second part.
    const Case cases[] = {
        {"12.56789", {"$12", ".5678"}}, {"12.5", {"$12", ".5"}}, {"0", {"$0", ""}},
        {"1.2.3", {"$1", ".3"}},        {"7.", {"$7", "."}},     {"", {"$", ""}},
        {"Not read", {"Not read", ""}}, // words in place of an amount stand as they are
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::DesktopWalletCard::balanceParts(QString::fromLatin1(c.balance)), c.shown) << c.balance;
}

using ListElements = UiTest;

// Builds one full card and one with both optional parts switched off. A row that is switched off
// must not exist at all, which is why the checks look for missing children and not for hidden
// ones.
TEST_F(ListElements, WalletCardRowsAndHiddenParts)
{
    ui::DesktopWalletCard card(QStringLiteral("BREVANE Wallet"), QStringLiteral("12.56789"), kAddress, kXpub);
    EXPECT_EQ(labelText(card, "walletName"), QStringLiteral("BREVANE Wallet"));
    EXPECT_EQ(labelText(card, "addressValue"), QStringLiteral("0x985...eda94"));
    EXPECT_EQ(labelText(card, "publicKeyValue"), QStringLiteral("xpub6...9nMdj"));
    EXPECT_EQ(textColor(card.findChild<QLabel *>(QStringLiteral("walletName"))), brevane_theme::theme().colorScheme.primary);
    EXPECT_NE(card.findChild<QWidget *>(QStringLiteral("balance")), nullptr);

    // The capture starts after the first card is built, so the single line counted below comes
    // from the second card and its four-character address.
    testing_support::LogCapture log;
    ui::DesktopWalletCard bare(QStringLiteral("Old"), QStringLiteral("0"), QStringLiteral("0x12"), kXpub, false, false);
    EXPECT_EQ(labelText(bare, "addressValue"), QString()) << "too short to shorten";
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_EQ(labelText(bare, "publicKeyValue"), QStringLiteral("<none>"));
    EXPECT_EQ(bare.findChild<QWidget *>(QStringLiteral("balance")), nullptr);
}

// The new total goes into the existing card, so neither the disc's angle nor its stopped state may
// change.
TEST_F(ListElements, WalletCardTakesANewTotalAndKeepsItsDisc)
{
    ui::DesktopWalletCard card(QStringLiteral("Main"), QStringLiteral("12.5"), kAddress, kXpub);
    card.show();
    // Stopped before the angle is read; a turning disc could move between that reading and the
    // comparison at the end.
    card.stopAnimation();
    const qreal angle = card.angle();
    EXPECT_EQ(card.balanceText(), QStringLiteral("$12.5"));
    card.setBalance(QStringLiteral("3.14159"));
    EXPECT_EQ(card.balanceText(), QStringLiteral("$3.1415"));
    EXPECT_FALSE(card.isTurning());
    EXPECT_EQ(card.angle(), angle);
}

// With a card of 461 by 152, the body is 459 wide and the right part is 459 * 6 / 23 = 119 px. The
// disc therefore starts near x = 341 and is about 219 px wide, 100 px more than the right part. It
// also reaches 10 px above and below the 150 px body.
TEST_F(ListElements, WalletCardDiscSitsOnTheRightPartAndOverhangs)
{
    ui::DesktopWalletCard card(QStringLiteral("Main"), QStringLiteral("1"), kAddress, kXpub, true, true, {});
    card.setParent(window.get());
    card.setGeometry(0, 0, 461, 152);
    card.show();
    // Lets the pending layout and resize events run, so that the disc is measured at the final
    // size.
    QTest::qWait(0);
    const int body = 461 - 2; // inside the 1 px rim
    const int rightPart = body * 6 / 23;
    const QRect disc = card.discRect();
    EXPECT_NEAR(disc.left(), 1 + body - rightPart, 1) << "the right part takes 6 of 23 shares";
    EXPECT_NEAR(disc.width(), rightPart + 100, 1);
    EXPECT_EQ(disc.top(), 1 - 10);
    EXPECT_EQ(disc.height(), 150 + 20);
}

TEST_F(ListElements, OnlyTheSelectedWalletsDiscTurns)
{
    // The override is static and outlives this test, so it is taken back once the three cards are
    // up. Otherwise cards in later tests would turn at this speed too.
    ui::DesktopWalletCard::setTurnMsOverride(200);
    std::vector<std::unique_ptr<ui::DesktopWalletCard>> cards;
    for (int i = 0; i < 3; ++i) {
        cards.push_back(
            std::make_unique<ui::DesktopWalletCard>(QStringLiteral("W%1").arg(i), QStringLiteral("0"), kAddress, kXpub));
        cards.back()->resize(300, 150);
        cards.back()->show();
    }
    ui::DesktopWalletCard::setTurnMsOverride(std::nullopt);
    for (const auto &card : cards)
        EXPECT_TRUE(card->isTurning()) << "every card turns until the first selection";

    // The second wallet is selected.
    cards[0]->stopAnimation();
    cards[2]->stopAnimation();
    cards[1]->startAnimation();
    const qreal stopped0 = cards[0]->angle();
    const qreal stopped2 = cards[2]->angle();
    // Read after the start, so the wait below ends on the first real movement. Waiting for a
    // change with a long limit holds up on a slow machine better than a fixed pause.
    const qreal from = cards[1]->angle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cards[1]->angle() != from; }, 5000));
    EXPECT_FALSE(cards[0]->isTurning());
    EXPECT_FALSE(cards[2]->isTurning());
    EXPECT_EQ(cards[0]->angle(), stopped0);
    EXPECT_EQ(cards[2]->angle(), stopped2);
    // A full turn is itself allowed, since the angle may be read right at the end of a round.
    EXPECT_LE(cards[1]->angle(), ui::DesktopWalletCard::kFullTurn);

    // Selected again later, a card turns on from where it stopped.
    cards[0]->startAnimation();
    EXPECT_TRUE(cards[0]->isTurning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return cards[0]->angle() != stopped0; }, 5000));
}

// The flag changes only the height of the animation, 360 or 200; the picture, text colour and
// letter spacing are checked to be the same for both.
TEST_F(ListElements, NoDataSizesItsAnimationByLarge)
{
    for (bool large : {true, false}) {
        ui::NoData empty(QStringLiteral("No Claim History"), large);
        EXPECT_EQ(empty.animation()->height(), large ? 360 : 200);
        EXPECT_EQ(empty.animation()->name(), QStringLiteral("no_data"));
        EXPECT_EQ(empty.label()->text(), QStringLiteral("No Claim History"));
        EXPECT_EQ(textColor(empty.label()), brevane_theme::theme().colorScheme.onSurface);
        EXPECT_DOUBLE_EQ(empty.label()->font().letterSpacing(), 0.75);
    }
}

namespace {
// A QCoro task starts running at the call, so the counter has gone up before the caller awaits the
// result.
QCoro::Task<void> countRefresh(int *calls)
{
    ++*calls;
    co_return;
}

// The co_return after the throw is never reached, but it makes this a coroutine. The exception is
// then kept in the task and comes out when it is awaited, not at the call.
QCoro::Task<void> failRefresh(int *calls)
{
    ++*calls;
    throw std::runtime_error("offline");
    co_return;
}

// Puts a list inside the refresh frame and plays mouse drags on it. Each refresh adds to calls,
// and fail chooses whether it succeeds.
class Refresh : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Zero timings let the frame close without a visible animation, so one flush after the
        // release is enough. The setting is static, hence the reset in TearDown.
        ui::BrevaneRefreshIndicator::setTimings({0, 0, 0});
        // Sixty rows overflow the 600 px frame, which gives the scroll bar the range that the test
        // from the middle of the list needs.
        list = new QListWidget();
        for (int i = 0; i < 60; ++i)
            list->addItem(QStringLiteral("Node wallet %1").arg(i));
        // The lambda reads fail at every refresh, so a test can still set it after SetUp has run.
        frame = std::make_unique<ui::BrevaneRefreshIndicator>(
            list, [this] { return fail ? failRefresh(&calls) : countRefresh(&calls); });
        frame->resize(400, 600);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void TearDown() override
    {
        // The frame goes first, while the base fixture is still in place; its callback also points
        // back into this object.
        frame.reset();
        ui::BrevaneRefreshIndicator::setTimings({});
        UiTest::TearDown();
    }

    // Takes y in global coordinates, because the list itself moves down during a pull. The local
    // position is worked out anew for each event; a fixed one would travel with the list and
    // distort the distance.
    void send(QEvent::Type type, qreal y, Qt::MouseButtons buttons)
    {
        QWidget *viewport = list->viewport();
        const QPointF global(viewport->mapToGlobal(QPoint(100, 0)).x(), y);
        QMouseEvent event(type, viewport->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
    }
    // Drags the list down by `pull` px and lets go; the value just before.
    qreal pull(qreal distance)
    {
        // Read once before the press, while the list is at rest, so both moves are measured from
        // the same point.
        const qreal top = list->viewport()->mapToGlobal(QPoint(0, 20)).y();
        send(QEvent::MouseButtonPress, top, Qt::LeftButton);
        send(QEvent::MouseMove, top + distance / 2, Qt::LeftButton);
        send(QEvent::MouseMove, top + distance, Qt::LeftButton);
        // Must be read before the release, which closes the frame and puts the value back to 0.
        const qreal value = frame->value();
        send(QEvent::MouseButtonRelease, top + distance, Qt::NoButton);
        flush();
        return value;
    }

    QListWidget *list = nullptr;
    std::unique_ptr<ui::BrevaneRefreshIndicator> frame;
    int calls = 0;
    bool fail = false;
};
} // namespace

TEST_F(Refresh, OnlyAPullPastTheArmedPointRefreshesOnce)
{
    const qreal armed = frame->armedPull();
    EXPECT_DOUBLE_EQ(armed, list->viewport()->height() / 6.0);

    EXPECT_NEAR(pull(armed * 0.9), 0.9, 0.01);
    EXPECT_EQ(calls, 0) << "let go just before the armed point";
    EXPECT_EQ(frame->value(), 0);
    EXPECT_EQ(list->y(), 0);

    EXPECT_NEAR(pull(armed * 1.2), 1.2, 0.01);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(frame->value(), 0) << "closed again once the refresh is done";
    EXPECT_FALSE(frame->isRefreshing());

    // Five times the armed distance is held at the maximum value and still counts as one refresh.
    EXPECT_DOUBLE_EQ(pull(armed * 5), ui::BrevaneRefreshIndicator::kMaxValue);
    EXPECT_EQ(calls, 2);

    // Not from the middle of the list.
    list->verticalScrollBar()->setValue(10);
    EXPECT_EQ(pull(armed * 2), 0);
    EXPECT_EQ(calls, 2);
}

// Half the armed pull gives the value 0.5 and moves the list 50 px. The 40 px loading box is
// centred in that gap, so its middle is at y = 25.
TEST_F(Refresh, PullMovesTheListDownOverTheLoadingBox)
{
    const qreal top = list->viewport()->mapToGlobal(QPoint(0, 20)).y();
    send(QEvent::MouseButtonPress, top, Qt::LeftButton);
    send(QEvent::MouseMove, top + frame->armedPull() / 2, Qt::LeftButton);
    EXPECT_NEAR(frame->value(), 0.5, 0.01);
    EXPECT_EQ(list->y(), 50);
    auto *loading = frame->findChild<ui::PaintedAnimation *>();
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->isVisible());
    EXPECT_EQ(loading->height(), 40);
    EXPECT_NEAR(loading->mapTo(frame.get(), loading->rect().center()).y(), 25, 1);
    // A value of 0.5 is below the armed point, so letting go closes the gap and hides the box.
    send(QEvent::MouseButtonRelease, top, Qt::NoButton);
    EXPECT_FALSE(loading->isVisible());
}

TEST_F(Refresh, AFailedRefreshStillClosesAndIsLogged)
{
    // Set before the pull, since the callback looks at it when the refresh starts.
    fail = true;
    testing_support::LogCapture log;
    // The exception must end inside the frame: the value returns to 0, refreshing ends, and the
    // exception's text appears in the log.
    pull(frame->armedPull() * 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(frame->value(), 0);
    EXPECT_FALSE(frame->isRefreshing());
    EXPECT_TRUE(log.contains(QStringLiteral("offline")));
}
