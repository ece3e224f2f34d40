#include "AppFixture.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>

#include <algorithm>

#include "app/modules/splash/SplashController.h"
#include "app/routes/AppPages.h"
#include "core/common/Registry.h"
#include "core/eth/SentBytes.h"
#include "core/settings/AppPaths.h"
#include "core/storage/Storage.h"
#include "support/LossyNode.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/pin/PasswordManager.h"
#include "ui/pin/PinKeyboard.h"
#include "ui/pin/PinSheets.h"
#include "ui/theme/AppStyle.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/widgets/Header.h"

namespace app_test {

namespace {

// Notes the first paint request of each window it watches.
class FrameWatch : public QObject
{
public:
    QSet<QObject *> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            painted.insert(watched);
        return false;
    }
};

// Waits until every shown window has drawn a frame and what was queued
// behind it ran: a screen's controller gets ready after its first frame.
void awaitNextFrame()
{
    FrameWatch watch;
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) {
            w->installEventFilter(&watch);
            w->update();
            windows.append(w);
        }
    if (windows.isEmpty())
        return;
    testing_support::waitUntil([&] {
        return std::all_of(windows.cbegin(), windows.cend(), [&](const QPointer<QWidget> &w) {
            return !w || !w->isVisible() || watch.painted.contains(w.data());
        });
    });
    bool behind = false;
    QMetaObject::invokeMethod(
        &watch, [&behind] { behind = true; }, Qt::QueuedConnection);
    testing_support::waitUntil([&behind] { return behind; });
    for (const QPointer<QWidget> &w : std::as_const(windows))
        if (w)
            w->removeEventFilter(&watch);
}

} // namespace

void flush()
{
    // A frame (and what waits for it), then whatever else is there to handle
    // at once, for at most 20 ms. A fixed 20 ms sleep here added a minute to
    // the suite and on a loaded machine still ended before the frame came.
    awaitNextFrame();
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer clock;
    clock.start();
    while (dispatcher->processEvents(QEventLoop::AllEvents) && clock.elapsed() < 20) {}
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool afterReads(const testing_support::LossyNode &node, int reads)
{
    const auto count = [&node] { return node.callsMentioning(QStringLiteral("eth_getTransactionCount")); };
    const int before = count();
    return spinUntil([&] { return count() >= before + reads; });
}

eth::SentFollowTimings onlyAWatchReadsSoon()
{
    eth::SentFollowTimings timings;
    timings.firstPause = std::chrono::milliseconds(50);
    timings.longestPause = std::chrono::hours(1);
    return timings;
}

void saveRender(QWidget &widget, const QString &name)
{
    const QString dir = QStringLiteral(WALLET_BINARY_DIR "/renders");
    QDir().mkpath(dir);
    const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    // Layouts asked for since the last pass are done first, as a window's
    // event loop does before it paints.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(widget.grab().save(file)) << file.toStdString();
}

namespace {
const QStringList kSchemes{"http", "https", "file", "ftp", "javascript", "mailto"};
} // namespace

LinkRecorder::LinkRecorder()
{
    for (const QString &scheme : kSchemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

LinkRecorder::~LinkRecorder()
{
    for (const QString &scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

AppTest::AppTest()
{
    brevane_theme::applyTheme();
    ui::OverlayHost::setTimings({0, 0});
}

AppTest::~AppTest()
{
    window.reset();
    flush();
    ui::OverlayHost::setTimings({});
    SplashController::setDelay(std::chrono::milliseconds(3000));
}

MainWindow &AppTest::openWindow(QList<RouteDef> routes)
{
    window = std::make_unique<MainWindow>(std::move(routes));
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
}

MainWindow &AppTest::openWindow()
{
    return openWindow(AppPages::routes());
}

namespace {

QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    const QString name = w->objectName();
    const ui::OverlayEntry *layer = ui::OverlayEntry::enclosing(w);
    return QString::fromLatin1(w->metaObject()->className())
           + (name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name))
           + (layer && layer != w ? QStringLiteral(" (on an overlay layer)") : QString());
}

} // namespace

// Why a press at the centre of `widget` would not reach it ("" when it would).
// Layouts asked for are done first, as the window does before the frame a
// user sees.
QString AppTest::missedBy(QWidget *widget, QPoint *at) const
{
    if (!widget)
        return QStringLiteral("no widget");
    if (!window || widget->window() != window.get())
        return describe(widget) + QStringLiteral(" is not in the main window");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!widget->isVisible())
        return describe(widget) + QStringLiteral(" is hidden");
    const QPoint pos = widget->mapTo(window.get(), widget->rect().center());
    QWidget *hit = window->childAt(pos);
    if (hit != widget && !widget->isAncestorOf(hit))
        return describe(widget) + QStringLiteral(" is covered by ") + describe(hit);
    if (at)
        *at = pos;
    return {};
}

void AppTest::press(const QPoint &pos)
{
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
    flush();
}

void AppTest::click(QWidget *widget)
{
    QPoint pos;
    const QString missed = missedBy(widget, &pos);
    ASSERT_TRUE(missed.isEmpty()) << "click refused: " << missed.toStdString();
    press(pos);
}

bool AppTest::clickIfShown(QWidget *widget)
{
    QPoint pos;
    if (!missedBy(widget, &pos).isEmpty())
        return false;
    press(pos);
    return true;
}

void AppTest::clickCovered(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << describe(widget).toStdString() << " is hidden";
    const QPoint pos = widget->mapTo(window.get(), widget->rect().center());
    QWidget *hit = window->childAt(pos);
    ASSERT_TRUE(hit && ui::OverlayEntry::enclosing(hit))
        << describe(widget).toStdString() << " is not covered by an overlay but by " << describe(hit).toStdString();
    press(pos);
}

bool AppTest::clickUntil(const std::function<QWidget *()> &find, const std::function<bool()> &done)
{
    QPointer<QWidget> pressed;
    return spinUntil([&] {
        if (done())
            return true;
        // A widget still shown after its press is answering it; one a rebuild
        // took (or that was never pressed) is looked up and clicked again.
        if (pressed && pressed->isVisible())
            return false;
        // Held before the press: the press itself may rebuild and delete it.
        QPointer<QWidget> w = find();
        if (clickIfShown(w))
            pressed = w;
        return done();
    });
}

void AppTest::clickInTopLayer(const QString &name)
{
    auto *button = inTopLayer<QPushButton>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    click(button);
}

ui::PinSheet *AppTest::pinSheet() const
{
    return topContent<ui::PinSheet>();
}

void AppTest::typePin(const QString &digits)
{
    ASSERT_NE(pinSheet(), nullptr);
    for (QChar digit : digits)
        click(pinSheet()->keyboard()->digitKey(digit.digitValue()));
}

void AppTest::typeOnSheet(const QString &title, const QString &digits)
{
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; })) << title.toStdString();
    ASSERT_EQ(pinSheet()->titleText(), title);
    typePin(digits);
    flush();
}

