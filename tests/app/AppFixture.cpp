#include "AppFixture.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>

#include "app/modules/splash/SplashController.h"
#include "app/routes/AppPages.h"
#include "core/common/Registry.h"
#include "core/settings/AppPaths.h"
#include "core/storage/Storage.h"
#include "ui/pin/PasswordManager.h"
#include "ui/theme/AppStyle.h"
#include "ui/toast/BrevaneToast.h"

namespace app_test {

bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        testing_support::spinFor(5);
    }
    return true;
}

void flush()
{
    testing_support::spinFor(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString closedOrigin()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void saveRender(QWidget &widget, const QString &name)
{
    const QString dir = QStringLiteral(WALLET_BINARY_DIR "/renders");
    QDir().mkpath(dir);
    const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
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

QString AppTest::topDialogTitle() const
{
    auto *title = inTopLayer<QLabel>(QStringLiteral("title"));
    return title ? title->text() : QString();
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
    if (!m_connection.isEmpty()) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QList<QStringList> StoreAppTest::rows(const QString &sql)
{
    if (m_connection.isEmpty()) {
        m_connection = QStringLiteral("app-test-raw");
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        raw.setDatabaseName(QDir(app_paths::dataFolder()).filePath(Database::fileName()));
        EXPECT_TRUE(raw.open());
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    QList<QStringList> out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out << row;
    }
    return out;
}

void StoreAppTest::exec(const QString &sql)
{
    rows(sql);
}

} // namespace app_test
