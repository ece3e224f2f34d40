/*
 * Creates the QApplication, names it, then runs runApplication and returns its result as the
 * process's exit code.
 */
#include <QApplication>

#include "app/startup/AppRun.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brevane"));
    QApplication::setApplicationName(QStringLiteral("Brevane Wallet"));
    QApplication::setApplicationVersion(QStringLiteral(WALLET_VERSION));
    return runApplication();
}