void AppTest::closeSheet(const QString &title)
{
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    ASSERT_EQ(pinSheet()->titleText(), title);
    click(pinSheet()->header()->backButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() == nullptr; }));
}

QString AppTest::topDialogTitle() const
{
    // The layer's first label of that name: a PIN sheet's header has a
    // title label of its own after the sheet's.
    ui::OverlayEntry *top = window ? window->overlay()->top() : nullptr;
    auto *title = top ? top->findChild<QLabel *>(QStringLiteral("title")) : nullptr;
    return title ? title->text() : QString();
}

QString AppTest::answerLost(const QString &pin, const testing_support::LossyNode &node, const ToastLog &toasts)
{
    if (!spinUntil([this] { return pinSheet() != nullptr; }))
        return {};
    const qsizetype sent = node.sent().size();
    typePin(pin);
    if (!spinUntil([&] { return node.sent().size() == sent + 1; }))
        return {};
    const QString own = node.sent().last();
    if (!spinUntil([&] { return toasts.saysFollowed(own); }))
        return {};
    flush();
    return own;
}

bool AppTest::loadingOnTop() const
{
    ui::OverlayEntry *top = window ? window->overlay()->top() : nullptr;
    return top && top->kind() == ui::OverlayKind::Loading;
}

QString AppTest::waitNotice() const
{
    auto *wait = topContent<ui::NoticeLoadingDialog>();
    return wait ? wait->notice()->text() : QString();
}

QWidget *AppTest::backArrow() const
{
    QWidget *page = window ? window->navigator()->currentPage() : nullptr;
    auto *header = page ? page->findChild<ui::Header *>() : nullptr;
    return header ? header->backButton() : nullptr;
}

void AppTest::leaveWait(Leave way, QWidget *back)
{
    ui::OverlayEntry *top = window->overlay()->top();
    ASSERT_NE(top, nullptr) << "no wait to leave";
    switch (way) {
    case Leave::Esc:
        QTest::keyClick(top, Qt::Key_Escape);
        break;
    case Leave::TapBeside: {
        const QRect card = top->contentRect();
        QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(card.left() / 2, card.center().y()));
        break;
    }
    case Leave::BackArrow:
        clickCovered(back ? back : backArrow());
        break;
    }
}

void AppTest::pressEsc()
{
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    flush();
}

StoreAppTest::StoreAppTest() : StoreAppTest(std::function<void()>()) {}

StoreAppTest::StoreAppTest(const std::function<void()> &beforeStore) : m_usualFollow(eth::sentFollowTimings())
{
    eth::sentFollowTimings().firstPause = std::chrono::milliseconds(20);
    eth::sentFollowTimings().longestPause = std::chrono::milliseconds(250);
    if (beforeStore)
        beforeStore();
    EXPECT_EQ(openStorage(), QString());
    db = std::make_unique<DBController>(constructDb());
    Registry::put<DBController>(db.get());
    run(db->getAllChain()); // opens and seeds the file
}

void StoreAppTest::restartStores()
{
    window.reset();
    flush();
    Registry::remove<DBController>();
    db.reset();
    flush(); // what followed a transaction for the store ends with it
    m_raw.reset();
    closeStorage();
    eth::SentBytes::clear(); // what the run kept in memory goes with it
    EXPECT_EQ(openStorage(), QString());
    db = std::make_unique<DBController>(constructDb());
    Registry::put<DBController>(db.get());
    run(db->getAllChain());
}

StoreAppTest::~StoreAppTest()
{
    window.reset();
    flush();
    Registry::remove<DBController>();
    db.reset();
    flush(); // what followed a transaction for the store ends with it
    closeStorage();
    PasswordManager::instance().setStoredPinSource({});
    eth::sentFollowTimings() = m_usualFollow;
    m_raw.reset();
}

QList<QStringList> StoreAppTest::rows(const QString &sql)
{
    if (!m_raw)
        m_raw.emplace(QDir(app_paths::dataFolder()).filePath(Database::fileName()));
    return m_raw->textRows(sql);
}

void StoreAppTest::exec(const QString &sql)
{
    rows(sql);
}

void StoreAppTest::reachOwnChainThrough(const QString &url)
{
    exec(QStringLiteral("UPDATE chain SET primaryRPCUrl = '%1' WHERE chainId = '9898'").arg(url));
}

} // namespace app_test
