/*
 * Brings the application up step by step and takes it down again in dependency order. run() shows
 * the main window first, because the problems that openData() collects are presented in that
 * window's overlay, and it reaches startServices() and the splash route only when
 * presentStartupProblems() allows it. The icon copy, the update check and the follow-up of an
 * earlier run are started without being waited for. The destructor repeats stop(), takes the
 * services out of the Registry before deleting them, and closes the store last.
 */
#include "app/startup/AppStartup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>

#include "app/routes/AppPages.h"
#include "app/routing/FirstFrame.h"
#include "app/shell/MainWindow.h"
#include "app/startup/EarlierRun.h"
#include "app/update/UpdateCheck.h"
#include "app/update/UpdateNotice.h"
#include "core/common/Async.h"
#include "core/common/Registry.h"
#include "core/settings/AppPaths.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/PinStore.h"
#include "core/storage/Storage.h"
#include "store/api/ApiService.h"
#include "store/startup/DataFolderStartup.h"
#include "ui/pin/PasswordManager.h"
#include "ui/theme/AppStyle.h"

namespace {
// The task body of the periodic history import: starts one import.
QCoro::Task<void> startHistoryImport(QPointer<DBController> db)
{
    if (db)
        async::startDetached(db->updateTrxData(), QStringLiteral("Update Trx Data"));
    co_return;
}

// Removes the entry for T only while it still points to this very object, so an entry that another
// owner has put there since stays. A null object, as when start-up ended before the services were
// made, changes nothing.
template <typename T>
void unregister(T *object)
{
    if (object && Registry::find<T>() == object)
        Registry::remove<T>();
}
} // namespace

QCoro::Task<void> saveIcon()
{
    QFile asset(QStringLiteral(":/assets/imgs/app_icon.ico"));
    if (!asset.open(QIODevice::ReadOnly)) {
        Log::write(QStringLiteral("Save Icon :: the icon asset is missing"));
        co_return;
    }
    const QByteArray bytes = asset.readAll();
    const QString path = QDir(app_paths::dataFolder()).filePath(QStringLiteral("app_icon.ico"));
    // The lambda carries its own copies because it runs on another thread. QSaveFile writes to a
    // temporary file and replaces the target only in commit(), so a failed or short write leaves
    // an older icon as it was.
    auto write = [bytes, path] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return file.errorString();
        return QString();
    };
    const QString error = co_await async::offThread(std::move(write));
    if (!error.isEmpty())
        Log::write(QStringLiteral("Save Icon Error == ") + error);
}

AppStartup::AppStartup(StartupOptions options, QObject *parent) : QObject(parent), m_options(std::move(options)) {}

AppStartup::~AppStartup()
{
    stop();
    // The entries go before the objects, so that no lookup can return a pointer to a deleted
    // service.
    unregister(m_api.get());
    unregister(m_db.get());
    m_api.reset();
    m_db.reset();
    if (m_storageOpened)
        closeStorage();
}

// A normal end runs this twice, from runApplication() and again from the destructor, so each step
// must bear repeating: the window pointer is null the second time, while onClose() is called again
// on the same controller.
void AppStartup::stop()
{
    if (m_scheduler)
        m_scheduler->stop();
    m_window.reset();
    if (m_db)
        m_db->onClose();
}

QCoro::Task<bool> AppStartup::run()
{
    // This object may be destroyed while a dialog is open, so the guard is tested after the wait,
    // before a member is touched.
    QPointer<AppStartup> self(this);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    brevane_theme::applyTheme();

    m_window = std::make_unique<MainWindow>(AppPages::routes());
    m_window->show();

    const QList<StartupProblem> problems = openData();
    // The first blocking problem sets the exit code, and its dialog is also the last one shown.
    // Another running copy, for instance, turns the default 1 into 0.
    for (const StartupProblem &problem : problems) {
        if (!problem.canContinue) {
            m_exitCode = problem.exitCode;
            break;
        }
    }
    const bool goOn = co_await presentStartupProblems(problems, m_window->overlay());
    if (!self || !goOn)
        co_return false;

    async::startDetached(saveIcon(), QStringLiteral("Save Icon"));
    startServices();
    m_window->navigator()->push(app_routes::splash);
    co_return true;
}

QList<StartupProblem> AppStartup::openData()
{
    // The folder's lock, the installation settings and the key-value store,
    // in one step that refuses to go on over another copy's data or to make
    // new secrets while data encrypted with the old ones exists.
    const startup::DataFolderReport report = startup::openDataFolder();
    QList<StartupProblem> problems = problemsOf(report);
    // Leaving here keeps m_storageOpened false, so the destructor does not call closeStorage(),
    // and no update check is made.
    if (report.outcome != startup::DataFolderReport::Outcome::Ready)
        return problems;
    m_storageOpened = true;
    PasswordManager::instance().setStoredPinSource(&PinStore::readPin);

    const QString version = QApplication::applicationVersion();
    const QString webHost = InstallSettings::instance().makerWebHost();
    m_update = new UpdateCheck(UpdateCheck::feedUrl(webHost), version, this);
    // A timed check can announce a version long after this call, and stop() deletes the window
    // while the check lives on as a child of this object.
    QPointer<MainWindow> window(m_window.get());
    connect(m_update, &UpdateCheck::updateAvailable, this,
            [window, version, webHost](const AppCastItem &item) { showUpdateNotice(window, item, version, webHost); });
    m_update->checkNow();
    m_update->setInterval(m_options.updateInterval);

    if (m_options.problems)
        problems += m_options.problems();
    return problems;
}

void AppStartup::startServices()
{
    m_db = std::make_unique<DBController>(constructDb());
    m_db->setIntervals(m_options.refresh);
    // Registered before the end of this method, where earlier_run::resume() looks the controller
    // up and does nothing without it.
    Registry::put<DBController>(m_db.get());
    DBController *db = m_db.get();
    afterNextFrame(m_window.get(), db, [db] { db->onReady(); });

    m_api = std::make_unique<ApiService>();
    Registry::put<ApiService>(m_api.get());
    m_db->setApiService(m_api.get()); // before the ready step, which runs after the frame

    m_scheduler = new PeriodicTaskScheduler(
        m_options.historyTask, [db = QPointer<DBController>(db)] { return startHistoryImport(db); }, this);
    m_scheduler->start();
    // What an earlier run left unfinished: its stopped replacements, then
    // the sends it left pending, followed to their receipts.
    async::startDetached(earlier_run::resume(), QStringLiteral("Pending sends"));
}
