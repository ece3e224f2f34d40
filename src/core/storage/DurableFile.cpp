#include "core/storage/DurableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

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
    if (file.write(bytes) != bytes.size() || !file.flush() || !syncHandle(file.handle())) {
        const QString error = file.errorString();
        file.cancelWriting();
        return QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + error;
    }
    if (!file.commit())
        return QStringLiteral("Cannot replace ") + path + QStringLiteral(": ") + file.errorString();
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
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        return {Found::State::Unreadable, {}, {}, QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString()};
    if (found.bytes.trimmed().isEmpty()) {
        found.state = Found::State::Empty;
        return found;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(found.bytes, &error);
    found.state = error.error == QJsonParseError::NoError && doc.isObject() ? Found::State::Readable : Found::State::Damaged;
    found.object = doc.object();
    return found;
}

} // namespace durable_file
