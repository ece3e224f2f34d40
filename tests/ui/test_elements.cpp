/*
 * Checks the parts the wallet's pages are built from, from size units, theme colours and scroll
 * bars to headers, keypad and network pictures. Plain tests work on values or on widgets they
 * build themselves, while the others use the window and click helpers of UiTest. The picture tests
 * add a local HTTP server and a temporary cache folder, and a fetch counter tells network from
 * disk. Pictures load in the background, so a test waits in settle() before it judges the outcome.
 * The recorded window size and the cache folder outlive a single test and are therefore reset.
 */
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

#include "UiFixture.h"
#include "support/LogCapture.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/PictureSize.h"
#include "ui/assets/ShownClock.h"
#include "ui/assets/SvgIcon.h"
#include "ui/avatar/AvatarGenerator.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/theme/ThemeUtils.h"
#include "ui/theme/ThinScrollStyle.h"
#include "ui/widgets/AddressView.h"
#include "ui/widgets/CachedImage.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/IconTextButton.h"
#include "ui/widgets/ImageLoader.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/NumericKeyboard.h"

using brevane_theme::TextRole;

// One width unit is a hundredth of the shorter side and one height unit a hundredth of the longer,
// so turning the window changes nothing: 1000 x 600 and 600 x 1000 both give 6 and 10.
TEST(Sizes, UnitsComeFromTheWindowsSides)
{
    // The recorded size is shared by the whole process, and other tests compute pixels from it, so
    // it is put back at the end.
    const QSize saved = ui::Sizes::recorded();
    for (QSize window : {QSize(1000, 600), QSize(600, 1000)}) {
        ui::Sizes::record(window);
        EXPECT_DOUBLE_EQ(ui::Sizes::w(1), 6.0);
        EXPECT_DOUBLE_EQ(ui::Sizes::h(1), 10.0);
        EXPECT_DOUBLE_EQ(ui::Sizes::sp(1), 2.0);
        EXPECT_EQ(ui::Sizes::wPx(60), 360);
    }
    ui::Sizes::record(saved);
}

// The theme's scroll bar: a slim track with its handle only (no arrow
// buttons), a handle as long as the page's share of the content, a click
// beside it pages, and it is drawn in the outline colour.
TEST(Theme, ScrollBarsAreSlimHandlesThatPage)
{
    // This test has no UiTest fixture to apply the theme, so it does so itself.
    brevane_theme::applyTheme();
    QScrollArea area;
    area.resize(200, 300);
    auto *content = new QWidget();
    // Ten times the height of the 300 px area, so about a tenth of the content is in sight. The
    // area takes ownership of the content.
    content->setFixedSize(180, 3000);
    area.setWidget(content);
    area.show();
    QScrollBar *bar = area.verticalScrollBar();
    bar->setValue(0);
    // Layout requests usually wait for the event loop. Delivering them now gives the bar its final
    // size and range before it is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(bar->sizeHint().width(), brevane_theme::ThinScrollStyle::kExtent);
    EXPECT_EQ(bar->width(), brevane_theme::ThinScrollStyle::kExtent);

    // The style needs the bar's state to work out its parts, and the bar's own function for
    // filling the option is protected, so the fields are copied by hand.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->value();
    option.pageStep = bar->pageStep();
    const QStyle *style = bar->style();
    const QRect handle = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    EXPECT_EQ(handle.top(), 0);
    EXPECT_GE(handle.height(), brevane_theme::ThinScrollStyle::kHandleMin);
    // The handle's share would be about 30 px of 300; a quarter as the limit leaves room for a
    // minimum length.
    EXPECT_LT(handle.height(), bar->height() / 4) << "a tenth of the content in sight";
    EXPECT_TRUE(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar).isEmpty());
    EXPECT_TRUE(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, bar).isEmpty());

    // The handle is still at the top, so a point near the lower end lies beside it.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(3, bar->height() - 5));
    EXPECT_EQ(bar->value(), bar->pageStep()) << "a click below the handle pages down";
    const QImage drawn = bar->grab().toImage();
    // Finds the middle of the handle after the move: the free track scaled by value over maximum,
    // plus half the handle. With a 300 px bar, a 30 px handle, value 300 and maximum 2700 that is
    // 300 * 270 / 2700 + 15 = 45.
    const QPoint inHandle(3, bar->value() * (bar->height() - handle.height()) / bar->maximum() + handle.height() / 2);
    EXPECT_EQ(drawn.pixelColor(inHandle), brevane_theme::theme().colorScheme.outline);
}

