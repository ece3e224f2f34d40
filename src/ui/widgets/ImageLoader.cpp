#include "ui/widgets/ImageLoader.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include "core/common/Async.h"
#include "core/net/NetworkManager.h"
#include "core/settings/AppPaths.h"

namespace ui {

namespace {
constexpr char kTooLarge[] = "imageTooLarge";

QString &folderOverride()
{
    static QString folder;
    return folder;
}

// Reading and decoding run on a worker thread: a picture may be megabytes.
QByteArray readCached(const QString &file)
{
    QFile cached(file);
    return cached.open(QIODevice::ReadOnly) && cached.size() <= ImageLoader::kMaxBytes ? cached.readAll() : QByteArray();
}

// The picture in `body` at no more than `shown`, its proportions kept. The
// reader scales while decoding where the format can; what comes larger
// still is scaled here, so only the shown size is kept.
QImage decodeAt(const QByteArray &body, const QSize &shown)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > shown.width() || full.height() > shown.height()))
        reader.setScaledSize(full.scaled(shown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.width() > shown.width() || image.height() > shown.height())
        image = image.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// One picture per size; all null when the body is no picture. A fetched
// body that is one is kept on disk.
QList<QImage> decodeAndKeep(const QByteArray &body, const QList<QSize> &sizes, bool keep, const QString &folder,
                            const QString &file)
{
    QList<QImage> images;
    for (const QSize &shown : sizes) {
        images.append(decodeAt(body, shown));
        if (images.last().isNull())
            return {};
    }
    if (keep && !images.isEmpty()) {
        QDir().mkpath(folder);
        QSaveFile saved(file);
        if (saved.open(QIODevice::WriteOnly)) {
            saved.write(body);
            (void)saved.commit(); // a picture not kept is fetched again next time
        }
    }
    return images;
}
} // namespace

ImageLoader &ImageLoader::instance()
{
    static ImageLoader *loader = new ImageLoader; // lives for the whole run
    return *loader;
}

ImageLoader::ImageLoader() : m_network(new net::NetworkManager(this)) {}

void ImageLoader::setCacheFolderForTests(const QString &folder)
{
    folderOverride() = folder;
}

QString ImageLoader::cacheFolder() const
{
    return folderOverride().isEmpty() ? QDir(app_paths::dataFolder()).filePath(QStringLiteral("image_cache"))
                                      : folderOverride();
}

QString ImageLoader::cacheFileFor(const QString &url) const
{
    const QByteArray name = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(cacheFolder()).filePath(QString::fromLatin1(name));
}

void ImageLoader::load(const QString &url, QSize shown, QObject *receiver, Done done)
{
    const bool first = !m_pending.contains(url);
    m_pending[url].append(Waiter{receiver, shown.expandedTo(QSize(1, 1)), std::move(done)});
    if (!first)
        return; // already on its way

    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (url.isEmpty() || !address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || address.host().isEmpty()) {
        QTimer::singleShot(0, this, [this, url] { finish(url, {}, QStringLiteral("Invalid image address")); });
        return;
    }

    async::startDetached(fromCacheOrNetwork(url), QStringLiteral("Image"));
}

QCoro::Task<void> ImageLoader::fromCacheOrNetwork(QString url)
{
    auto read = [file = cacheFileFor(url)] { return readCached(file); };
    const QByteArray cached = co_await async::offThread(std::move(read));
    if (!cached.isEmpty() && co_await decodeForWaiters(url, cached, false))
        co_return;
    fetch(url);
}

QCoro::Task<bool> ImageLoader::decodeForWaiters(QString url, QByteArray body, bool keepOnDisk)
{
    QList<QSize> sizes;
    for (const Waiter &w : m_pending.value(url))
        if (!sizes.contains(w.shown))
            sizes.append(w.shown);
    auto work = [body, sizes, keepOnDisk, folder = cacheFolder(), file = cacheFileFor(url)] {
        return decodeAndKeep(body, sizes, keepOnDisk, folder, file);
    };
    const QList<QImage> images = co_await async::offThread(std::move(work));
    if (images.isEmpty())
        co_return false;
    QList<Waiter> later;
    for (const Waiter &w : m_pending.take(url)) {
        const qsizetype at = sizes.indexOf(w.shown);
        if (at < 0)
            later.append(w);
        else if (w.receiver && w.done)
            w.done(images.at(at), QString());
    }
    if (!later.isEmpty()) {
        m_pending.insert(url, later);
        async::startDetached(fromCacheOrNetwork(url), QStringLiteral("Image"));
    }
    co_return true;
}

void ImageLoader::fetch(const QString &url)
{
    QNetworkRequest request(QUrl(url, QUrl::StrictMode));
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxBytes) {
            reply->setProperty(kTooLarge, true); // a time-out cancels the same way
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, url, reply] { onReply(url, reply); });
}

void ImageLoader::onReply(const QString &url, QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        finish(url, {}, reply->property(kTooLarge).toBool() ? QStringLiteral("Image too large") : reply->errorString());
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        finish(url, {}, QStringLiteral("HTTP request failed, statusCode: %1").arg(status));
        return;
    }
    if (reply->bytesAvailable() > kMaxBytes) { // arrived whole before the progress check could stop it
        finish(url, {}, QStringLiteral("Image too large"));
        return;
    }
    const QByteArray body = reply->readAll();
    async::startDetached(decodeFetched(url, body), QStringLiteral("Image"));
}

QCoro::Task<void> ImageLoader::decodeFetched(QString url, QByteArray body)
{
    if (!co_await decodeForWaiters(url, body, true))
        finish(url, {}, QStringLiteral("Invalid image data"));
}

void ImageLoader::finish(const QString &url, const QImage &image, const QString &error)
{
    const QList<Waiter> waiters = m_pending.take(url);
    for (const Waiter &w : waiters)
        if (w.receiver && w.done)
            w.done(image, error);
}

} // namespace ui
