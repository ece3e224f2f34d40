#include <QApplication>

#include "app/shell/AppExit.h"
#include "app/startup/AppStartup.h"
#include "core/common/Async.h"

namespace {
QCoro::Task<void> start(AppStartup *startup)
{
    // Start-up that stopped at a problem ends the run once its dialog closed.
    if (!co_await startup->run())
        exitApplication(startup->exitCode());
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brevane"));
    QApplication::setApplicationName(QStringLiteral("Brevane Wallet"));
    QApplication::setApplicationVersion(QStringLiteral(WALLET_VERSION));

    AppStartup startup;
    // Inside the event loop, so that ending the run always reaches it.
    QMetaObject::invokeMethod(
        &app, [&startup] { async::startDetached(start(&startup), QStringLiteral("Start-up")); }, Qt::QueuedConnection);
    return app.exec();
}
