/*
 * Registers canned answers on an HttpFake for the maker's API, token server, price API, IP service
 * and update feed. Each serve function is called once per server and copies its arguments into the
 * routes. Most data is fixed at that moment; the BRVN price is the exception, asked from the
 * router on the local chain at each request. Four of the services also set a handler for unmatched
 * paths, which gives their own form of a 404.
 */
#include "support/LocalServices.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <exception>

#include "core/contracts/Swap.h"
#include "core/decimal/Big.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/Units.h"

namespace testing_support {

namespace {

using Reply = HttpFake::Reply;

// Takes its arguments by value, since they must outlive the waits for the chain. Whatever throws
// on the way, such as a bad address or a failed call, becomes an answer with status false.
QCoro::Task<Reply> brvnPrice(QString brvUsd, PoolQuote pool)
{
    try {
        const eth::JsonRpcClient client{QUrl(pool.rpcUrl)};
        // Quotes only: the chain id is the node's own.
        const BigInt chainId = co_await client.callQuantity(QStringLiteral("eth_chainId"));
        const Swap router(eth::Address::parse(pool.router), client, chainId);
        // The order sets the direction of the quote: token in, wrapped coin out. getAmountsOut
        // returns one amount per path entry, so index 0 is the token put in and index 1 the coins
        // received.
        const std::vector<eth::Address> path{eth::Address::parse(pool.token), eth::Address::parse(pool.wrappedCoin)};
        const std::vector<BigInt> amounts = co_await router.getAmountsOut(eth::parseEther(QStringLiteral("1")), path);
        // If one token gives 2 coins and brvUsd is "0.5", the answer is "1" with 18 zeros after
        // the point. Big keeps the product decimal, without the rounding of a double.
        const Big price = Big(eth::formatUnits(amounts.at(1), 18)).times(Big(brvUsd));
        co_return Reply::envelope(true, QStringLiteral("BRVN price"), price.toStringAsFixed(18));
    } catch (const std::exception &error) {
        co_return Reply::envelope(false, QStringLiteral("No BRVN price: ") + QString::fromUtf8(error.what()));
    }
}

// A resource missing from the test binary shows up as status 500, which differs from the 404 for
// an unknown path.
Reply picture(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return Reply::text("no picture", "text/plain", 500);
    return Reply::text(file.readAll(), "image/png");
}

// Fills the feed with one release. %1 is the download address without its ending and %2 the
// version, so for "1.2.3" the enclosure's address ends in "1.2.3.exe". Both go in with one arg()
// call, which does not search the inserted text for further place markers.
QByteArray appcast(const QString &origin, const QString &version)
{
    const QString download = origin + QStringLiteral("/downloads/brevane-wallet-") + version;
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <title>Brevane Wallet</title>
    <link>%1</link>
    <item>
      <title>Version %2</title>
      <sparkle:version>%2</sparkle:version>
      <sparkle:shortVersionString>%2</sparkle:shortVersionString>
      <link>%1</link>
      <enclosure url="%1.exe" sparkle:version="%2" sparkle:os="windows" length="0" type="application/octet-stream"/>
    </item>
  </channel>
</rss>
)")
        .arg(download, version)
        .toUtf8();
}

} // namespace

void serveMakerApi(HttpFake &server, QString brvUsd, PoolQuote brvn)
{
    server.route(QStringLiteral("/api/v1/price/brvPrice"), Reply::envelope(true, QStringLiteral("BRV price"), brvUsd));
    // The lambda only starts the coroutine and hands it copies, so the running coroutine does not
    // depend on the lambda's captures.
    server.routeAsync(QStringLiteral("/api/v1/price/brvnPrice"),
                      [brvUsd, brvn](const HttpFake::Request &) { return brvnPrice(brvUsd, brvn); });
    server.routeUnmatched([](const HttpFake::Request &) {
        return Reply::json(
            QJsonObject{{QStringLiteral("status"), false}, {QStringLiteral("message"), QStringLiteral("Not Found")}}, 404);
    });
}

