/*
 * Checks that a text is a web address before handing it to the desktop's URL handler; webLink()
 * does the check and openWebLink() acts on it.
 */
#include "ui/utils/WebLink.h"

#include <QDesktopServices>

#include "core/common/Log.h"

namespace ui {

QUrl webLink(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // QUrl lowercases the scheme, so "HTTPS" matches too.
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    return url.isValid() && web && !url.host().isEmpty() ? url : QUrl();
}

bool openWebLink(const QString &text)
{
    const QUrl url = webLink(text);
    if (!url.isValid()) {
        Log::write(QStringLiteral("Open Link :: not an http(s) address, ignored: ") + text.left(200));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace ui
