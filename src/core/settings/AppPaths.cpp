#include "core/settings/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString &testRoot()
{
    static QString root;
    return root;
}
} // namespace

namespace AppPaths {

QString dataFolder()
{
    if (!testRoot().isEmpty())
        return QDir(testRoot()).filePath(QStringLiteral("Brevane/wallet"));
    QDir support(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    support.cdUp();
    support.cdUp();
    return QDir::cleanPath(support.filePath(QStringLiteral("Brevane/wallet")));
}

QString settingsFile()
{
    if (!testRoot().isEmpty())
        return QDir(testRoot()).filePath(QStringLiteral("config/installation.json"));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("Brevane/installation.json"));
}

void setRootForTests(const QString &root)
{
    testRoot() = root;
}

} // namespace AppPaths
