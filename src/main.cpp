#include <QApplication>
#include <QMessageBox>

#include "app/shell/MainWindow.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/PinStore.h"
#include "core/storage/Storage.h"
#include "ui/pin/PasswordManager.h"
#include "ui/theme/AppStyle.h"

namespace {
// Tells the user why the wallet cannot start. The box runs under the
// application's own event loop (no modal loop of its own); closing it ends
// the run.
int startFailed(QApplication &app, const QString &error)
{
    auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Brevane Wallet"), error, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, &app, &QCoreApplication::quit);
    box->show();
    app.exec();
    return 1;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brevane"));
    QApplication::setApplicationName(QStringLiteral("Brevane Wallet"));
    QApplication::setApplicationVersion(QStringLiteral(WALLET_VERSION));

    const QString settingsError = InstallSettings::instance().load();
    if (!settingsError.isEmpty())
        return startFailed(app, settingsError);

    const QString storageError = openStorage();
    if (!storageError.isEmpty())
        return startFailed(app, storageError);
    PasswordManager::instance().setStoredPinSource(&PinStore::readPin);

    brevane_theme::applyTheme();
    int code = 0;
    {
        MainWindow window;
        window.show();
        code = app.exec();
    }
    // Pending changes reach the file before the process ends.
    closeStorage();
    return code;
}
