#pragma once
// The route names, apart from the route table (app/routes/AppPages) that
// includes every module: a module that opens another screen needs only its name.
#include <QString>

namespace app_routes {
inline const QString home = QStringLiteral("/home");
inline const QString send = QStringLiteral("/send");                // {"wallet", "chain", "asset"}
inline const QString importToken = QStringLiteral("/import-token"); // the first non-debug Chain row
inline const QString setting = QStringLiteral("/setting");
inline const QString splash = QStringLiteral("/splash");
inline const QString convert = QStringLiteral("/convert"); // the selected Wallet row
inline const QString node = QStringLiteral("/node");
inline const QString nft = QStringLiteral("/nft");                         // {"wallet", "chain"}
inline const QString nftClaimReport = QStringLiteral("/nft-claim-report"); // {"wallet", "nftId"}
} // namespace app_routes
