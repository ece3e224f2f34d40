#include "core/storage/KeyValueStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

#include <QCoroFuture>

#include <algorithm>
#include <optional>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "core/common/Async.h"
#include "core/common/DebugLog.h"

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

// Replaces `path` by `bytes` atomically: a temp file beside it, flushed to the
// device, renamed over the old one. Returns an error text, "" on success.
QString writeFileDurably(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString();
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

std::optional<QJsonObject> readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace

// The files, shared with the worker threads that write them. Writes are
// serialised and a write older than the newest one on disk is skipped, so a
// late worker never puts back stale content.
struct KeyValueStore::Disk
{
    QString mainPath;
    QString backupPath;
    QMutex mutex;
    quint64 writtenGeneration = 0;

    QString write(quint64 generation, const QByteArray &json)
    {
        QMutexLocker lock(&mutex);
        if (generation <= writtenGeneration)
            return {};
        const QString error = writeFileDurably(mainPath, json);
        if (!error.isEmpty())
            return error;
        writtenGeneration = generation;
        const QString backupError = writeFileDurably(backupPath, json);
        if (!backupError.isEmpty())
            debugLog(QStringLiteral("Storage backup not refreshed: ") + backupError);
        return {};
    }
};

KeyValueStore::Subscription::Subscription(Subscription &&other) noexcept
    : m_connection(std::exchange(other.m_connection, QMetaObject::Connection()))
{
}

KeyValueStore::Subscription &KeyValueStore::Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        reset();
        m_connection = std::exchange(other.m_connection, QMetaObject::Connection());
    }
    return *this;
}

void KeyValueStore::Subscription::reset()
{
    if (m_connection)
        QObject::disconnect(m_connection);
    m_connection = QMetaObject::Connection();
}

KeyValueStore::KeyValueStore(QString folder, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_disk(std::make_shared<Disk>())
{
    m_disk->mainPath = filePath();
    m_disk->backupPath = backupFilePath();
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { flushNow(); });
}

KeyValueStore::~KeyValueStore()
{
    flushNow();
    settleWaiters(0, QStringLiteral("The store was closed"), true);
}

QString KeyValueStore::filePath() const
{
    return QDir(m_folder).filePath(kFileName);
}

QString KeyValueStore::backupFilePath() const
{
    return QDir(m_folder).filePath(kBackupFileName);
}

QString KeyValueStore::open()
{
    if (!QDir().mkpath(m_folder))
        return QStringLiteral("Cannot create the data folder");

    if (auto values = readObject(filePath())) {
        m_values = *values;
        return {};
    }

    const bool existed = QFile::exists(filePath());
    if (auto backup = readObject(backupFilePath())) {
        m_values = *backup;
        if (existed)
            debugLog(QStringLiteral("Storage file damaged; restored from its backup"));
    } else {
        m_values = QJsonObject();
        if (existed)
            debugLog(QStringLiteral("Storage file and backup damaged; starting empty"));
    }
    // Put a readable file (and backup) in place at once.
    ++m_changeGeneration;
    return flushNow();
}

QByteArray KeyValueStore::snapshot() const
{
    return QJsonDocument(m_values).toJson(QJsonDocument::Compact);
}

void KeyValueStore::changed(const QString &key, const QJsonValue &value)
{
    ++m_changeGeneration;
    requestWrite(false);
    emit valueChanged(key, value);
}

void KeyValueStore::write(const QString &key, const QJsonValue &value)
{
    m_values.insert(key, value);
    changed(key, value);
}

void KeyValueStore::remove(const QString &key)
{
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    changed(key, QJsonValue(QJsonValue::Undefined));
}

void KeyValueStore::erase()
{
    const QStringList removed = m_values.keys();
    m_values = QJsonObject();
    ++m_changeGeneration;
    requestWrite(false);
    for (const QString &key : removed)
        emit valueChanged(key, QJsonValue(QJsonValue::Undefined));
}

void KeyValueStore::requestWrite(bool retryFailed)
{
    if (m_writing)
        return;
    if (retryFailed)
        m_attemptedGeneration = m_diskGeneration;
    if (m_attemptedGeneration >= m_changeGeneration)
        return;
    m_writing = true;
    async::startDetached(writeLoop(), QStringLiteral("Storage"));
}

QCoro::Task<void> KeyValueStore::writeLoop()
{
    QPointer<KeyValueStore> self(this);
    while (m_attemptedGeneration < m_changeGeneration) {
        const quint64 generation = m_changeGeneration;
        m_attemptedGeneration = generation;
        const QByteArray json = snapshot();
        // Named, not written inside the co_await: GCC 12 misplaces closure temporaries there.
        auto work = [disk = m_disk, generation, json] { return disk->write(generation, json); };
        const QString error = co_await async::offThread(std::move(work));
        if (!self)
            co_return;
        if (error.isEmpty())
            m_diskGeneration = std::max(m_diskGeneration, generation);
        else
            debugLog(QStringLiteral("Storage write failed: ") + error);
        settleWaiters(generation, error, false);
    }
    m_writing = false;
}

void KeyValueStore::settleWaiters(quint64 generation, const QString &error, bool all)
{
    // Take the settled ones out first: finishing a promise may run code that
    // adds new waiters.
    std::vector<Waiter> settled;
    auto keep = std::partition(m_waiters.begin(), m_waiters.end(),
                               [&](const Waiter &w) { return !all && w.generation > generation; });
    std::move(keep, m_waiters.end(), std::back_inserter(settled));
    m_waiters.erase(keep, m_waiters.end());
    for (Waiter &w : settled) {
        w.promise->addResult(error);
        w.promise->finish();
    }
}

QCoro::Task<QString> KeyValueStore::flush()
{
    if (m_diskGeneration >= m_changeGeneration)
        co_return QString();
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> future = promise->future();
    m_waiters.push_back({m_changeGeneration, promise});
    requestWrite(true);
    co_return co_await future;
}

QCoro::Task<QString> KeyValueStore::writeAndFlush(QString key, QJsonValue value)
{
    write(key, value);
    co_return co_await flush();
}

QCoro::Task<QString> KeyValueStore::eraseAndFlush()
{
    erase();
    co_return co_await flush();
}

QString KeyValueStore::flushNow()
{
    if (m_diskGeneration >= m_changeGeneration)
        return {};
    const quint64 generation = m_changeGeneration;
    const QString error = m_disk->write(generation, snapshot());
    if (error.isEmpty())
        m_diskGeneration = generation;
    else
        debugLog(QStringLiteral("Storage write failed: ") + error);
    settleWaiters(generation, error, false);
    return error;
}

KeyValueStore::Subscription KeyValueStore::listen(const QString &key, QObject *context,
                                                  std::function<void(const QJsonValue &)> callback)
{
    return Subscription(connect(this, &KeyValueStore::valueChanged, context ? context : this,
                                [key, callback = std::move(callback)](const QString &changedKey,
                                                                      const QJsonValue &value) {
                                    if (changedKey == key)
                                        callback(value);
                                }));
}
