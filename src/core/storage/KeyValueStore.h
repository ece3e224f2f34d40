#pragma once
// The persistent key-value store: text keys mapped to JSON values, held in
// memory and mirrored to one owner-only (0600) JSON object file with a backup
// copy beside it.
//
// Changes are visible at once and notify the key's listeners; the file
// follows on a worker thread (its text made there, then temp file, fsync,
// rename, and the backup the same way), so a large value never holds the
// caller's thread. Each member's text is kept until its key changes, so a
// large value is made into text once, not at every write of another key.
// Callers that must know the change is on disk await `flush()` (or the
// *AndFlush forms). Pending changes are written when the application quits
// and when the store is destroyed.
#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class KeyValueStore : public QObject
{
    Q_OBJECT
public:
    static inline const QString kFileName = QStringLiteral("brevane_store.json");
    static inline const QString kBackupFileName = QStringLiteral("brevane_store.json.bak");

    // A listener registration; the listener is removed when this goes.
    class Subscription
    {
    public:
        Subscription() = default;
        explicit Subscription(QMetaObject::Connection connection) : m_connection(std::move(connection)) {}
        Subscription(Subscription &&other) noexcept;
        Subscription &operator=(Subscription &&other) noexcept;
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;
        ~Subscription() { reset(); }
        void reset();

    private:
        QMetaObject::Connection m_connection;
    };

    explicit KeyValueStore(QString folder, QObject *parent = nullptr);
    ~KeyValueStore() override;

    // Claims the folder (data_folder::claim: owner-only, one running copy),
    // creates the file when missing and loads the keys. A file that is not a
    // JSON object is restored from the backup; when the backup cannot be read
    // as one either, the damaged copies are moved aside (movedAside()) and
    // the store starts empty. Returns an error text, "" on success: the
    // folder is held by another copy, or a file cannot be opened or read
    // (permissions, I/O), which is never taken for damage.
    [[nodiscard]] QString open();

    // The damaged copies the last open() moved aside, as full paths
    // ("<file>.damaged-<yyyyMMdd-HHmmss>"); empty when none.
    QStringList movedAside() const { return m_movedAside; }

    // What the store files in `folder` hold that only the installation
    // secrets unlock ("the PIN", "the wallet list of an earlier version");
    // read without opening or claiming anything.
    static QStringList encryptedDataIn(const QString &folder);

    QString filePath() const;
    QString backupFilePath() const;

    bool contains(const QString &key) const { return m_values.contains(key); }
    // QJsonValue::Undefined when the key is absent.
    QJsonValue read(const QString &key) const { return m_values.value(key); }
    QStringList keys() const { return m_values.keys(); }

    void write(const QString &key, const QJsonValue &value);
    void remove(const QString &key);
    void erase(); // every key; the file becomes "{}"

    // Completes with "" once every change made before the call is on disk,
    // or with the error text of the write that should have carried it.
    [[nodiscard]] QCoro::Task<QString> flush();
    [[nodiscard]] QCoro::Task<QString> writeAndFlush(QString key, QJsonValue value);
    [[nodiscard]] QCoro::Task<QString> eraseAndFlush();
    // Writes pending changes now, on the calling thread (quit, destruction).
    QString flushNow();

    // Calls `callback` with the key's new value (Undefined when removed) after
    // each change of the key. The callback runs on the store's thread and is
    // dropped when `context` is destroyed or the subscription goes.
    [[nodiscard]] Subscription listen(const QString &key, QObject *context,
                                      std::function<void(const QJsonValue &)> callback);

signals:
    void valueChanged(const QString &key, const QJsonValue &value);

private:
    struct Disk;
    struct Waiter
    {
        quint64 generation;
        std::shared_ptr<QPromise<QString>> promise;
    };

    void changed(const QString &key, const QJsonValue &value);
    void requestWrite(bool retryFailed);
    QCoro::Task<void> writeLoop();
    void settleWaiters(quint64 generation, const QString &error, bool all);
    QByteArray snapshot() const;

    QString m_folder;
    QJsonObject m_values;
    // Each member's text in the file, kept from the write that made it
    // until its key changes, and the generation of each key's last change.
    QHash<QString, QByteArray> m_texts;
    QHash<QString, quint64> m_changedAt;
    QStringList m_movedAside;
    std::shared_ptr<Disk> m_disk;
    std::vector<Waiter> m_waiters;
    quint64 m_changeGeneration = 0;    // bumped by every change
    quint64 m_attemptedGeneration = 0; // newest generation a write was started for
    quint64 m_diskGeneration = 0;      // newest generation known to be on disk
    bool m_writing = false;
};
