#pragma once
// Fetches network pictures once and keeps them in a disk cache (a file per
// address under the data folder), so later requests are served from disk.
// Only http and https addresses are fetched; a body is read through the
// capped body reader (net::ReplyBody, at most kMaxBytes) into a file as it
// arrives, and a picture is decoded, off the UI thread, to no more than the
// size it is shown at: a small file can hold a picture of thousands of
// pixels a side.
#include <QByteArrayList>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>

namespace ui {

class ImageLoader : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const QImage &image, const QString &error)>;

    static ImageLoader &instance();

    // Calls `done` later (never inside this call) with the picture, or with a
    // null image and the loader's error text. A picture larger than `shown`
    // (device pixels) comes scaled down to fit it, its proportions kept; a
    // smaller one as it is. Nothing is called once `receiver` is gone.
    void load(const QString &url, QSize shown, QObject *receiver, Done done);

    QString cacheFolder() const;
    static void setCacheFolderForTests(const QString &folder); // empty restores the default
    QString cacheFileFor(const QString &url) const;

    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    static constexpr int kTimeoutMs = 60000;

private:
    ImageLoader();
    struct Waiter
    {
        QPointer<QObject> receiver;
        QSize shown;
        Done done;
    };
    QCoro::Task<void> fromCacheOrNetwork(QString url);
    // The download through the capped body reader, then its decoding.
    QCoro::Task<void> fetch(QString url);
    // Decodes the body (in pieces, or in the file `downloaded` it was
    // downloaded into, which becomes the cached picture) once for each size
    // the waiters show it at and hands each its picture; false (nobody
    // told) when it is no picture. A waiter that came meanwhile with another
    // size is served by another round.
    [[nodiscard]] QCoro::Task<bool> decodeForWaiters(QString url, QByteArrayList body, QString downloaded);
    void finish(const QString &url, const QImage &image, const QString &error);

    QHash<QString, QList<Waiter>> m_pending;
};

} // namespace ui