// Pins the theme to exact values, so a change of colour or size has to be made here too. Colours
// are written alpha first.
TEST(Theme, RolesColoursAndButtonStates)
{
    const auto &t = brevane_theme::theme();
    EXPECT_EQ(t.colorScheme.primary, QColor::fromRgba(0xFFFF7425));
    EXPECT_EQ(t.colorScheme.surface, QColor::fromRgba(0xFF1E1F1E));
    EXPECT_EQ(t.scaffoldBackground, QColor::fromRgba(0xFF0D0D0D));
    EXPECT_EQ(t.text(TextRole::bodySmall).color, QColor(Qt::white));
    EXPECT_EQ(t.text(TextRole::bodySmall).pixelSize, 12);
    EXPECT_EQ(t.primaryTextTheme[TextRole::bodySmall].color, QColor::fromRgba(0xFFFF7425));
    EXPECT_EQ(t.text(TextRole::bodySmall).font().families().first(), brevane_theme::kFontFamily);
    EXPECT_EQ(t.text(TextRole::bodySmall).font().pixelSize(), 12);

    const auto &button = brevane_theme::darkTextButtonThemeData();
    const QColor grey = QColor::fromRgba(0xFF888787);
    EXPECT_EQ(button.labelStyle({}).color, QColor::fromRgba(0xFFFF7425));
    // While the pointer is over the button, pressing it changes nothing further in the label.
    EXPECT_EQ(button.labelStyle({.disabled = false, .hovered = true, .pressed = true}),
              button.labelStyle({.disabled = false, .hovered = true, .pressed = false}));
    EXPECT_EQ(button.labelStyle({.disabled = false, .hovered = true, .pressed = false}).weight, 500);
    // Disabled wins over hovered: the label is the same grey with or without the pointer.
    const auto disabledHovered = button.labelStyle({.disabled = true, .hovered = true, .pressed = false});
    EXPECT_EQ(disabledHovered, button.labelStyle({.disabled = true, .hovered = false, .pressed = false}));
    EXPECT_EQ(disabledHovered.color, grey);
    EXPECT_DOUBLE_EQ(disabledHovered.letterSpacing, 0.1);
}

// Keeps the first five and the last five characters. Shorter texts may repeat themselves:
// "abcdefg" gives "abcde...cdefg", and at exactly five both halves are the whole text. Below five
// the result is empty and an error is logged.
TEST(ShortForm, CutsAroundTheMiddle)
{
    const std::pair<const char *, const char *> cases[] = {
        {"0x9858effd232b4033e47d90003d41ec34ecaeda94", "0x985...eda94"},
        {"abcdefg", "abcde...cdefg"},
        {"abcde", "abcde...abcde"},
        {"abcd", ""},
        {"", ""},
    };
    for (const auto &[text, expected] : cases) {
        testing_support::LogCapture log;
        EXPECT_EQ(brevane_theme::Utils::shortForm(QString::fromLatin1(text)), QString::fromLatin1(expected)) << text;
        // Checked both ways: short texts must log, and longer ones must not.
        EXPECT_EQ(log.contains(QStringLiteral("Short Hash Error == ")), qstrlen(text) < 5) << text;
    }
}