void serveTokenServer(HttpFake &server, QJsonArray tokens)
{
    const QJsonObject list{{QStringLiteral("name"), QStringLiteral("Brevane local network")},
                           {QStringLiteral("tokens"), tokens}};
    server.route(QString::fromLatin1(kTokenListPath), Reply::json(list));
    // This picture is read once, at registration; those under /logos/ are read at each request.
    server.route(QStringLiteral("/logo.png"), picture(QStringLiteral(":/assets/imgs/brevane_logo.png")));
    server.routeUnmatched([](const HttpFake::Request &request) {
        // Names may hold small letters, digits and hyphens: /logos/a-1.png gets the shared
        // picture, /logos/A.png a 404.
        static const QRegularExpression logo(QStringLiteral("^/logos/[a-z0-9-]+\\.png$"));
        if (logo.match(request.path).hasMatch())
            return picture(QStringLiteral(":/assets/imgs/brevane_logo.png"));
        return Reply::text("Not found", "text/plain", 404);
    });
}

void servePriceApi(HttpFake &server, QMap<QString, double> usdById)
{
    server.route(QStringLiteral("/api/v3/simple/price"), [usdById](const HttpFake::Request &request) {
        const QUrlQuery query(request.query);
        // Decoded fully before the split, so a comma sent as %2C separates ids as well.
        const QStringList ids = query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded).split(QLatin1Char(','));
        const QStringList currencies =
            query.queryItemValue(QStringLiteral("vs_currencies"), QUrl::FullyDecoded).toLower().split(QLatin1Char(','));
        // Joining the parts drops the commas, so a list such as "," counts as missing too.
        if (ids.join(QString()).trimmed().isEmpty() || currencies.join(QString()).trimmed().isEmpty())
            return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Missing parameter")}}, 400);
        QJsonObject answer;
        for (const QString &id : ids) {
            // Unknown ids are left out without an error. With only "a" known at 2, asking for
            // "a,b" in usd gives {"a": {"usd": 2}}; asking in another currency gives {"a": {}}.
            if (!usdById.contains(id.trimmed()))
                continue;
            QJsonObject prices;
            if (currencies.contains(QStringLiteral("usd")))
                prices.insert(QStringLiteral("usd"), usdById.value(id.trimmed()));
            answer.insert(id.trimmed(), prices);
        }
        return Reply::json(answer);
    });
}

void serveIpInfo(HttpFake &server)
{
    // The address is part of the path, so no fixed route can match and the whole service runs in
    // this handler.
    server.routeUnmatched([](const HttpFake::Request &request) {
        static const QRegularExpression path(QStringLiteral("^/([^/]+)/json$"));
        const auto match = path.match(request.path);
        QHostAddress ip;
        // Percent-decoding lets an IPv6 address through when its colons are escaped: "%3A%3A1"
        // becomes "::1". Text that QHostAddress cannot parse gets the 404.
        if (!match.hasMatch() || !ip.setAddress(QUrl::fromPercentEncoding(match.captured(1).toLatin1())))
            return Reply::json(
                QJsonObject{{QStringLiteral("status"), 404},
                            {QStringLiteral("error"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Wrong ip")}}}},
                404);
        return Reply::json(QJsonObject{{QStringLiteral("ip"), ip.toString()},
                                       {QStringLiteral("city"), QStringLiteral("Loopback")},
                                       {QStringLiteral("region"), QStringLiteral("Local")},
                                       {QStringLiteral("country"), QStringLiteral("ZZ")},
                                       {QStringLiteral("loc"), QStringLiteral("0.0000,0.0000")},
                                       {QStringLiteral("org"), QStringLiteral("Local network")},
                                       {QStringLiteral("timezone"), QStringLiteral("UTC")}});
    });
}

void serveWebHost(HttpFake &server, QString version)
{
    // The feed is built here once with the server's origin in its links, so the origin must be
    // final before this call.
    server.route(QString::fromLatin1(kUpdateFeedPath),
                 Reply::text(appcast(server.origin(), version), "application/xml; charset=utf-8"));
}

} // namespace testing_support
