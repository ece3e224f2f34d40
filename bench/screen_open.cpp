// Screen openings on a real store and the shown main window (offscreen),
// their peers answering from a loopback server on a thread of its own. Run
// on one core (taskset -c 0) for figures comparable with a quiet machine.
// The UI thread's longest stall ("*_stall_ms") and busy stretch ("*_busy_ms",
// see bench/home_list.cpp) while:
//  - ConvertOpen: "open": "/convert" pushed and 500 ms after (its frames and
//    the tabs' first loads); "bridge_tab" / "stake_tab": each of the other
//    two tabs shown for the first time, and 300 ms after;
//  - NodeOpen/<wallets>: "open": "/node" pushed, signed in with 50 or
//    16,000 node wallets, until they are listed and 50 ms after;
//  - ClaimReportOpen/<years>: "open": "/nft-claim-report" pushed and 300 ms
//    after; "lists": the first lists drawn once the months are read (an NFT
//    minted 10 or 50 years ago: that many year cards, twelve months), and
//    100 ms after; "year": another year chosen.
// "open_build_ms" is the push alone (the screen's construction). Before it
// the process has drawn a picture and text, as the app has (bench::warmUp).
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTabBar>
#include <benchmark/benchmark.h>

#include "app/modules/nft_claim_report/NftClaimReportController.h"
#include "app/modules/nft_claim_report/NftClaimReportView.h"
#include "app/modules/node/NodeView.h"
#include "app/modules/node/wallets/NodeListView.h"
#include "app/routing/ControllerRegistry.h"
#include "app/routing/Navigator.h"
#include "core/abi/AbiCodec.h"
#include "core/abi/ContractAbi.h"
#include "core/contracts/BrevaneDao.h"
#include "core/contracts/NftDao.h"
#include "core/eth/Hex.h"
#include "support/BridgeBench.h"
#include "support/LoopbackServer.h"
#include "support/NodeBench.h"
#include "support/ScreenBench.h"
#include "ui/theme/AppStyle.h"

namespace {

using bench::stallOf;
using bench::stallUntil;

const QString kNft = QStringLiteral("0x00000000000000000000000000000000000b0001");
const QString kRewardDao = QStringLiteral("0x00000000000000000000000000000000000b0002");
constexpr qint64 kYear = 365 * 86400;

// A node whose NFT and reward contracts answer the claim report's reads:
// the token was minted ten years ago at level 1, every other month claimed.
QByteArray rpcAnswer(const QByteArray &body, qint64 minted)
{
    const QJsonObject call = QJsonDocument::fromJson(body).object();
    const QString method = call.value(QStringLiteral("method")).toString();
    QJsonObject out{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), call.value("id")}};
    QString result = QStringLiteral("0x0");
    if (method == QLatin1String("eth_chainId")) {
        result = QStringLiteral("0x26aa");
    } else if (method == QLatin1String("eth_getLogs")) {
        out.insert(QStringLiteral("result"), QJsonArray());
        return QJsonDocument(out).toJson(QJsonDocument::Compact);
    } else if (method == QLatin1String("eth_call")) {
        const QJsonObject params = call.value(QStringLiteral("params")).toArray().at(0).toObject();
        const QString to = params.value(QStringLiteral("to")).toString().toLower();
        const QByteArray data = eth::fromHex(params.value(QStringLiteral("data")).toString());
        QByteArray word(32, '\0');
        const auto abi = to == kNft ? NftDao::abi() : to == kRewardDao ? BrevaneDao::abi() : nullptr;
        for (const ethabi::Function &f : abi ? abi->functions() : std::vector<ethabi::Function>()) {
            if (f.selector() != data.left(4))
                continue;
            ethabi::Value::List values;
            if (f.name == QLatin1String("nftMintTime"))
                values = {BigInt(minted)};
            else if (f.name == QLatin1String("nftLevel"))
                values = {BigInt(1)};
            else if (f.name == QLatin1String("nftRewardClaims"))
                values = {f.decodeCall(data).at(0).toString().endsWith(QLatin1Char('2'))};
            else
                values = {BigInt("1500000000000000000")};
            word = ethabi::encode(ethabi::typesOf(f.outputs), values);
        }
        result = eth::toHex(word);
    }
    out.insert(QStringLiteral("result"), result);
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

class ChainNode : public bench::ServerThread
{
public:
    explicit ChainNode(qint64 minted)
        : ServerThread([minted](quint16 &port) {
              auto server = std::make_shared<QHttpServer>();
              server->route(QStringLiteral("/rpc"), [minted](const QHttpServerRequest &request) {
                  return QHttpServerResponse(QByteArrayLiteral("application/json"), rpcAnswer(request.body(), minted));
              });
              port = server->listen(QHostAddress::LocalHost, 0);
              return server;
          })
    {
    }
};

// A store whose own chain is `rpc`, with the bridge configuration on a
// token server and every other service on a closed port.
struct QuietStore
{
    bench::LoopbackServer tokens{bench::bridgeConfigBody(), QStringLiteral("/bridgeConfig.json")};
    bench::StoreFixture fixture;
    Wallet wallet;

