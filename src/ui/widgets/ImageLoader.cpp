#include "ui/widgets/ImageLoader.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include "core/common/Async.h"
#include "core/net/NetworkManager.h"
#include "core/net/ReplyBody.h"
#include "core/net/ReplyEnd.h"
#include "core/net/WebAddress.h"
#include "core/settings/AppPaths.h"

namespace ui {

namespace {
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

// One picture per size; all null when the body is no picture. A body that
// was downloaded into a file is read from it, and the file becomes the
// cached picture when it is one.
QList<QImage> decodeAndKeep(const QByteArrayList &pieces, const QString &downloaded, const QList<QSize> &sizes,
                            const QString &file)
{
    const QByteArray body = downloaded.isEmpty() ? pieces.join() : readCached(downloaded);
    QList<QImage> images;
    for (const QSize &shown : sizes) {
        images.append(decodeAt(body, shown));
        if (images.last().isNull())
            return {};
    }
    if (!downloaded.isEmpty() && !images.isEmpty()) {
        QFile::remove(file);
        (void)QFile::rename(downloaded, file); // a picture not kept is fetched again next time
    }
    return images;
}
} // namespace

ImageLoader &ImageLoader::instance()
{
    static ImageLoader *loader = new ImageLoader; // lives for the whole run
    return *loader;
}

ImageLoader::ImageLoader() = default;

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

    if (url.isEmpty() || !net::isWebUrl(url)) {
        QTimer::singleShot(0, this, [this, url] { finish(url, {}, QStringLiteral("Invalid image address")); });
        return;
    }

    async::startDetached(fromCacheOrNetwork(url), QStringLiteral("Image"));
}

QCoro::Task<void> ImageLoader::fromCacheOrNetwork(QString url)
{
    auto read = [file = cacheFileFor(url)] { return readCached(file); };
    QByteArray cached = co_await async::offThread(std::move(read));
    if (!cached.isEmpty()) {
        // (Named first: gcc 12 cannot build a braced list inside co_await.)
        QList<QByteArray> bodies{std::move(cached)};
        if (co_await decodeForWaiters(url, std::move(bodies), QString()))
            co_return;
    }
    co_await fetch(url);
}

QCoro::Task<bool> ImageLoader::decodeForWaiters(QString url, QByteArrayList body, QString downloaded)
{
    QList<QSize> sizes;
    for (const Waiter &w : m_pending.value(url))
        if (!sizes.contains(w.shown))
            sizes.append(w.shown);
    // Read or joined there too: a picture may be megabytes.
    auto work = [body = std::move(body), downloaded, sizes, file = cacheFileFor(url)] {
        return decodeAndKeep(body, downloaded, sizes, file);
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

QCoro::Task<void> ImageLoader::fetch(QString url)
{
    QNetworkRequest request(QUrl(url, QUrl::StrictMode));
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // The body goes into a file beside the cache as it arrives, so its bytes
    // never wait in memory; the file becomes the cached picture once it is
    // one. (Kept in memory instead when no file can be made there.)
    QDir().mkpath(cacheFolder());
    auto download = std::make_shared<QTemporaryFile>(QDir(cacheFolder()).filePath(QStringLiteral("download-XXXXXX")));
    net::ReplyBody::Sink toFile;
    if (download->open())
        toFile = [download](const QByteArray &piece) { download->write(piece); };
    QPointer<QNetworkReply> reply = net::NetworkManager::forThisThread()->get(request);
    // The cap holds where the bytes arrive: the network thread reads at most
    // the reader's read-ahead past what it took, and the reader refuses the
    // body once it passes kMaxBytes.
    net::ReplyBody received(reply.data(), kMaxBytes, toFile);
    co_await net::ended(reply);
    if (!reply) {
        finish(url, {}, QStringLiteral("Image request ended"));
        co_return;
    }
    // Kept until its body is read, which may take turns of the event loop.
    const auto later = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    QByteArrayList pieces = co_await received.take();
    if (received.tooLarge()) {
        finish(url, {}, QStringLiteral("Image too large"));
        co_return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        finish(url, {}, reply->errorString());
        co_return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        finish(url, {}, QStringLiteral("HTTP request failed, statusCode: %1").arg(status));
        co_return;
    }
    QString downloaded;
    if (toFile) {
        if (!download->flush() || download->error() != QFileDevice::NoError) {
            finish(url, {}, QStringLiteral("Image not stored: ") + download->errorString());
            co_return;
        }
        downloaded = download->fileName();
    }
    if (!co_await decodeForWaiters(url, std::move(pieces), downloaded))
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
