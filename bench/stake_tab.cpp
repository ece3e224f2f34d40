// The stake tab with 100, 1,000 and 10,000 own stakes of each product, on a
// real store and a shown main window (offscreen), its contracts and the
// staking pool answered by a stand-in node on a thread of its own:
//  - "show_ms": from the push of "/convert" (the stake tab shown) until both
//    lists hold every stake and their reward entries are in;
//  - "show_stall_ms": the longest stall of the UI thread meanwhile;
//  - "key_stall_ms": the longest stall of a keystroke in the programme's
//    amount field (worst of 8), until the form has redrawn;
//  - "refresh_stall_ms" and "refresh_ms": the 60 s refresh (the figures and
//    every stake read again, unchanged), its longest stall and its length;
//  - each "*_busy_ms" beside a stall: the most CPU time the UI thread spent
//    in one stretch without handling an event;
//  - "rss_mb": the process's resident memory with the lists shown.
// Run one size per process for a clean "rss_mb"
// (--benchmark_filter='StakeTab/10000'); stderr sent away (every pool
// answer is logged). With STAKE_TAB_RENDER set to a folder, the shown tab is
// saved there as stake_tab_<stakes>.png.
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <benchmark/benchmark.h>

#include <memory>

#include "app/modules/convert/stake/StakeController.h"
#include "app/modules/convert/stake/StakeListView.h"
#include "app/modules/convert/stake/StakeView.h"
#include "app/routing/Navigator.h"
#include "core/abi/AbiCodec.h"
#include "core/abi/ContractAbi.h"
#include "core/common/Async.h"
#include "core/contracts/Erc20.h"
#include "core/contracts/StakeProgram.h"
#include "core/contracts/Staking.h"
#include "core/eth/Hex.h"
#include "support/ScreenBench.h"
#include "support/ServerThread.h"
#include "support/StoreFixture.h"
#include "ui/theme/AppStyle.h"

namespace {

using bench::settleFor;
using bench::spinUntil;

const QString kProgramme = QStringLiteral("0x00000000000000000000000000000000000a0001");
const QString kStaking = QStringLiteral("0x00000000000000000000000000000000000a0002");
const QString kBrvn = QStringLiteral("0x00000000000000000000000000000000000a0003");
const QString kPool = QStringLiteral("0x00000000000000000000000000000000000a0004");
const BigInt kCoin("1000000000000000000");
constexpr qint64 kDay = 86400;

// The stake contracts as a node answers their reads, `stakes` of each
// product for every wallet.
class StakeContracts
{
public:
    explicit StakeContracts(int stakes) : m_stakes(stakes) {}

    QByteArray answer(const QByteArray &body) const
    {
        const QJsonObject call = QJsonDocument::fromJson(body).object();
        const QString method = call.value(QStringLiteral("method")).toString();
        const QJsonArray params = call.value(QStringLiteral("params")).toArray();
        QJsonObject out{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), call.value("id")}};
        if (method == QLatin1String("eth_chainId"))
            out.insert(QStringLiteral("result"), QStringLiteral("0x26aa"));
        else if (method == QLatin1String("eth_getBalance"))
            out.insert(QStringLiteral("result"), eth::toQuantity(kCoin * 1000));
        else if (method == QLatin1String("eth_call"))
            out.insert(QStringLiteral("result"), eth::toHex(read(params.at(0).toObject())));
        else
            out.insert(QStringLiteral("error"),
                       QJsonObject{{QStringLiteral("code"), -32601}, {QStringLiteral("message"), method}});
        return QJsonDocument(out).toJson(QJsonDocument::Compact);
    }

