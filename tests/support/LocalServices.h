#pragma once
// Stand-ins of the HTTP services the wallet asks besides the explorers, in the
// shapes the real services use. Each serves on its own HttpFake (own origin).
#include <QJsonArray>
#include <QMap>
#include <QString>

#include "support/HttpFake.h"

namespace testing_support {

// A router quote of one whole `token` in `wrappedCoin` on a local chain.
struct PoolQuote
{
    QString rpcUrl;
    QString router;
    QString token;
    QString wrappedCoin;
};

// The maker's API under /api/v1, envelope {status, message, data}:
// price/brvPrice answers `brvUsd`; price/brvnPrice the pool's price of one
// BRVN in wrapped coins times `brvUsd` (status false when the pool cannot
// quote). Prices are decimal texts.
void serveMakerApi(HttpFake &server, QString brvUsd, PoolQuote brvn);

// The maker's token server: /tokensApp.json = {"name", "tokens": tokens} and
// the pictures it names: /logo.png (the network's logo) and /logos/<name>.png.
void serveTokenServer(HttpFake &server, QJsonArray tokens);

// The public coin-price API: /api/v3/simple/price?ids=..&vs_currencies=..
// answers {"<id>": {"usd": price}} for the known ids asked in USD.
void servePriceApi(HttpFake &server, QMap<QString, double> usdById);

// The IP information service: /<ip>/json describes a loopback place.
void serveIpInfo(HttpFake &server);

// The maker's web host: the update feed (appcast) names `version` as the
// newest release, so a wallet of that version has no update to offer.
void serveWebHost(HttpFake &server, QString version);

// Paths of the web host and the token server the wallet's settings name.
inline constexpr const char *kUpdateFeedPath = "/custom/softwares/walletWindows/appCast.xml";
inline constexpr const char *kTokenListPath = "/tokensApp.json";

} // namespace testing_support
