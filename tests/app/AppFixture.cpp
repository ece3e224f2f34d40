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
#include "core/settings/AppPaths.h"
#include "core/storage/Storage.h"
#include "support/LossyNode.h"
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

void AppTest::click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    const QPoint pos = widget->mapTo(window.get(), widget->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
    flush();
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
    auto *title = inTopLayer<QLabel>(QStringLiteral("title"));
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

void AppTest::pressEsc()
{
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    flush();
}

StoreAppTest::StoreAppTest() : StoreAppTest(std::function<void()>()) {}

StoreAppTest::StoreAppTest(const std::function<void()> &beforeStore)
{
    if (beforeStore)
        beforeStore();
    EXPECT_EQ(openStorage(), QString());
    db = std::make_unique<DBController>(constructDb());
    Registry::put<DBController>(db.get());
    run(db->getAllChain()); // opens and seeds the file
}

StoreAppTest::~StoreAppTest()
{
    window.reset();
    flush();
    Registry::remove<DBController>();
    db.reset();
    closeStorage();
    PasswordManager::instance().setStoredPinSource({});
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

} // namespace app_test