    explicit QuietStore(const QString &rpc)
        : fixture([this, &rpc](InstallSettings &settings) {
              for (const char *key : {"explorerOrigin", "polygonExplorerApiOrigin", "makerApiOrigin", "priceApiOrigin",
                                      "ipInfoOrigin", "stakingPoolApiOrigin", "makerWebHost"})
                  settings.setValue(QString::fromLatin1(key), bench::kNowhere);
              settings.setValue(QStringLiteral("tokenServerOrigin"), tokens.origin());
              settings.setValue(QStringLiteral("mainnetRpcUrl"), rpc);
              settings.setValue(QStringLiteral("polygonRpcUrl"), rpc);
              settings.setValue(QStringLiteral("nftContractAddress"), kNft);
              settings.setValue(QStringLiteral("rewardDaoContractAddress"), kRewardDao);
          })
    {
        wallet = fixture.addWallet();
    }
};

// Pushes `route` with `arguments`; records its construction as
// "open_build_ms" and the stall over it and `settleMs` after as "open".
QWidget *openRoute(benchmark::State &state, bench::ShownMainWindow &window, const QString &route, const QVariant &arguments,
                   int settleMs)
{
    QWidget *page = nullptr;
    const bench::Stall open = stallOf(
        [&] {
            QElapsedTimer clock;
            clock.start();
            window->navigator()->push(route, arguments);
            page = window->navigator()->currentPage();
            state.counters["open_build_ms"] = double(clock.nsecsElapsed()) / 1e6;
        },
        settleMs);
    bench::recordStall(state, "open", open);
    return page;
}

void BM_ConvertOpen(benchmark::State &state)
{
    brevane_theme::applyTheme();
    for (auto _ : state) {
        state.PauseTiming();
        ChainNode node(0);
        QuietStore store(node.origin() + QStringLiteral("/rpc"));
        state.ResumeTiming();
        bench::warmUp();
        bench::ShownMainWindow window;
        QWidget *page = openRoute(state, window, QStringLiteral("/convert"), QVariant::fromValue(store.wallet), 500);
        auto *tabs = page->findChild<QTabBar *>(QStringLiteral("convertTabs"));
        bench::recordStall(state, "bridge_tab", stallOf([&] { tabs->setCurrentIndex(1); }, 300));
        bench::recordStall(state, "stake_tab", stallOf([&] { tabs->setCurrentIndex(2); }, 300));
        if (const QString folder = qEnvironmentVariable("SCREEN_OPEN_RENDER"); !folder.isEmpty())
            (void)window->grab().save(folder + QStringLiteral("/convert_open.png")); // a look only
    }
}
BENCHMARK(BM_ConvertOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NodeOpen(benchmark::State &state)
{
    const int kWallets = int(state.range(0));
    brevane_theme::applyTheme();
    for (auto _ : state) {
        state.PauseTiming();
        bench::NodePeers peers(kWallets);
        bench::NodeStore store(peers.origin());
        state.ResumeTiming();
        bench::warmUp();
        bench::ShownMainWindow window;
        NodeView *view = nullptr;
        const bench::Stall open = stallUntil(
            [&] {
                QElapsedTimer clock;
                clock.start();
                window->navigator()->push(QStringLiteral("/node"));
                view = qobject_cast<NodeView *>(window->navigator()->currentPage());
                state.counters["open_build_ms"] = double(clock.nsecsElapsed()) / 1e6;
            },
            [&] { return view && view->listPane()->rows().rowCount() == kWallets; });
        bench::recordStall(state, "open", open);
        if (const QString folder = qEnvironmentVariable("SCREEN_OPEN_RENDER"); !folder.isEmpty())
            (void)window->grab().save(folder + QStringLiteral("/node_open.png")); // a look only
    }
}
BENCHMARK(BM_NodeOpen)->Arg(50)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ClaimReportOpen(benchmark::State &state)
{
    brevane_theme::applyTheme();
    for (auto _ : state) {
        state.PauseTiming();
        ChainNode node(QDateTime::currentSecsSinceEpoch() - state.range(0) * kYear);
        QuietStore store(node.origin() + QStringLiteral("/rpc"));
        state.ResumeTiming();
        bench::warmUp();
        bench::ShownMainWindow window;
        const QVariantMap arguments{{QStringLiteral("wallet"), QVariant::fromValue(store.wallet)},
                                    {QStringLiteral("nftId"), QStringLiteral("7")}};
        auto *view = qobject_cast<NftClaimReportView *>(
            openRoute(state, window, QStringLiteral("/nft-claim-report"), arguments, 300));
        const bench::Stall lists = stallUntil([] {}, [&] { return view->state() == QLatin1String("lists"); });
        if (view->state() != QLatin1String("lists")) {
            state.SkipWithError("the report was not listed");
            break;
        }
        bench::recordStall(state, "lists", lists);
        auto *controller = ControllerRegistry::instance().findBuilt<NftClaimReportController>();
        const QString year = controller->totalList().first().year;
        bench::recordStall(state, "year", stallOf([&] { controller->selectYear(year); }, 100));
        if (const QString folder = qEnvironmentVariable("SCREEN_OPEN_RENDER"); !folder.isEmpty())
            (void)window->grab().save(folder + QStringLiteral("/claim_report_open.png")); // a look only
    }
}
BENCHMARK(BM_ClaimReportOpen)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
