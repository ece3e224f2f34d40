#include <QApplication>
#include <QMessageBox>

#include "app/shell/MainWindow.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/PinStore.h"
#include "core/storage/Storage.h"
#include "ui/pin/PasswordManager.h"
#include "ui/theme/AppStyle.h"

namespace {
int startFailed(const QString &error)
{
    QMessageBox::critical(nullptr, QStringLiteral("Brevane Wallet"), error);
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
        return startFailed(settingsError);

    const QString storageError = openStorage();
    if (!storageError.isEmpty())
        return startFailed(storageError);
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
