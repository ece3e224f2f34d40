#pragma once
// Start-up: the steps `main` runs, in this order, and the objects that live
// for the whole run.
//  1. the main window, fixed at 1000 x 600 without a maximise button;
//  2. the data folder claimed (one running copy), the installation settings
//     and the key-value store, opened and held as the global `storage`;
//  3. the update check: now, then every hour; never waited for;
//     then the start-up problems, each in a dialog; a blocking one ends here;
//  4. the copy of the application icon into the data folder, not waited for;
//  5. the database and DBController, registered; its ready step (the
//     background refresh and one history import) runs after the first frame;
//  6. ApiService, registered, and given to DBController for its runs;
//  7. the periodic history import "BrevaneWallet", started (first run at once);
//  8. the root route "/splash".
#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

#include "app/startup/StartupProblems.h"
#include "core/common/PeriodicTaskScheduler.h"
#include "store/DBController.h"

class ApiService;
class MainWindow;
class UpdateCheck;

struct StartupOptions
{
    // Problems shown after those of the data folder (tests add their own).
    std::function<QList<StartupProblem>()> problems;
    DBController::Intervals refresh = {};
    PeriodicTaskScheduler::Settings historyTask = {QStringLiteral("BrevaneWallet")};
    std::chrono::milliseconds updateInterval{3600000};
};

class AppStartup : public QObject
{
    Q_OBJECT
public:
    explicit AppStartup(StartupOptions options = {}, QObject *parent = nullptr);
    // Ends what run() started: stop(), then the services leave the Registry
    // and go, and the store writes its last changes.
    ~AppStartup() override;

    // The first part of the end: the scheduler stops, the window closes with
    // its routes, and the store's background work stops. The services and
    // the store stay until the object goes (see run_end).
    void stop();

    // Completes with true once the splash is shown, false when start-up ended
    // at a problem (after the user closed its dialog).
    [[nodiscard]] QCoro::Task<bool> run();
    // The exit code of a run that start-up ended at a problem.
    int exitCode() const { return m_exitCode; }

    MainWindow *window() const { return m_window.get(); }
    UpdateCheck *updateCheck() const { return m_update; }
    DBController *dbController() const { return m_db.get(); }
    ApiService *apiService() const { return m_api.get(); }
    PeriodicTaskScheduler *scheduler() const { return m_scheduler; }

private:
    QList<StartupProblem> openData();
    void startServices();

    StartupOptions m_options;
    std::unique_ptr<MainWindow> m_window;
    UpdateCheck *m_update = nullptr;
    std::unique_ptr<DBController> m_db;
    std::unique_ptr<ApiService> m_api;
    PeriodicTaskScheduler *m_scheduler = nullptr;
    bool m_storageOpened = false;
    int m_exitCode = 1;
};

// Copies the asset "assets/imgs/app_icon.ico" into the data folder as
// "app_icon.ico", replacing an older copy.
QCoro::Task<void> saveIcon();
