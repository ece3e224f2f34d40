/*
 * Keeps data folders and files to their owner, holds one lock file per claimed folder, and puts
 * write failures into words. claim() prepares the folder, then takes its lock and stores it in a
 * process-wide map behind a mutex; releaseWithin() drops entries from that map. When a folder
 * cannot be made or locked, writeFailureCause() probes the disk and describeWriteFailure() picks
 * the text. The folder and file helpers can be used without a claim.
 */
#include "core/storage/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace data_folder {

namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder needs the execute bit as well, or its owner could not open anything inside it.
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

// The locks this process holds, by folder; released at exit (or by
// releaseWithin() for a scratch folder).
struct Held
{
    // Held over the whole of claim(), so two threads cannot both find a folder unclaimed and try
    // its lock.
    QMutex mutex;
    // Keyed by absolute, cleaned path. The map is the lasting owner of the lock objects:
    // destroying one unlocks the folder and removes its file.
    QHash<QString, std::shared_ptr<QLockFile>> locks;
};

Held &held()
{
    static Held instance;
    return instance;
}

// Gives, for example, "Cannot lock the data folder: /data/w (the disk is full)"; without a cause
// the brackets are left out.
QString folderError(const QString &what, const QString &folder, const QString &cause = {})
{
    return what + QStringLiteral(": ") + QDir::toNativeSeparators(folder)
           + (cause.isEmpty() ? QString() : QStringLiteral(" (") + cause + u')');
}

constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

bool narrowTo(const QString &path, QFileDevice::Permissions wanted)
{
    // Touches the mode only when group or others have some right: 0640 is set to `wanted`, 0400
    // stays as it is. A missing path reads as no rights and so passes, which is why callers test
    // for existence first.
    return (QFile::permissions(path) & kOthers) == 0 || QFile::setPermissions(path, wanted);
}

bool makeOwnerOnlyFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir()) {
        QDir dir;
        // Missing parents get the usual umask modes; the owner-only mode is for the last folder.
        // Both results are ignored because the isDir() test below decides.
        dir.mkpath(QFileInfo(folder).absolutePath());
        dir.mkdir(folder, kOwnerFolder); // another copy may make it meanwhile: checked below
    }
    return QFileInfo(folder).isDir() && narrowTo(folder, kOwnerFolder);
}

} // namespace

Claim claim(const QString &folder)
{
    // One spelling per folder: "data" and "data/" must give the same key, here and in
    // releaseWithin().
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    Held &h = held();
    QMutexLocker locker(&h.mutex);
    if (!makeOwnerOnlyFolder(path))
        return {ClaimResult::Failed,
                folderError(QStringLiteral("Cannot create or protect the data folder"), path, writeFailureCause(path))};
    // Must come before tryLock(): a second QLockFile on the same file would fail even within this
    // process, and the wallet would report itself as another copy.
    if (h.locks.contains(path))
        return {ClaimResult::Claimed, {}};

    const QString lockPath = QDir(path).filePath(kLockFileName);
    auto lock = std::make_shared<QLockFile>(lockPath);
    // A live owner is told apart by its process and its lock on the file,
    // never by the file's age: the wallet holds the lock for hours.
    lock->setStaleLockTime(0);
    // Does not wait. LockFailedError means somebody holds the lock; other errors mean the file
    // could not be made, and those get a cause.
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return {ClaimResult::HeldByAnother,
                    QStringLiteral("Brevane Wallet is already open with this data folder (%1). Switch to the open "
                                   "window, or close it before starting the wallet again.")
                        .arg(QDir::toNativeSeparators(path))};
        QString cause = writeFailureCause(path);
        if (cause.isEmpty())
            cause = QStringLiteral("its lock file %1 cannot be made").arg(QDir::toNativeSeparators(lockPath));
        return {ClaimResult::Failed, folderError(QStringLiteral("Cannot lock the data folder"), path, cause)};
    }
    // The result is ignored: the lock holds whatever the file's mode.
    QFile::setPermissions(lockPath, kOwnerFile);
    h.locks.insert(path, std::move(lock));
    return {ClaimResult::Claimed, {}};
}