TEST(PictureSize, GivenSidesOrTheProportions)
{
    struct Case
    {
        QSize natural;
        std::optional<int> width, height;
        QSize expected;
    };
    // With one side given, the other follows the proportions: 48 x 24 at width 24 gives a height
    // of 24 * 24 / 48 = 12. With both given, the proportions are ignored. A default QSize stands
    // for a picture without a usable size; it becomes a square of the given side, or 24 x 24 if
    // none is given.
    const Case cases[] = {
        {{48, 24}, {}, {}, {48, 24}}, {{48, 24}, 24, {}, {24, 12}}, {{48, 24}, {}, 12, {24, 12}},
        {{48, 24}, 10, 20, {10, 20}}, {{}, 30, {}, {30, 30}}, // unreadable picture: square
        {{}, {}, {}, {24, 24}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::pictureSize(c.natural, c.width, c.height), c.expected)
            << c.natural.width() << "x" << c.natural.height() << " " << c.width.value_or(-1) << "," << c.height.value_or(-1);
}

// Both clocks follow the visibility of the same holder. The test takes them through finishing,
// hold, pause and restart in turn, and each step builds on the state left by the one before.
TEST(ShownClock, RunsOnlyWhileShownUntilDoneOrHeld)
{
    QWidget holder;
    auto *loop = new ui::ShownClock(&holder, 30, true);
    auto *once = new ui::ShownClock(&holder, 30, false);
    EXPECT_FALSE(loop->isRunning()) << "no timer before the widget is shown";
    holder.show();
    EXPECT_TRUE(loop->isRunning());
    // Waiting runs the event loop, which the clocks need to advance; the limit of two seconds only
    // ends a test that hangs.
    EXPECT_TRUE(QTest::qWaitFor([once] { return !once->isRunning(); }, 2000));
    EXPECT_DOUBLE_EQ(once->value(), 1.0);
    EXPECT_TRUE(loop->isRunning()) << "a repeating clock goes on";

    holder.hide();
    EXPECT_FALSE(loop->isRunning());
    holder.show();
    EXPECT_TRUE(loop->isRunning());
    EXPECT_FALSE(once->isRunning()) << "a finished one-shot keeps its last frame";

    // A held clock shows a fixed value, and showing the widget again does not start it.
    loop->hold(0.25);
    holder.hide();
    holder.show();
    EXPECT_FALSE(loop->isRunning());
    EXPECT_DOUBLE_EQ(loop->value(), 0.25);

    // Paused, a clock stays put across hide and show until resumed; a
    // finished one-shot runs again from 0 when restarted.
    loop->resume();
    EXPECT_TRUE(loop->isRunning());
    loop->pause();
    // Pausing keeps whatever value the clock had reached, unlike hold(), which sets one; it is
    // read here for the comparison below.
    const qreal paused = loop->value();
    holder.hide();
    holder.show();
    EXPECT_FALSE(loop->isRunning());
    EXPECT_DOUBLE_EQ(loop->value(), paused);
    once->restart();
    EXPECT_TRUE(once->isRunning());
    EXPECT_LT(once->value(), 1.0);
}

using Elements = UiTest;

TEST_F(Elements, HeaderKeepsTheLeadingPlaceAndSizesBareActionIcons)
{
    int backs = 0;
    // The headers are locals with the window as parent. They are destroyed when the test body
    // ends, before TearDown() deletes the window, so they are not deleted twice.
    ui::Header withBack(window.get(), {.onBack = [&backs] { ++backs; }, .title = QStringLiteral("Send")});
    ASSERT_NE(withBack.backButton(), nullptr);
    QTest::mouseClick(withBack.backButton(), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(withBack.height(), 60);

    // An icon without a size of its own is set to 20 x 20 and white by the header; one that brings
    // its size keeps it.
    auto *bareIcon = AssetsImagesGen::copy.svg();
    auto *sizedIcon = AssetsImagesGen::copy.svg({.height = 32, .width = 32});
    ui::Header noBack(window.get(), {.action = {bareIcon, sizedIcon}, .showBack = false});
    EXPECT_EQ(noBack.backButton(), nullptr);
    // The place of the back button stays at its default width even when the button is absent.
    EXPECT_EQ(noBack.leadingSlot()->width(), ui::Header::kDefaultLeadingWidth);
    EXPECT_EQ(qobject_cast<QLabel *>(noBack.titleWidget())->text(), QString());
    EXPECT_EQ(bareIcon->size(), QSize(20, 20));
    EXPECT_EQ(bareIcon->tint(), QColor(Qt::white));
    EXPECT_EQ(sizedIcon->size(), QSize(32, 32));
}

TEST_F(Elements, CardsAndIconTextButtonDefaults)
{
    ui::MainCard card(new QLabel(QStringLiteral("x")));
    EXPECT_EQ(card.color(), QColor::fromRgba(0xFFFF7425));
    EXPECT_EQ(card.margin(), QMargins(24, 0, 24, 0));
    EXPECT_EQ(card.padding(), QMargins(24, 10, 24, 10));

    ui::FromAddressView from(QStringLiteral("Main wallet"), QStringLiteral("0x985...eda94"));
    EXPECT_EQ(from.margin(), ui::MainCard::defaultMargin());
    EXPECT_EQ(from.padding(), ui::MainCard::defaultPadding());
    EXPECT_EQ(from.findChild<QLabel *>(QStringLiteral("value"))->text(), QStringLiteral("0x985...eda94"));

    int taps = 0;
    // The icon is 24 px and one height unit is 10 px, so the circle measures 24 + 2 * 10 = 44 px.
    ui::IconTextButton send(AssetsImagesGen::arrowUpTilt.svg({.colorFilter = QColor(0xFF3B82F6), .height = 24, .width = 24}),
                            QStringLiteral("Send"), QColor::fromRgba(0xFF3B82F6), std::nullopt, std::nullopt,
                            [&taps] { ++taps; });
    // The button is in no layout, so it has to take its preferred size before its parts are
    // measured or clicked.
    send.adjustSize();
    EXPECT_EQ(send.circleRect().size(), QSize(44, 44)) << "icon plus 1 %h on every side";
    // A point just inside the lower left corner, away from the circle at the icon.
    QTest::mouseClick(&send, Qt::LeftButton, {}, send.rect().bottomLeft() + QPoint(2, -2));
    EXPECT_EQ(taps, 1) << "the whole column is the tap target";
}

// Focus frames are keyboard cues: moving the focus with Tab shows them, and a
// mouse press takes them away again, also from a control that keeps the
// focus after it (the style alone would show them for good after one Tab).
TEST_F(Elements, FocusFramesShowOnlyWhileTheKeyboardMovesTheFocus)
{
    const auto &t = brevane_theme::theme();
    QPushButton *stake = ui::filledButton(QStringLiteral("Stake Now"), t.colorScheme.primary, window.get());
    auto *own = new QCheckBox(QStringLiteral("I want to send funds to my address"), window.get());
    // The box has a style sheet of its own, which Qt draws through a separate style wrapped round
    // the usual one, so the rule is tested on that path as well.
    own->setStyleSheet(QStringLiteral("QCheckBox { color: #ffffff; }"));
    window->layout()->addWidget(stake);
    window->layout()->addWidget(own);
    // Without an active window QApplication::focusWidget() is null and the focus checks could not
    // pass.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    flush();
    for (QWidget *control : {static_cast<QWidget *>(stake), static_cast<QWidget *>(own)}) {
        SCOPED_TRACE(control->metaObject()->className());
        // The click gives the control the focus by mouse, and the picture taken next is the
        // reference without a frame.
        QTest::mouseClick(control, Qt::LeftButton);
        flush();
        ASSERT_EQ(QApplication::focusWidget(), control);
        const QImage clicked = control->grab().toImage();

        // Tab moves the focus away and Backtab brings it back. The second key goes to whichever
        // widget has the focus by then, and the control ends up focused by keyboard.
        QTest::keyClick(control, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        flush();
        ASSERT_EQ(QApplication::focusWidget(), control);
        EXPECT_NE(control->grab().toImage(), clicked) << "no frame while the keyboard moves the focus";
        render(QStringLiteral("focus_frame_tab_") + control->metaObject()->className());

        // Twice: the box is ticked again, as when the first picture was taken.
        QTest::mouseClick(control, Qt::LeftButton);
        QTest::mouseClick(control, Qt::LeftButton);
        flush();
        ASSERT_EQ(QApplication::focusWidget(), control);
        EXPECT_EQ(control->grab().toImage(), clicked) << "the frame stayed after a click";
        render(QStringLiteral("focus_frame_click_") + control->metaObject()->className());
    }
}

TEST_F(Elements, KeypadRunsOnlyTheMatchingCallback)
{
    QStringList calls;
    // Builds a keypad that records each callback in one list, so the order and the absence of
    // calls can both be checked. The caller takes ownership of the keypad.
    auto make = [&calls](bool withLong) {
        ui::NumericKeyboard::Callbacks cb;
        cb.backspaceIcon = AssetsImagesGen::backspace.svg({.height = 24, .width = 24});
        cb.onBackspace = [&calls] { calls << QStringLiteral("back"); };
        if (withLong)
            cb.onBackspaceLong = [&calls] { calls << QStringLiteral("long"); };
        cb.onDot = [&calls] { calls << QStringLiteral("dot"); };
        cb.onDigit = [&calls](const QString &d) { calls << d; };
        return new ui::NumericKeyboard(cb);
    };
    std::unique_ptr<ui::NumericKeyboard> pad(make(true));
    QTest::mouseClick(pad->digitKey(0), Qt::LeftButton);
    QTest::mouseClick(pad->dotKey(), Qt::LeftButton);
    QTest::mouseClick(pad->backspaceKey(), Qt::LeftButton);
    // Presses and keeps the button down until the keypad no longer waits for a long press, then
    // releases. The keypad is captured through the owning pointer, so the same helper works after
    // it is replaced.
    auto holdBackspace = [&pad] {
        QTest::mousePress(pad->backspaceKey(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&pad] { return !pad->isLongPressPending(); }, 5000));
        QTest::mouseRelease(pad->backspaceKey(), Qt::LeftButton);
    };
    holdBackspace();
    // The single "back" comes from the click. The hold adds "long" and no second "back" on
    // release.
    EXPECT_EQ(calls, (QStringList{"0", "dot", "back", "long"}));

    calls.clear();
    // With no callback for the long press, holding the key runs nothing at all, not even the
    // ordinary backspace.
    pad.reset(make(false));
    holdBackspace();
    EXPECT_TRUE(calls.isEmpty()) << calls.join(',').toStdString();
}

TEST_F(Elements, AddressViewShowsLabelAvatarAndShortAddress)
{
    ui::AddressView view(AddType::From, QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94"));
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("From"));
    // Eight characters are kept at each end here, against five in Utils::shortForm().
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("address"))->text(), QStringLiteral("0x9858ef...ecaeda94"));
    EXPECT_NE(view.findChild<ui::AvatarGenerator *>(), nullptr);
}

