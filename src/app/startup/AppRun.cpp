#include "app/startup/AppRun.h"

#include <QApplication>

#include "app/shell/AppExit.h"
#include "core/common/Async.h"
#include "core/common/RunEnd.h"

namespace {
QCoro::Task<void> start(AppStartup *startup)
{
    // Start-up that stopped at a problem ends the run once its dialog closed.
    if (!co_await startup->run())
        exitApplication(startup->exitCode());
}
} // namespace

int runApplication(StartupOptions options)
{
    int code = 0;
    {
        AppStartup startup(std::move(options));
        // Inside the event loop, so that ending the run always reaches it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&startup] { async::startDetached(start(&startup), QStringLiteral("Start-up")); },
            Qt::QueuedConnection);
        code = QApplication::exec();
        startup.stop();
        run_end::finish();
    } // the services and the store go
    // What they left to be deleted later, before the application object goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