private:
    QByteArray read(const QJsonObject &call) const
    {
        const QString to = call.value(QStringLiteral("to")).toString().toLower();
        const QByteArray data = eth::fromHex(call.value(QStringLiteral("data")).toString());
        const auto abi = to == kProgramme ? Stake_program::abi() : to == kStaking ? Staking::abi() : Erc20::abi();
        for (const ethabi::Function &f : abi->functions()) {
            if (f.selector() != data.left(4))
                continue;
            return ethabi::encode(ethabi::typesOf(f.outputs), outputs(f.name, f.decodeCall(data)));
        }
        return {};
    }

    ethabi::Value::List outputs(const QString &name, const ethabi::Value::List &args) const
    {
        const BigInt start(1'700'000'000);
        const auto plan = [](int i) {
            return ethabi::Value::List{BigInt((i + 1) * 90 * kDay), BigInt(150 + 50 * i), BigInt(100), BigInt(kCoin * 500)};
        };
        if (name == QLatin1String("totalPlans"))
            return {BigInt(3)};
        if (name == QLatin1String("planList"))
            return plan(int(args.at(0).toInteger()));
        if (name == QLatin1String("getTotalStakes") || name == QLatin1String("totalStakeCount"))
            return {BigInt(m_stakes)};
        if (name == QLatin1String("stakes")) {
            const BigInt i = args.at(1).toInteger();
            return {BigInt(i + 1),         BigInt(kCoin * 100), BigInt(start + i), BigInt(start + i + 90 * kDay),
                    BigInt(90 * kDay),     BigInt(start + i),   BigInt(0),         false,
                    ethabi::Value(plan(0))};
        }
        if (name == QLatin1String("getUnclaimedInterest") || name == QLatin1String("totalSupply")
            || name == QLatin1String("lockedAmount") || name == QLatin1String("totalStakeAmount"))
            return {name == QLatin1String("getUnclaimedInterest") ? BigInt(0) : BigInt(kCoin * 1'000'000)};
        if (name == QLatin1String("getCurrentStakeAmount"))
            return {BigInt(kCoin * 15)};
        if (name == QLatin1String("getUserAllStakes")) {
            ethabi::Value::List ids;
            for (int i = 1; i <= m_stakes; ++i)
                ids.push_back(BigInt(i));
            return {ethabi::Value(ids)};
        }
        if (name == QLatin1String("userStakes")) {
            const BigInt id = args.at(0).toInteger();
            return {id, QString(bench::kWallet), BigInt(kCoin * 15), BigInt(start + id), BigInt(1)};
        }
        if (name == QLatin1String("checkStakeEnable"))
            return {true, BigInt(0)};
        return {};
    }

    int m_stakes;
};

// The stake contracts' node and the staking pool (two payments a stake), on
// a thread of their own.
class StakeNode : public bench::ServerThread
{
public:
    explicit StakeNode(int stakes)
        : ServerThread([contracts = StakeContracts(stakes)](quint16 &port) {
              auto server = std::make_shared<QHttpServer>();
              server->route(QStringLiteral("/rpc"), [contracts](const QHttpServerRequest &request) {
                  return QHttpServerResponse(QByteArrayLiteral("application/json"), contracts.answer(request.body()));
              });
              server->route(QStringLiteral("/apiCustom/stake/<arg>"), [](qint64 id) {
                  const QJsonArray data{
                      QJsonObject{{"rewardStatus", "1"},
                                  {"rewardAmt", "0.85"},
                                  {"rewardDate", "2025-03-01"},
                                  {"rewardTrxHash", QStringLiteral("0x%1").arg(id, 64, 16, QLatin1Char('0'))}},
                      QJsonObject{{"rewardStatus", "0"},
                                  {"rewardAmt", "0.9"},
                                  {"rewardDate", "2025-03-08"},
                                  {"rewardTrxHash", "undefined"}}};
                  return QHttpServerResponse(QJsonObject{{"status", true}, {"data", data}});
              });
              port = server->listen(QHostAddress::LocalHost, 0);
              return server;
          })
    {
    }
};

// A fresh data folder and store whose own chain is the stand-in node, with
// one wallet (bench::kWallet) holding BRV and BRVN.
struct StakeStore : bench::StoreFixture
{
    Wallet wallet;