// Serves pictures from a local server and gives the image loader an empty cache folder for each
// test, so no picture from an earlier test can answer a request.
class CachedImages : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(cache.isValid());
        // Set before a picture is asked for, or the loader would look in its usual folder.
        ui::ImageLoader::setCacheFolderForTests(cache.path());
        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        server = std::make_unique<QHttpServer>();
        server->route(QStringLiteral("/coin.png"), [this] {
            ++fetches;
            return QHttpServerResponse(QByteArrayLiteral("image/png"), png);
        });
        // A small file of a picture 5600 x 2800 pixels (62 MB decoded).
        QImage wide(5600, 2800, QImage::Format_RGB32);
        wide.fill(Qt::blue);
        QBuffer wideBuffer(&widePng);
        wideBuffer.open(QIODevice::WriteOnly);
        wide.save(&wideBuffer, "PNG");
        server->route(QStringLiteral("/wide.png"), [this] {
            ++fetches;
            return QHttpServerResponse(QByteArrayLiteral("image/png"), widePng);
        });
        server->route(QStringLiteral("/missing.png"),
                      [] { return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound); });
        // The body is 1024 bytes over the loader's limit, so it is meant to be refused for its
        // size. This route and the missing one do not count as fetches.
        server->route(QStringLiteral("/huge.png"), [] {
            return QHttpServerResponse(QByteArrayLiteral("image/png"), QByteArray(ui::ImageLoader::kMaxBytes + 1024, 'x'));
        });
        // The system picks a free port; 0 means that the server could not listen.
        port = server->listen(QHostAddress::LocalHost);
        ASSERT_NE(port, 0);
    }
    void TearDown() override
    {
        server.reset();
        ui::ImageLoader::setCacheFolderForTests({});
        UiTest::TearDown();
    }
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); }
    // Waits until loading has ended, whether well or badly; callers check the state themselves.
    static void settle(ui::NetworkPicture *picture)
    {
        EXPECT_TRUE(
            testing_support::waitUntil([picture] { return picture->state() != ui::NetworkPicture::State::Loading; }));
    }

    QTemporaryDir cache;
    QByteArray png;
    QByteArray widePng;
    std::unique_ptr<QHttpServer> server;
    quint16 port = 0;
    int fetches = 0;
};

