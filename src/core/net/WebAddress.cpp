/*
 * Accepts an address only when it is a valid http or https URL with a host, whatever its case.
 */
#include "core/net/WebAddress.h"

namespace net {

bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool isWebUrl(const QString &text)
{
    return isWebUrl(QUrl(text, QUrl::StrictMode));
}

} // namespace net
