#pragma once
// Whether an address from outside (a service's, a node's, a picture's, a
// token's metadata) is one the wallet may reach: an http(s) URL with a host.
// Nothing else (a file, a script, a mail address) is ever asked.
#include <QString>
#include <QUrl>

namespace net {

[[nodiscard]] bool isWebUrl(const QUrl &url);
// The text read strictly (QUrl::StrictMode).
[[nodiscard]] bool isWebUrl(const QString &text);

} // namespace net