TEST_F(CachedImages, CoinIconFallsBackToTheTickerAndShrinksIt)
{
    // Even without an address the icon starts as Loading and fails only once events have run.
    std::unique_ptr<ui::CoinIcon> empty(CachedImage::coinIcon(QString(), QStringLiteral("BRV"), 40, 40));
    EXPECT_EQ(empty->state(), ui::NetworkPicture::State::Loading);
    settle(empty.get());
    EXPECT_EQ(empty->state(), ui::NetworkPicture::State::Failed);

    // Fourteen letters do not fit into 24 px, so the ticker's size goes down to the minimum and no
    // further. "BRV" in 40 px stays above it.
    std::unique_ptr<ui::CoinIcon> longTicker(
        CachedImage::coinIcon(url("/missing.png"), QStringLiteral("VERYLONGTICKER"), 24, 24));
    settle(longTicker.get());
    EXPECT_EQ(longTicker->state(), ui::NetworkPicture::State::Failed);
    EXPECT_EQ(longTicker->fallbackPixelSize(), ui::CoinIcon::kMinFallbackPx);
    EXPECT_GT(empty->fallbackPixelSize(), ui::CoinIcon::kMinFallbackPx);
}

TEST_F(CachedImages, PicturesAreFetchedOnceThenServedFromDisk)
{
    std::unique_ptr<ui::CoinIcon> first(CachedImage::coinIcon(url("/coin.png"), QStringLiteral("BRV"), 32, 32));
    // Asked for while the first request is still open; both icons must be filled by that one
    // fetch.
    std::unique_ptr<ui::CoinIcon> twin(CachedImage::coinIcon(url("/coin.png"), QStringLiteral("BRV"), 32, 32));
    settle(first.get());
    settle(twin.get());
    EXPECT_EQ(first->state(), ui::NetworkPicture::State::Loaded);
    EXPECT_EQ(twin->state(), ui::NetworkPicture::State::Loaded);
    EXPECT_EQ(fetches, 1);
    EXPECT_TRUE(QFile::exists(ui::ImageLoader::instance().cacheFileFor(url("/coin.png"))));

    server.reset(); // from now on only the disk can answer
    std::unique_ptr<ui::CoinIcon> later(CachedImage::coinIcon(url("/coin.png"), QStringLiteral("BRV"), 32, 32));
    settle(later.get());
    EXPECT_EQ(later->state(), ui::NetworkPicture::State::Loaded);
}

