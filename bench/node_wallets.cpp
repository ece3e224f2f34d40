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
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <future>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeView.h"
#include "app/modules/node/wallets/NodeListView.h"
#include "app/routes/AppPages.h"
#include "app/routing/Navigator.h"
#include "app/shell/MainWindow.h"
#include "core/common/Registry.h"
#include "core/settings/AppPaths.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/SignInTokens.h"
#include "core/storage/Storage.h"
#include "store/DBController.h"
#include "store/api/ApiService.h"
#include "support/StoreBench.h"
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
class NodePeers : private QThread
{
public:
    explicit NodePeers(int wallets) : m_wallets(walletsAnswer(wallets))
    {
        auto listening = m_listening.get_future();
        start();
        m_port = listening.get();
    }
    ~NodePeers() override
    {
        quit();
        wait();
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    void run() override
    {
        QHttpServer server;
        const auto json = [](const QByteArray &body) { return QHttpServerResponse("application/json", body); };
        const QByteArray wallets = m_wallets;
        server.route("/api/v1/wallet/getWallets", [json, wallets] { return json(wallets); });
        server.route("/api/v1/key/keyUnclaimedEarning", [json] { return json(envelope(1.5)); });
        server.route("/api/v1/reports/payments", [json] { return json(envelope(QJsonArray())); });
        server.route("/api/v1/refer/referNodes", [json] { return json(envelope(QJsonArray())); });
        server.route("/127.0.0.1/json", [json] {
            return json(QJsonDocument(QJsonObject{{"city", "Loopback"}, {"region", "Local"}, {"country", "ZZ"}})
                            .toJson(QJsonDocument::Compact));
        });
        server.route("/rpc", [json](const QHttpServerRequest &request) {
            const QJsonObject call = QJsonDocument::fromJson(request.body()).object();
            const QString method = call.value("method").toString();
            const QString result = method == "eth_chainId" ? "0x26aa"
                                   : method == "eth_call"  ? "0x" + QString(64, '0')
                                                           : "0x0";
            return json(QJsonDocument(QJsonObject{{"jsonrpc", "2.0"}, {"id", call.value("id")}, {"result", result}})
                            .toJson(QJsonDocument::Compact));
        });
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        m_listening.set_value(port);
        if (port != 0)
            exec();
    }

    QByteArray m_wallets;
    std::promise<quint16> m_listening;
    quint16 m_port = 0;
};

// A fresh data folder, store and key-value store, signed in to the node
// service at `origin`.
struct NodeStore
{
    QTemporaryDir dir;
    std::unique_ptr<DBController> db;
    ApiService api;

    explicit NodeStore(const QString &origin)
    {
        app_paths::setRootForTests(dir.path());
        auto &settings = InstallSettings::instance();
        settings.resetToDefaults();
        settings.setValue(QStringLiteral("installationSecretKey"), QString(64, QLatin1Char('a')));
        settings.setValue(QStringLiteral("pinPassPhrase"), QStringLiteral("bench_pass_phrase_123456"));
        settings.setValue(QStringLiteral("makerApiOrigin"), origin);
        settings.setValue(QStringLiteral("ipInfoOrigin"), origin);
        settings.setValue(QStringLiteral("mainnetRpcUrl"), origin + QStringLiteral("/rpc"));
        for (const char *key : {"mainnetChainIcon", "polygonChainIcon"})
            settings.setValue(QString::fromLatin1(key), QStringLiteral("http://127.0.0.1:9/icon.png"));
        (void)openStorage();
        (void)bench::finish(sign_in_tokens::store(QStringLiteral("bench-token"), QStringLiteral("bench-refresh")));
        db = std::make_unique<DBController>(constructDb());
        Registry::put<DBController>(db.get());
        Registry::put<ApiService>(&api);
        (void)bench::finish(db->getAllChain());
    }
    ~NodeStore()
    {
        Registry::remove<ApiService>();
        Registry::remove<DBController>();
        db.reset();
        closeStorage();
        app_paths::setRootForTests(QString());
        InstallSettings::instance().resetToDefaults();
    }
};

struct Stall
{
    double wallMs = 0;
    double busyMs = 0;
};

// The longest stall while `until` becomes true (and a little after).
template <typename Start, typename Until>
Stall stallOf(Start start, Until until)
{
    bench::Heartbeat beat;
    beat.start();
    start();
    (void)spinUntil(until, 600000);
    settleFor(50);
    const double wall = beat.stop();
    return {wall, beat.longestBusyMs()};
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

        auto window = std::make_unique<MainWindow>(AppPages::routes());
        window->show();
        settleFor(50);
        NodeView *view = nullptr;
        QElapsedTimer clock;
        clock.start();
        const Stall merge = stallOf(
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
        state.counters["merge_stall_ms"] = merge.wallMs;
        state.counters["merge_busy_ms"] = merge.busyMs;
        NodeController *node = view->controller();

        const quint64 revision = node->listRevision();
        const Stall remerge = stallOf([&] { bench::finish(node->getNodeWallets()); },
                                      [&] { return node->listRevision() != revision; });
        state.counters["remerge_stall_ms"] = remerge.wallMs;
        state.counters["remerge_busy_ms"] = remerge.busyMs;

        // The balance run goes on from the first list: 2 s of it.
        int read = 0;
        const QMetaObject::Connection counting = QObject::connect(node, &NodeController::nodeWalletChanged,
                                                                  [&read](int) { ++read; });
        bench::Heartbeat beat;
        beat.start();
        settleFor(2000);
        state.counters["run_stall_ms"] = beat.stop();
        state.counters["run_busy_ms"] = beat.longestBusyMs();
        state.counters["run_wallets"] = read;
        QObject::disconnect(counting);
        if (const QString folder = qEnvironmentVariable("NODE_WALLETS_RENDER"); !folder.isEmpty())
            (void)window->grab().save(QStringLiteral("%1/node_wallets_%2.png").arg(folder).arg(n)); // a look only

        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_NodeWallets)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
