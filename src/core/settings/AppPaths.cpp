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

namespace app_paths {

QString dataFolder()
{
    if (!testRoot().isEmpty())
        return QDir(testRoot()).filePath(QStringLiteral("Brevane/wallet"));
    // By path, not QDir::cdUp: cdUp refuses a folder that does not exist yet,
    // which would move the data folder once the support folder appears.
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir::cleanPath(support + QStringLiteral("/../../Brevane/wallet"));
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

} // namespace app_paths
