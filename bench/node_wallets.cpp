// The node screen with 1,000 and 16,000 node wallets from the node service,
// signed in, on a real store and a shown main window (offscreen); the
// service, the IP service and the chain answer from a loopback server on a
// thread of its own:
//  - "open_ms": from the push of "/node" until the list shows every wallet;
//  - "merge_stall_ms": the longest stall of the UI thread while the list
//    answer is merged into the empty list and shown, "merge_busy_ms" the most
//    CPU time it spent in one stretch (see bench/home_list.cpp);
//  - "remerge_stall_ms" / "remerge_busy_ms": the same for the 30 s refresh
//    that brings the same list again, merged into the shown one;
//  - "run_stall_ms" / "run_busy_ms": the same over 2 s of the balance run
//    that follows, which reads each wallet's reward, location and balances
//    and redraws its row; "run_wallets" is how many wallets it read then.
// With NODE_WALLETS_RENDER set to a folder, the window is saved there as
// node_wallets_<n>.png.
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

#include <memory>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeView.h"
#include "app/modules/node/wallets/NodeListView.h"
#include "app/routing/Navigator.h"
#include "core/storage/SignInTokens.h"
#include "support/ScreenBench.h"
#include "support/ServerThread.h"
#include "support/StoreFixture.h"
#include "ui/theme/AppStyle.h"

namespace {

using bench::settleFor;
using bench::spinUntil;

QByteArray envelope(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject{{"status", true}, {"message", "ok"}, {"data", data}}).toJson(QJsonDocument::Compact);
}

// `n` bought node wallets, every other one running, on one IP.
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

// The node service, the IP service and a chain that holds nothing, on a
// thread of their own.
class NodePeers : public bench::ServerThread
{
public:
    explicit NodePeers(int wallets)
        : ServerThread([answer = walletsAnswer(wallets)](quint16 &port) {
              auto server = std::make_shared<QHttpServer>();
              const auto json = [](const QByteArray &body) { return QHttpServerResponse("application/json", body); };
              server->route("/api/v1/wallet/getWallets", [json, answer] { return json(answer); });
              server->route("/api/v1/key/keyUnclaimedEarning", [json] { return json(envelope(1.5)); });
              server->route("/api/v1/reports/payments", [json] { return json(envelope(QJsonArray())); });
              server->route("/api/v1/refer/referNodes", [json] { return json(envelope(QJsonArray())); });
              server->route("/127.0.0.1/json", [json] {
                  return json(QJsonDocument(QJsonObject{{"city", "Loopback"}, {"region", "Local"}, {"country", "ZZ"}})
                                  .toJson(QJsonDocument::Compact));
              });
              server->route("/rpc", [json](const QHttpServerRequest &request) {
                  const QJsonObject call = QJsonDocument::fromJson(request.body()).object();
                  const QString method = call.value("method").toString();
                  const QString result = method == "eth_chainId" ? "0x26aa"
                                         : method == "eth_call"  ? "0x" + QString(64, '0')
                                                                 : "0x0";
                  return json(QJsonDocument(QJsonObject{{"jsonrpc", "2.0"}, {"id", call.value("id")}, {"result", result}})
                                  .toJson(QJsonDocument::Compact));
              });
              port = server->listen(QHostAddress::LocalHost, 0);
              return server;
          })
    {
    }
};

// A fresh data folder, store and key-value store, signed in to the node
// service at `origin`.
struct NodeStore : bench::StoreFixture
{
    explicit NodeStore(const QString &origin)
        : StoreFixture([&origin](InstallSettings &settings) {
              settings.setValue(QStringLiteral("makerApiOrigin"), origin);
              settings.setValue(QStringLiteral("ipInfoOrigin"), origin);
              settings.setValue(QStringLiteral("mainnetRpcUrl"), origin + QStringLiteral("/rpc"));
          })
    {
        (void)bench::finish(sign_in_tokens::store(QStringLiteral("bench-token"), QStringLiteral("bench-refresh")));
        (void)bench::finish(db().getAllChain());
    }
};

// The longest stall while `start` runs and `until` becomes true (and a little after).
template <typename Start, typename Until>
bench::Stall stallUntil(Start start, Until until)
{
    return bench::stallOf(
        [&] {
            start();
            (void)spinUntil(until, 600000);
        },
        50);
}

void BM_NodeWallets(benchmark::State &state)
{
    const int n = int(state.range(0));
    brevane_theme::applyTheme();
    for (auto _ : state) {
        state.PauseTiming();
        NodePeers peers(n);
        NodeStore store(peers.origin());
        state.ResumeTiming();

        bench::ShownMainWindow window;
        NodeView *view = nullptr;
        QElapsedTimer clock;
        clock.start();
        const bench::Stall merge = stallUntil(
            [&] {
                window->navigator()->push(QStringLiteral("/node"));
                view = qobject_cast<NodeView *>(window->navigator()->currentPage());
            },
            [&] { return view && view->listPane()->rows().rowCount() == n; });
        if (!view || view->listPane()->rows().rowCount() != n) {
            state.SkipWithError("the list was not shown");
            break;
        }
        state.counters["open_ms"] = double(clock.nsecsElapsed()) / 1e6;
        bench::recordStall(state, "merge", merge);
        NodeController *node = view->controller();

        const quint64 revision = node->listRevision();
        bench::recordStall(
            state, "remerge",
            stallUntil([&] { bench::finish(node->getNodeWallets()); }, [&] { return node->listRevision() != revision; }));

        // The balance run goes on from the first list: 2 s of it.
        int read = 0;
        const QMetaObject::Connection counting = QObject::connect(node, &NodeController::nodeWalletChanged,
                                                                  [&read](int) { ++read; });
        bench::recordStall(state, "run", bench::stallOf([] {}, 2000));
        state.counters["run_wallets"] = read;
        QObject::disconnect(counting);
        if (const QString folder = qEnvironmentVariable("NODE_WALLETS_RENDER"); !folder.isEmpty())
            (void)window->grab().save(QStringLiteral("%1/node_wallets_%2.png").arg(folder).arg(n)); // a look only
    }
}
BENCHMARK(BM_NodeWallets)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
