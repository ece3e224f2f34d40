#include "ui/widgets/ImageLoader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include "core/common/Async.h"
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
QImage readCached(const QString &file)
{
    QFile cached(file);
    return cached.open(QIODevice::ReadOnly) ? QImage::fromData(cached.readAll()) : QImage();
}

QImage decodeAndKeep(const QByteArray &body, const QString &folder, const QString &file)
{
    QImage image = QImage::fromData(body);
    if (image.isNull())
        return image;
    QDir().mkpath(folder);
    QSaveFile saved(file);
    if (saved.open(QIODevice::WriteOnly)) {
        saved.write(body);
        saved.commit();
    }
    return image;
}
} // namespace

ImageLoader &ImageLoader::instance()
{
    static ImageLoader *loader = new ImageLoader; // lives for the whole run
    return *loader;
}

ImageLoader::ImageLoader() : m_network(new QNetworkAccessManager(this)) {}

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

void ImageLoader::load(const QString &url, QObject *receiver, Done done)
{
    const bool first = !m_pending.contains(url);
    m_pending[url].append(Waiter{receiver, std::move(done)});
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
    const QImage cached = co_await async::offThread(std::move(read));
    if (!cached.isNull()) {
        finish(url, cached, {});
        co_return;
    }
    fetch(url);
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
    const QByteArray body = reply->read(kMaxBytes + 1);
    if (body.size() > kMaxBytes) { // arrived whole before the progress check could stop it
        finish(url, {}, QStringLiteral("Image too large"));
        return;
    }
    async::startDetached(decodeFetched(url, body), QStringLiteral("Image"));
}

QCoro::Task<void> ImageLoader::decodeFetched(QString url, QByteArray body)
{
    auto work = [body, folder = cacheFolder(), file = cacheFileFor(url)] { return decodeAndKeep(body, folder, file); };
    const QImage image = co_await async::offThread(std::move(work));
    finish(url, image, image.isNull() ? QStringLiteral("Invalid image data") : QString());
}

void ImageLoader::finish(const QString &url, const QImage &image, const QString &error)
{
    const QList<Waiter> waiters = m_pending.take(url);
    for (const Waiter &w : waiters)
        if (w.receiver && w.done)
            w.done(image, error);
}

} // namespace ui
