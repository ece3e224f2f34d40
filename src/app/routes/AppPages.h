#pragma once
// The route table of the application, and the route names.
#include <QList>
#include <QString>

#include "app/routing/Navigator.h"

namespace app_routes {
inline const QString home = QStringLiteral("/home");
inline const QString send = QStringLiteral("/send");                      // {"wallet", "chain", "asset"}
inline const QString importToken = QStringLiteral("/import-token");       // the first non-debug Chain row
inline const QString setting = QStringLiteral("/setting");
inline const QString splash = QStringLiteral("/splash");
inline const QString convert = QStringLiteral("/convert");                // the selected Wallet row
inline const QString node = QStringLiteral("/node");
inline const QString nft = QStringLiteral("/nft");                        // {"wallet", "chain"}
inline const QString nftClaimReport = QStringLiteral("/nft-claim-report"); // {"wallet", "nftId"}
} // namespace app_routes

namespace AppPages {
// The nine routes, built once on first use.
const QList<RouteDef> &routes();
} // namespace AppPages
