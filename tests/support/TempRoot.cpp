/*
 * Swaps process-wide state, the application paths and the shared settings, for test values and
 * back. The destructor goes to the real root, not to the one before, so two instances must not
 * overlap.
 */
#include "support/TempRoot.h"

#include <QDir>

#include "core/settings/AppPaths.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/DataFolder.h"

namespace testing_support {

TempRoot::TempRoot()
{
    app_paths::setRootForTests(m_dir.path());
    auto &settings = InstallSettings::instance();
    settings.resetToDefaults();
    settings.setValue(QStringLiteral("installationSecretKey"), QString::fromLatin1(kSecretKey));
    settings.setValue(QStringLiteral("pinPassPhrase"), QString::fromLatin1(kPinPassPhrase));
}

TempRoot::~TempRoot()
{
    // Done before m_dir goes, so the paths no longer lead into a removed folder.
    app_paths::setRootForTests(QString());
    InstallSettings::instance().resetToDefaults();
}

QString TempRoot::dataFolder() const
{
    return app_paths::dataFolder();
}

bool TempRoot::removeDataFolder() const
{
    data_folder::releaseWithin(dataFolder());
    return QDir(dataFolder()).removeRecursively();
}

} // namespace testing_support
