#include "core/storage/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace data_folder {

namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

// The locks this process holds, by folder; never released before exit.
struct Held
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<QLockFile>> locks;
};

Held &held()
{
    static Held instance;
    return instance;
}

QString folderError(const QString &what, const QString &folder)
{
    return what + QStringLiteral(": ") + QDir::toNativeSeparators(folder);
}

constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

bool narrowTo(const QString &path, QFileDevice::Permissions wanted)
{
    return (QFile::permissions(path) & kOthers) == 0 || QFile::setPermissions(path, wanted);
}

bool ownerOnlyFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir()) {
        QDir dir;
        dir.mkpath(QFileInfo(folder).absolutePath());
        dir.mkdir(folder, kOwnerFolder); // another copy may make it meanwhile: checked below
    }
    return QFileInfo(folder).isDir() && narrowTo(folder, kOwnerFolder);
}

} // namespace

Claim claim(const QString &folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    Held &h = held();
    QMutexLocker locker(&h.mutex);
    if (!ownerOnlyFolder(path))
        return {ClaimResult::Failed, folderError(QStringLiteral("Cannot create or protect the data folder"), path)};
    if (h.locks.contains(path))
        return {ClaimResult::Claimed, {}};

    const QString lockPath = QDir(path).filePath(kLockFileName);
    auto lock = std::make_shared<QLockFile>(lockPath);
    // A live owner is told apart by its process and its lock on the file,
    // never by the file's age: the wallet holds the lock for hours.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return {ClaimResult::HeldByAnother,
                    QStringLiteral("Brevane Wallet is already open with this data folder (%1). Switch to the open "
                                   "window, or close it before starting the wallet again.")
                        .arg(QDir::toNativeSeparators(path))};
        return {ClaimResult::Failed, folderError(QStringLiteral("Cannot lock the data folder"), path)};
    }
    QFile::setPermissions(lockPath, kOwnerFile);
    h.locks.insert(path, std::move(lock));
    return {ClaimResult::Claimed, {}};
}

QString ownerOnlyFile(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile) && !QFileInfo::exists(path))
            return QStringLiteral("Cannot create ") + QDir::toNativeSeparators(path) + QStringLiteral(": ")
                   + file.errorString();
    }
    return narrowFile(path);
}

QString narrowFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    if (narrowTo(path, kOwnerFile))
        return {};
    return QStringLiteral("Cannot make ") + QDir::toNativeSeparators(path) + QStringLiteral(" owner-only");
}

} // namespace data_folder
