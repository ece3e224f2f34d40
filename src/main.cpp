#include <QApplication>
#include <QMessageBox>

#include "app/shell/MainWindow.h"
#include "core/settings/InstallSettings.h"
#include "ui/theme/AppStyle.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brevane"));
    QApplication::setApplicationName(QStringLiteral("Brevane Wallet"));
    QApplication::setApplicationVersion(QStringLiteral(WALLET_VERSION));

    const QString settingsError = InstallSettings::instance().load();
    if (!settingsError.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Brevane Wallet"), settingsError);
        return 1;
    }

    brevane_theme::applyTheme();
    MainWindow window;
    window.show();
    return app.exec();
}