void releaseWithin(const QString &root)
{
    const QString path = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    Held &h = held();
    QMutexLocker locker(&h.mutex);
    for (auto it = h.locks.begin(); it != h.locks.end();) {
        // The added slash keeps siblings apart: for /tmp/a this releases /tmp/a and /tmp/a/b but
        // not /tmp/ab.
        if (it.key() == path || it.key().startsWith(path + u'/'))
            it = h.locks.erase(it); // the QLockFile goes: its file is removed
        else
            ++it;
    }
}

QString ownerOnlyFolder(const QString &folder)
{
    if (makeOwnerOnlyFolder(folder))
        return {};
    return folderError(QStringLiteral("Cannot create or protect the folder"), folder, writeFailureCause(folder));
}

QString describeWriteFailure(const WriteProbe &probe)
{
    // The order decides when several causes apply: a probe with both diskFull and EACCES is
    // reported as a full disk, since granting rights would not help there. An exhausted quota
    // (EDQUOT) counts as full too.
    if (probe.readOnlyDisk || probe.accessError == EROFS || probe.createError == EROFS)
        return QStringLiteral("the disk is read-only");
    if (probe.diskFull || probe.createError == ENOSPC || probe.createError == EDQUOT)
        return QStringLiteral("the disk is full");
    if (probe.accessError == EACCES || probe.accessError == EPERM || probe.createError == EACCES
        || probe.createError == EPERM)
        return QStringLiteral("no permission to write in %1").arg(QDir::toNativeSeparators(probe.folder));
    if (probe.createError != 0)
        return QString::fromLocal8Bit(std::strerror(probe.createError));
    return {};
}

QString writeFailureCause(const QString &folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Tested first, because the climb below would step over the file to its parent and find
    // nothing wrong.
    if (QFileInfo::exists(path) && !QFileInfo(path).isDir())
        return QStringLiteral("a file of that name is in the folder's place");
    // The nearest folder that exists is the one whose disk and rights count.
    WriteProbe probe;
    probe.folder = path;
    // For /home/u/a/b with only /home/u present, /home/u is probed. The root is its own parent,
    // which ends the loop.
    while (!QFileInfo(probe.folder).isDir() && QFileInfo(probe.folder).absolutePath() != probe.folder)
        probe.folder = QFileInfo(probe.folder).absolutePath();
    const QByteArray native = QFile::encodeName(probe.folder);
    struct statvfs disk
    {};
    if (::statvfs(native.constData(), &disk) == 0) {
        probe.readOnlyDisk = (disk.f_flag & ST_RDONLY) != 0;
        // f_bavail counts the blocks open to ordinary users, without the reserved ones. Running
        // out of inodes also stops new files, but some file systems report 0 inodes in total, and
        // that must not read as full.
        probe.diskFull = disk.f_bavail == 0 || (disk.f_files != 0 && disk.f_favail == 0);
    }
    if (::access(native.constData(), W_OK | X_OK) != 0)
        probe.accessError = errno;
    // What the system says when a file is made there.
    const QByteArray check = QFile::encodeName(QDir(probe.folder).filePath(QStringLiteral(".brevane-write-check")));
    // O_EXCL makes sure an existing file is never opened, so the unlink removes just the file made
    // here. EEXIST says nothing about the right to write and is not recorded.
    const int fd = ::open(check.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(check.constData());
    } else if (errno != EEXIST) {
        probe.createError = errno;
    }
    return describeWriteFailure(probe);
}

QString ownerOnlyFile(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        // Created owner-only from the start, so there is no moment with wider rights. If the open
        // fails but the file now exists, another process made it in between, and narrowFile() sees
        // to its mode.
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
