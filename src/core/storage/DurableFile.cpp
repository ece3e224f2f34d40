/*
 * Replaces a file through a temporary one and reads a JSON object file back with a verdict on its
 * state. Writing must get the bytes onto the device before the commit renames them into place; a
 * failure up to and including that rename returns an error text and leaves the old file as it was.
 * Reading changes nothing on disk and leaves it to the caller what to do with a damaged file.
 */
#include "core/storage/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace durable_file {

namespace {

bool syncHandle(int fd)
{
#ifdef Q_OS_WIN
    return ::_commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

// Makes the rename itself last, since syncing a file does not cover its folder entry. A failure
// here is ignored: the new file is already in place by then.
void syncDirectory(const QString &folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// Why a write failed, from the system's error number where Qt's text says
// nothing useful ("Unknown error" on a full disk).
QString writeFailure(const QString &path, int error, const QString &qtText)
{
    const QString where = QDir::toNativeSeparators(path);
    switch (error) {
    case ENOSPC:
        return QStringLiteral("The disk is full: %1 cannot be written. Free some space and try again.").arg(where);
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("The disk quota is used up: %1 cannot be written.").arg(where);
#endif
    case EFBIG:
        return QStringLiteral("%1 cannot be written: it would pass the largest file size allowed.").arg(where);
    default:
        return QStringLiteral("Cannot write ") + where + QStringLiteral(": ") + qtText;
    }
}

} // namespace

QString write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString();
    // Owner-only from the start: a new temporary file would be readable by others.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString error = file.errorString();
        file.cancelWriting();
        return QStringLiteral("Cannot protect ") + path + QStringLiteral(": ") + error;
    }
    // Cleared so that a code left by an earlier call is not taken for this write's; 0 makes
    // writeFailure fall back to Qt's text.
    errno = 0;
    // A short write counts as a failure. The flush must precede the sync, which does not reach
    // bytes still in Qt's buffer.
    if (file.write(bytes) != bytes.size() || !file.flush() || !syncHandle(file.handle())) {
        // Saved first, as the calls below may change errno.
        const int error = errno;
        const QString text = file.errorString();
        file.cancelWriting();
        return writeFailure(path, error, text);
    }
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        return error == ENOSPC || error == EFBIG
                   ? writeFailure(path, error, file.errorString())
                   : QStringLiteral("Cannot replace ") + path + QStringLiteral(": ") + file.errorString();
    }
    syncDirectory(QFileInfo(path).absolutePath());
    return {};
}

Found readObject(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    Found found;
    if (file.open(QIODevice::ReadOnly))
        found.bytes = file.readAll();
    // readAll can return part of a file without a sign of failure, so error() is checked too.
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        return {Found::State::Unreadable,
                {},
                {},
                QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString()};
    if (found.bytes.trimmed().isEmpty()) {
        found.state = Found::State::Empty;
        return found;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(found.bytes, &error);
    // Valid JSON is not enough: [1] parses but is an array, so it counts as Damaged and object()
    // gives an empty object.
    found.state = error.error == QJsonParseError::NoError && doc.isObject() ? Found::State::Readable : Found::State::Damaged;
    found.object = doc.object();
    return found;
}

} // namespace durable_file
