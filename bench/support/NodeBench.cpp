/*
 * Plays the node service, the IP service and a chain from one loopback server, and prepares a
 * store whose settings point at it. NodePeers builds the wallet list once and reads the refer
 * report anew for each request. ReferAnswer is therefore shared between the benchmark and the
 * server's thread, and a lock guards its body. The server must exist before NodeStore, which needs
 * its origin.
 */
#include "support/NodeBench.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/storage/SignInTokens.h"
#include "core/storage/Storage.h"
#include "support/StoreBench.h"

namespace bench {

namespace {

// The wrapper the node service's answers share; the IP and chain answers go without it.
QByteArray envelope(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject{{"status", true}, {"message", "ok"}, {"data", data}}).toJson(QJsonDocument::Compact);
}

QByteArray walletsAnswer(int n)
{
    QJsonArray wallets;
    for (int i = 1; i <= n; ++i)
        wallets.append(QJsonObject{{"walletID", i},
                                   {"walletAddress", QStringLiteral("0x%1").arg(i, 40, 16, QLatin1Char('0'))},
                                   {"walletBuyKey", true},
                                   {"walletNodeRunning", i % 2 == 0},
                                   {"walletNodeKey", QStringLiteral("BENCH-NODE-KEY-%1").arg(i, 6, 10, QLatin1Char('0'))},
                                   {"walletNodeName", QStringLiteral("Node %1").arg(i)},
                                   {"walletNodeIP", "127.0.0.1"},
                                   {"walletNodeExpire", 4102444800LL}});
    return envelope(wallets);
}

} // namespace

QByteArray ReferAnswer::nodes(int n, int claimed)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QJsonArray nodes;
    // The multiplier scatters the ages without chance, so each run has the same order. With n =
    // 1000, node 1 has the remainder 919 and was bought 919 thousandths of a year ago, about 335
    // days; node 1000 has 0 and was bought now. With n = 0 the loop does not run, so nothing is
    // divided by zero.
    for (int i = 1; i <= n; ++i) {
        // Buy times from a year ago to now, scattered over the list.
        const qint64 bought = now - qint64((i * 7919LL) % n) * 365 * 86400 / n;
        // The price runs from 100.00 to 999.00 and starts again at node 900. Claimed nodes are the
        // first `claimed` by id, whatever their buy time.
        nodes.append(QJsonObject{{"nodeID", i},
                                 {"nodeName", QStringLiteral("Referred node %1").arg(i)},
                                 {"nodePrice", QStringLiteral("%1.00").arg(100 + i % 900)},
                                 {"nodeBuyTime", bought},
                                 {"nodeClaim", i <= claimed}});
    }
    return envelope(nodes);
}

void ReferAnswer::set(QByteArray body)
{
    // Held while the body is replaced, so a request on the server's thread sees either the old
    // report or the new one whole.
    const QMutexLocker locked(&m_lock);
    m_body = std::move(body);
}

QByteArray ReferAnswer::get() const
{
    const QMutexLocker locked(&m_lock);
    // A body that was never set reads as a report without nodes. The copy is made while the lock
    // is still held.
    return m_body.isEmpty() ? envelope(QJsonArray()) : m_body;
}

// The wallet list is built here, in the capture, so requests only copy it. The shared pointer
// keeps the report alive for the server, while the benchmark can hold it too and change it.
NodePeers::NodePeers(int wallets, std::shared_ptr<ReferAnswer> refer)
    : ServerThread([answer = walletsAnswer(wallets), refer](quint16 &port) {
          auto server = std::make_shared<QHttpServer>();
          const auto json = [](const QByteArray &body) { return QHttpServerResponse("application/json", body); };
          server->route("/api/v1/wallet/getWallets", [json, answer] { return json(answer); });
          server->route("/api/v1/key/keyUnclaimedEarning", [json] { return json(envelope(1.5)); });
          server->route("/api/v1/reports/payments", [json] { return json(envelope(QJsonArray())); });
          // Asks for the report on each request, so a set() during the run shows in the next
          // answer.
          server->route("/api/v1/refer/referNodes", [json, refer] { return json(refer->get()); });
          // The own refer code, which the screen keeps in the key-value store.
          server->route("/api/v1/refer/getRefer", [json] {
              return json(envelope(QJsonObject{{"referKey", "BENCH1"}, {"dynamicLink", "https://127.0.0.1:9/r/BENCH1"}}));
          });
          // The path is the wallets' IP followed by "/json".
          server->route("/127.0.0.1/json", [json] {
              return json(QJsonDocument(QJsonObject{{"city", "Loopback"}, {"region", "Local"}, {"country", "ZZ"}})
                              .toJson(QJsonDocument::Compact));
          });
          // The chain id is 9898 in hexadecimal. A contract call gets one 32-byte zero word, and
          // other methods get "0x0". The call's id goes back unchanged.
          server->route("/rpc", [json](const QHttpServerRequest &request) {
              const QJsonObject call = QJsonDocument::fromJson(request.body()).object();
              const QString method = call.value("method").toString();
              const QString result = method == "eth_chainId" ? "0x26aa"
                                     : method == "eth_call"  ? "0x" + QString(64, '0')
                                                             : "0x0";
              return json(QJsonDocument(QJsonObject{{"jsonrpc", "2.0"}, {"id", call.value("id")}, {"result", result}})
                              .toJson(QJsonDocument::Compact));
          });
          // The system picks a free port, so several servers can run side by side.
          port = server->listen(QHostAddress::LocalHost, 0);
          return server;
      })
{
}

NodeStore::NodeStore(const QString &origin)
    : StoreFixture([&origin](InstallSettings &settings) {
          // One server plays all three peers, so the settings share its origin; only the chain has
          // a path added.
          settings.setValue(QStringLiteral("makerApiOrigin"), origin);
          settings.setValue(QStringLiteral("ipInfoOrigin"), origin);
          settings.setValue(QStringLiteral("mainnetRpcUrl"), origin + QStringLiteral("/rpc"));
      })
{
    // Signed in by an earlier run: both tokens stored sealed, the bearer
    // token not yet read in this process (its first request reveals it).
    storage().write(sign_in_tokens::kUserToken, finish(sign_in_tokens::protect(QStringLiteral("bench-token"))));
    storage().write(sign_in_tokens::kRefreshToken, finish(sign_in_tokens::protect(QStringLiteral("bench-refresh"))));
    (void)finish(db().getAllChain());
}

} // namespace bench
