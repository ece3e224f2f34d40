#include "core/storage/KeyValueStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>

#include <QCoroFuture>

#include <algorithm>
#include <utility>

#include "core/common/Async.h"
#include "core/common/Log.h"
#include "core/storage/DataFolder.h"
#include "core/storage/DurableFile.h"

namespace {

using durable_file::Found;
using durable_file::readObject;

// One member's text in the file, "key":value, as the whole object's text
// has it.
QByteArray memberText(const QString &key, const QJsonValue &value)
{
    const QByteArray object = QJsonDocument(QJsonObject{{key, value}}).toJson(QJsonDocument::Compact);
    return object.mid(1, object.size() - 2);
}

struct FileText
{
    QByteArray text;
    QHash<QString, QByteArray> made; // the members' texts made for it
};

// The file's text of the values: a member's text is taken from `known` when
// it is there and made otherwise, and the whole is put together in one block
// of its final size.
FileText fileText(const QJsonObject &values, const QHash<QString, QByteArray> &known)
{
    FileText out;
    QByteArrayList members;
    members.reserve(values.size());
    qsizetype size = 2;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        QByteArray member = known.value(it.key());
        if (member.isNull()) {
            member = memberText(it.key(), it.value());
            out.made.insert(it.key(), member);
        }
        size += member.size() + 1;
        members.append(std::move(member));
    }
    out.text.reserve(size);
    out.text.append('{');
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            out.text.append(',');
        out.text.append(members.at(i));
    }
    out.text.append('}');
    return out;
}

// A member's text the store lets go of when its key changes: one of a
// large value (a damaged entry's megabytes, made on the work pool) is freed
// there too, not on the thread that changed the key (a free of 10 MB there
// held the window on a start that dropped such an entry).
constexpr qsizetype kFreedOnWorkPool = 64 * 1024;

void letGo(QByteArray text)
{
    if (text.size() >= kFreedOnWorkPool)
        async::releaseOffThread(std::move(text));
}

bool isDamaged(const Found &found)
{
    return found.state == Found::State::Damaged || found.state == Found::State::Empty;
}

// Moves a damaged file out of the way under a dated name beside it; the new
// path, or "" when it cannot be moved.
QString moveAside(const QString &path)
{
    const QString base = path + QStringLiteral(".damaged-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QStringLiteral("-%1").arg(n);
    return QFile::rename(path, target) ? target : QString();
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
        const QString error = durable_file::write(mainPath, json);
        if (!error.isEmpty())
            return error;
        writtenGeneration = generation;
        const QString backupError = durable_file::write(backupPath, json);
        if (!backupError.isEmpty())
            Log::write(QStringLiteral("Storage backup not refreshed: ") + backupError);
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

QStringList KeyValueStore::encryptedDataIn(const QString &folder)
{
    bool pin = false;
    bool walletList = false;
    for (const QString &name : {kFileName, kBackupFileName}) {
        const Found found = readObject(QDir(folder).filePath(name));
        pin = pin || !found.object.value(QLatin1String("password")).toString().isEmpty();
        walletList = walletList || !found.object.value(QLatin1String("wallet_list")).toArray().isEmpty();
    }
    QStringList what;
    if (pin)
        what << QStringLiteral("the PIN");
    if (walletList)
        what << QStringLiteral("the wallet list of an earlier version");
    return what;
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
    m_movedAside.clear();
    m_texts.clear();
    const data_folder::Claim claim = data_folder::claim(m_folder);
    if (claim.result != data_folder::ClaimResult::Claimed)
        return claim.error;
    for (const QString &path : {filePath(), backupFilePath()}) {
        const QString error = data_folder::narrowFile(path);
        if (!error.isEmpty())
            return error;
    }

    const Found main = readObject(filePath());
    if (main.state == Found::State::Unreadable)
        return main.error;
    if (main.state == Found::State::Readable) {
        m_values = main.object;
        return {};
    }
    const Found backup = readObject(backupFilePath());
    if (backup.state == Found::State::Unreadable)
        return backup.error;
    if (backup.state == Found::State::Readable) {
        m_values = backup.object;
        if (isDamaged(main))
            Log::write(QStringLiteral("Storage file damaged; restored from its backup"));
    } else {
        // Neither copy can be read: keep both for the user before starting
        // empty, since they may hold the encrypted PIN and the wallet list.
        for (const auto &[found, path] : {std::pair{&main, filePath()}, std::pair{&backup, backupFilePath()}}) {
            if (!isDamaged(*found))
                continue;
            const QString moved = moveAside(path);
            if (moved.isEmpty())
                return QStringLiteral("Cannot move the damaged file ") + path + QStringLiteral(" aside");
            m_movedAside << moved;
        }
        m_values = QJsonObject();
        if (!m_movedAside.isEmpty())
            Log::write(QStringLiteral("Storage file and backup damaged; moved aside to ")
                       + m_movedAside.join(QStringLiteral(", ")) + QStringLiteral("; starting empty"));
    }
    // Put a readable file (and backup) in place at once.
    ++m_changeGeneration;
    return flushNow();
}

QByteArray KeyValueStore::snapshot() const
{
    return fileText(m_values, m_texts).text;
}

void KeyValueStore::changed(const QString &key, const QJsonValue &value)
{
    ++m_changeGeneration;
    m_changedAt.insert(key, m_changeGeneration);
    if (const auto text = m_texts.find(key); text != m_texts.end()) {
        letGo(std::move(text.value()));
        m_texts.erase(text);
    }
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
    async::releaseOffThread(std::exchange(m_texts, {}));
    for (const QString &key : removed)
        m_changedAt.insert(key, m_changeGeneration);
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
        // The values are written out on the worker too: one of them may be
        // megabytes (a damaged entry), and the copy shares them with the
        // store, which detaches from it before it changes.
        // Named, not written inside the co_await: GCC 12 misplaces closure temporaries there.
        auto work = [disk = m_disk, generation, values = m_values, known = m_texts] {
            FileText file = fileText(values, known);
            return std::pair(disk->write(generation, file.text), std::move(file.made));
        };
        auto [error, made] = co_await async::offThread(std::move(work));
        if (!self)
            co_return;
        // A member's text is kept until its key changes: a large value is
        // made into text once, not at every write of another key.
        for (auto it = made.begin(); it != made.end(); ++it) {
            if (m_changedAt.value(it.key()) <= generation && m_values.contains(it.key()))
                m_texts.insert(it.key(), it.value());
            else
                letGo(std::move(it.value()));
        }
        if (error.isEmpty())
            m_diskGeneration = std::max(m_diskGeneration, generation);
        else
            Log::write(QStringLiteral("Storage write failed: ") + error);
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
        Log::write(QStringLiteral("Storage write failed: ") + error);
    settleWaiters(generation, error, false);
    return error;
}

KeyValueStore::Subscription KeyValueStore::listen(const QString &key, QObject *context,
                                                  std::function<void(const QJsonValue &)> callback)
{
    return Subscription(connect(this, &KeyValueStore::valueChanged, context ? context : this,
                                [key, callback = std::move(callback)](const QString &changedKey, const QJsonValue &value) {
                                    if (changedKey == key)
                                        callback(value);
                                }));
}