// A picture is kept at the size it is shown, its proportions kept, whatever
// its file holds; two sizes of one address are fetched once.
TEST_F(CachedImages, APictureIsDecodedToTheSizeItIsShownAt)
{
    // The height comes before the width here: the box is 160 wide and 120 high. A picture of 5600
    // x 2800 is twice as wide as high, so it fits as 160 x 80, and as 40 x 20 in the square icon.
    std::unique_ptr<ui::NftImage> tile(CachedImage::imageNFT(url("/wide.png"), 120, 160.0));
    std::unique_ptr<ui::CoinIcon> icon(CachedImage::coinIcon(url("/wide.png"), QStringLiteral("W"), 40, 40));
    settle(tile.get());
    settle(icon.get());
    ASSERT_EQ(tile->state(), ui::NetworkPicture::State::Loaded);
    ASSERT_EQ(icon->state(), ui::NetworkPicture::State::Loaded);
    // Sizes are compared in device pixels, so the expected ones are scaled by the screen's ratio.
    const qreal ratio = tile->devicePixelRatioF();
    EXPECT_EQ(tile->image().size(), (QSizeF(160, 80) * ratio).toSize());
    EXPECT_EQ(icon->image().size(), (QSizeF(40, 20) * ratio).toSize());
    EXPECT_EQ(fetches, 1);

    // From the disk too; a picture smaller than its box keeps its own size.
    std::unique_ptr<ui::NftImage> again(CachedImage::imageNFT(url("/wide.png"), 60, 60.0));
    std::unique_ptr<ui::CoinIcon> small(CachedImage::coinIcon(url("/coin.png"), QStringLiteral("B"), 40, 40));
    settle(again.get());
    settle(small.get());
    EXPECT_EQ(again->image().size(), (QSizeF(60, 30) * ratio).toSize());
    // Neither enlarged to the box nor scaled by the screen's ratio.
    EXPECT_EQ(small->image().size(), QSize(8, 8));
    // One fetch for the wide picture and one for the coin.
    EXPECT_EQ(fetches, 2) << "the wide picture came from the disk";
}

TEST_F(CachedImages, NftPictureThatFailsShowsTheLoadersMessage)
{
    const std::pair<const char *, QString> cases[] = {
        {"/missing.png", QStringLiteral("Not Found")},
        {"/huge.png", QStringLiteral("Image too large")},
    };
    for (const auto &[path, message] : cases) {
        std::unique_ptr<ui::NftImage> nft(CachedImage::imageNFT(url(path), 120, 160.0));
        settle(nft.get());
        EXPECT_EQ(nft->state(), ui::NetworkPicture::State::Failed) << path;
        EXPECT_TRUE(nft->error().contains(message)) << nft->error().toStdString();
        // The box keeps its full size after a failure, so the page around it does not move.
        EXPECT_EQ(nft->size(), QSize(160, 120)) << path;
    }
}