    explicit StakeStore(const StakeNode &node)
        : StoreFixture([&node](InstallSettings &settings) {
              settings.setValue(QStringLiteral("tokenServerOrigin"), bench::kNowhere);
              settings.setValue(QStringLiteral("mainnetRpcUrl"), node.origin() + QStringLiteral("/rpc"));
              settings.setValue(QStringLiteral("stakeProgramContract"), kProgramme);
              settings.setValue(QStringLiteral("stakingContract"), kStaking);
              settings.setValue(QStringLiteral("brvnTokenContract"), kBrvn);
              settings.setValue(QStringLiteral("stakeRewardPoolWallet"), kPool);
              settings.setValue(QStringLiteral("stakingPoolApiOrigin"), node.origin());
          })
    {
        wallet = addWallet();
        bench::finish(db().addToken(QStringLiteral("Brevane Node"), QStringLiteral("BRVN"), std::nullopt, 18, kBrvn,
                                    QStringLiteral("9898")));
    }
};

void BM_StakeTab(benchmark::State &state)
{
    const int stakes = int(state.range(0));
    brevane_theme::applyTheme();
    StakeController::setRefreshInterval(std::chrono::hours(1));
    StakeController::setCheckDelay(std::chrono::hours(1));
    for (auto _ : state) {
        state.PauseTiming();
        StakeNode node(stakes);
        StakeStore store(node);
        state.ResumeTiming();

        bench::ShownMainWindow window;
        bench::Heartbeat beat;
        beat.start();
        QElapsedTimer clock;
        clock.start();
        window->navigator()->push(QStringLiteral("/convert"), QVariant::fromValue(store.wallet));
        QWidget *page = window->navigator()->currentPage();
        page->findChild<QTabBar *>(QStringLiteral("convertTabs"))->setCurrentIndex(2);
        auto *view = page->findChild<StakeView *>();
        StakeController *c = view ? view->controller() : nullptr;
        const auto shown = [&] {
            const StakeListView *list = view->stakeList();
            return c->plans().size() == 3 && !c->isStakesLoading() && c->stakeRewards().size() == stakes
                   && list->nativeRows().rowCount() == stakes && list->programmeRows().rowCount() == stakes
                   && !list->isRebuilding() && c->tokenLockedAmount();
        };
        if (!c || !spinUntil(shown, 600000)) {
            state.SkipWithError("the stakes were not shown");
            break;
        }
        state.counters["show_ms"] = double(clock.nsecsElapsed()) / 1e6;
        settleFor(50);
        bench::recordStall(state, "show", beat);
        bench::recordShown(state, *window, "STAKE_TAB_RENDER", QStringLiteral("stake_tab_%1").arg(stakes));

        // Keystrokes in the programme's amount field, its list in sight.
        c->onChangeStake(1);
        settleFor(100);
        auto *field = page->findChild<QLineEdit *>(QStringLiteral("stakeAmountField"));
        field->setFocus();
        bench::Stall key;
        for (int i = 0; i < 8; ++i) {
            key.worst(bench::stallOf(
                [&] {
                    const QString digit(QChar(u'1' + i % 9));
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_1 + i % 9, Qt::NoModifier, digit);
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_1 + i % 9, Qt::NoModifier, digit);
                    QCoreApplication::sendEvent(field, &press);
                    QCoreApplication::sendEvent(field, &release);
                },
                30));
        }
        bench::recordStall(state, "key", key);

        // The 60 s refresh: everything read again, unchanged.
        beat.start();
        clock.restart();
        async::startDetached(c->getDetails(), QStringLiteral("Stake Details"));
        bench::finish(c->getStakes(true));
        state.counters["refresh_ms"] = double(clock.nsecsElapsed()) / 1e6;
        settleFor(50);
        bench::recordStall(state, "refresh", beat);
    }
    StakeController::setRefreshInterval({});
    StakeController::setCheckDelay({});
}
BENCHMARK(BM_StakeTab)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
