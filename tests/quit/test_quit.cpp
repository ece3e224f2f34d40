// Quitting the app through its real main path (runApplication, as main calls
// it) while outside reads are in flight: a second process of this program
// runs the app signed in to the node service, with the node screen's balance
// run, the NFT screen's list loads and reload, and the follow of a send an
// earlier run left pending all waiting on peers that never answer, a call
// waiting at the gate of a node whose rate limit asked for a minute, and the
// user closes the window. The run must end in order: exit code 0, no crash,
// and (in the sanitized suite) no sanitizer report, leaks included.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "app/modules/nft/NftController.h"
#include "app/modules/node/NodeController.h"
#include "app/modules/splash/SplashController.h"
#include "app/routing/ControllerRegistry.h"
#include "app/routing/Navigator.h"
#include "app/shell/MainWindow.h"
#include "app/startup/AppRun.h"
#include "core/common/Async.h"
#include "core/common/Registry.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/RpcError.h"
#include "core/net/NetworkManager.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/SignInTokens.h"
#include "core/storage/Storage.h"
#include "store/DBController.h"
#include "store/startup/DataFolderStartup.h"
#include "support/HttpFake.h"
#include "support/QStringPrinting.h"
#include "support/ScratchFolder.h"
#include "support/TaskRunner.h"

namespace test_quit {

using testing_support::HttpFake;

const char *const kChild = "BREVANE_TEST_QUIT_CHILD";
// The address of a node whose rate limit holds a call of the child at its gate.
const char *const kLimitedNode = "BREVANE_TEST_QUIT_LIMITED_NODE";
// Runs of the whole quit; each is a process of its own.
constexpr int kRuns = 20;
constexpr int kNodeWallets = 30;
const QString kWallet = QStringLiteral("0x1111111111111111111111111111111111111111");
const QString kPendingHash = QStringLiteral("0x") + QString(64, QLatin1Char('a'));

// ---- the second process ----

// A call to a node that answers it with a rate limit of a minute: it waits
// at the node's gate until the quit stops it, and says how it ended.
QCoro::Task<void> callBehindALimit(QString url)
{
    QString outcome = QStringLiteral("answered");
    try {
        (void)co_await eth::JsonRpcClient(QUrl(url)).call(QStringLiteral("eth_chainId"));
    } catch (const eth::RpcError &e) {
        outcome = QString::fromUtf8(e.what());
    }
    std::printf("gated call: %s\n", qPrintable(outcome));
    std::fflush(stdout);
}

// Drives the app as a user would, a step per tick, without a loop of its
// own: the node screen once start-up has shown the window, then the NFT
// screen once the balance run waits; "busy" on the output once both wait;
// the window closed when the parent writes a line.
class Driver : public QObject
{
public:
    Driver(Wallet wallet, Chain chain)
        : m_wallet(std::move(wallet)), m_chain(std::move(chain)), m_input(0, QSocketNotifier::Read)
    {
        connect(&m_tick, &QTimer::timeout, this, [this] { step(); });
        m_tick.start(20);
        connect(&m_input, &QSocketNotifier::activated, this, [this] { quit(); });
    }

private:
    static MainWindow *window()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *main = qobject_cast<MainWindow *>(widget); main && main->isVisible())
                return main;
        return nullptr;
    }

    void step()
    {
        MainWindow *main = window();
        if (!main || !Registry::find<DBController>())
            return; // start-up is not done
        Navigator *nav = main->navigator();
        auto &built = ControllerRegistry::instance();
        if (m_step == 0) {
            async::startDetached(callBehindALimit(qEnvironmentVariable(kLimitedNode)), QStringLiteral("Gated call"));
            nav->push(QStringLiteral("/node"));
            m_step = 1;
        } else if (m_step == 1 && built.findBuilt<NodeController>()
                   && built.findBuilt<NodeController>()->balancesLoading()) {
            nav->push(QStringLiteral("/nft"), QVariantMap{{QStringLiteral("wallet"), QVariant::fromValue(m_wallet)},
                                                          {QStringLiteral("chain"), QVariant::fromValue(m_chain)}});
            m_step = 2;
        } else if (m_step == 2 && built.findBuilt<NftController>() && built.findBuilt<NftController>()->isRefreshing()) {
            std::puts("busy");
            std::fflush(stdout);
            m_tick.stop();
        }
    }

    void quit()
    {
        m_input.setEnabled(false);
        char line[16];
        (void)::read(0, line, sizeof line);
        if (MainWindow *main = window())
            main->close(); // the last window: the run ends
    }

    Wallet m_wallet;
    Chain m_chain;
    QTimer m_tick;
    QSocketNotifier m_input;
    int m_step = 0;
};

// The threads of this process that run an event loop of their own: a network
// manager's HTTP thread, a node socket's.
QStringList eventLoopThreads()
{
    QStringList found;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
        if (name.startsWith(QLatin1String("QNetworkAccess")) || name == QLatin1String("Node socket"))
            found << name;
    }
    return found;
}

// What an earlier run left: signed in to the node service (the token
// sealed as sign-in seals it), one wallet, and a send of it still pending.
QCoro::Task<std::pair<Wallet, Chain>> earlierRun()
{
    const QString sealed = co_await sign_in_tokens::protect(QStringLiteral("quit-test-token"));
    storage().write(sign_in_tokens::kUserToken, sealed);
    const QString flushed = co_await storage().flush();
    EXPECT_EQ(flushed, QString());
    DBController db(constructDb());
    const qint64 id = co_await db.addNewWallet(QStringLiteral("Main"), kWallet, QStringLiteral("m"), QStringLiteral("k"),
                                               QStringLiteral("p"));
    std::pair<Wallet, Chain> shown;
    for (const Wallet &wallet : co_await db.getAllWallets())
        if (wallet.id == id)
            shown.first = wallet;
    for (const Chain &chain : co_await db.getAllChain())
        if (chain.chainId == QLatin1String("9898"))
            shown.second = chain;
    co_await db.addTransaction(QString::number(shown.second.id), false, kPendingHash, kWallet,
                               QStringLiteral("0x2222222222222222222222222222222222222222"), QStringLiteral("0.5"),
                               QStringLiteral("0.000042"), QStringLiteral("7"), Status::Pending, false, std::nullopt);
    co_return shown;
}

TEST(AppQuitChild, DISABLED_RunsTheAppUntilTheWindowCloses)
{
    if (qEnvironmentVariableIsEmpty(kChild))
        GTEST_SKIP() << "started by AppQuitTest only";
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    ASSERT_EQ(startup::openDataFolder().outcome, startup::DataFolderReport::Outcome::Ready);
    const auto [wallet, chain] = testing_support::runTask(earlierRun());
    closeStorage(); // start-up opens it again
    ASSERT_FALSE(chain.chainId.isEmpty());
    SplashController::setDelay(std::chrono::hours(1)); // the screens stay as the driver left them
    NftController::setDefaultTimings({std::chrono::milliseconds(200)});
    Driver driver(wallet, chain);
    EXPECT_EQ(runApplication(), 0);
    // The run's end waited for every task it started: none is left suspended.
    const QHash<QString, int> left = async::runningDetached();
    EXPECT_TRUE(left.isEmpty()) << QStringList(left.keys()).join(", ").toStdString();
    // Every thread with an event loop of its own was joined before the
    // objects it used went (the system may take a moment to remove one).
    EXPECT_TRUE(testing_support::waitUntil([] { return eventLoopThreads().isEmpty(); }, 10000))
        << eventLoopThreads().join(", ").toStdString();
    // A request made after the end fails at once, without reaching out: no
    // thread starts again.
    net::NetworkManager late;
    QNetworkReply *refused = late.get(QNetworkRequest(QUrl(InstallSettings::instance().makerApiOrigin())));
    EXPECT_TRUE(refused->isFinished());
    EXPECT_EQ(refused->error(), QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(eventLoopThreads().isEmpty());
}

// ---- the test ----

class AppQuitTest : public ::testing::Test
{
protected:
    AppQuitTest()
    {
        QJsonArray list;
        for (int i = 1; i <= kNodeWallets; ++i)
            list.append(QJsonObject{{"walletID", i},
                                    {"walletAddress", QStringLiteral("0x%1").arg(i, 40, 16, QLatin1Char('0'))},
                                    {"walletBuyKey", true},
                                    {"walletNodeRunning", true},
                                    {"walletNodeKey", QStringLiteral("QUIT-NODE-KEY-%1").arg(i)},
                                    {"walletNodeName", QStringLiteral("Node %1").arg(i)},
                                    {"walletNodeIP", "127.0.0.1"},
                                    {"walletNodeExpire", 4102444800LL}});
        services.route(QStringLiteral("/api/v1/wallet/getWallets"), HttpFake::Reply::envelope(true, "ok", list));
        services.route(QStringLiteral("/127.0.0.1/json"), HttpFake::Reply::json(QJsonObject{{"city", "Loopback"}}));
        // Each node wallet's reward: held.
        services.route(QStringLiteral("/api/v1/key/keyUnclaimedEarning"), HttpFake::Reply::silent());
        // The chain names itself; every other call is held.
        limited.routeUnmatched([](const HttpFake::Request &) {
            return HttpFake::Reply::text("slow down", "text/plain", 429).withHeader("Retry-After", "60");
        });
        chain.routeUnmatched([this](const HttpFake::Request &request) {
            const QJsonObject call = QJsonDocument::fromJson(request.body).object();
            const QString method = call.value(QStringLiteral("method")).toString();
            ++calls[method];
            if (method == QLatin1String("eth_chainId"))
                return HttpFake::Reply::json(
                    QJsonObject{{"jsonrpc", "2.0"}, {"id", call.value(QStringLiteral("id"))}, {"result", "0x26aa"}});
            return HttpFake::Reply::silent();
        });
    }

    // Every outside service on `services`, the own chain on `chain`, the
    // other chains and the sockets on closed ports.
    void writeSettings(const QString &file) const
    {
        QFile defaults(QStringLiteral(":/config/installation.default.json"));
        ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
        QJsonObject settings = QJsonDocument::fromJson(defaults.readAll()).object();
        for (auto it = settings.begin(); it != settings.end(); ++it) {
            const QString value = it.value().toString();
            if (value.startsWith(QLatin1String("http")))
                it.value() = services.origin();
            else if (value.startsWith(QLatin1String("ws")))
                it.value() = QStringLiteral("ws://127.0.0.1:9");
        }
        settings.insert(QStringLiteral("mainnetRpcUrl"), chain.origin());
        settings.insert(QStringLiteral("mainnetWsRpcUrl"), QString(chain.origin()).replace(QStringLiteral("http"), "ws"));
        settings.insert(QStringLiteral("testnetRpcUrl"), QStringLiteral("http://127.0.0.1:9"));
        settings.insert(QStringLiteral("polygonRpcUrl"), QStringLiteral("http://127.0.0.1:9"));
        settings.insert(QStringLiteral("installationSecretKey"), QString(64, QLatin1Char('2')));
        settings.insert(QStringLiteral("pinPassPhrase"), QStringLiteral("pass phrase of the quit test"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(settings).toJson());
    }

    int heldRewards() const { return int(services.requests(QStringLiteral("/api/v1/key/keyUnclaimedEarning")).size()); }

    HttpFake services;
    HttpFake chain;
    HttpFake limited;
    QHash<QString, int> calls;
};

TEST_F(AppQuitTest, EndsInOrderWhileNodeNftAndFollowReadsAreInFlight)
{
    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE(run);
        testing_support::ScratchFolder dir;
        writeSettings(dir.filePath(QStringLiteral("config/Brevane/installation.json")));
        const int rewardsBefore = heldRewards();
        const QHash<QString, int> callsBefore = calls;

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
        env.insert(QString::fromLatin1(kLimitedNode), limited.url(QStringLiteral("/")));
        const qsizetype limitedBefore = limited.requests().size();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        child.setProcessEnvironment(env);
        QByteArray output;
        QByteArray errors;
        QObject::connect(&child, &QProcess::readyReadStandardOutput, [&] { output += child.readAllStandardOutput(); });
        QObject::connect(&child, &QProcess::readyReadStandardError, [&] { errors += child.readAllStandardError(); });
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=AppQuitChild.DISABLED_RunsTheAppUntilTheWindowCloses")});
        const auto ended = [&child] { return child.state() == QProcess::NotRunning; };

        // Each read waits on its peer: the balance run's reward, the NFT
        // lists' histories, the followed send's transaction; and a call
        // waits at a gate its node's rate limit closed for a minute.
        const auto held = [&](const char *method) { return calls.value(method) > callsBefore.value(method); };
        ASSERT_TRUE(testing_support::waitUntil([&] {
            return ended()
                   || (output.contains("busy") && heldRewards() > rewardsBefore && held("eth_getLogs")
                       && held("eth_getTransactionByHash") && limited.requests().size() > limitedBefore);
        })) << errors.right(4000).toStdString();
        ASSERT_FALSE(ended()) << output.toStdString() << errors.right(4000).toStdString();

        child.write("quit\n");
        ASSERT_TRUE(testing_support::waitUntil(ended));
        errors += child.readAllStandardError();
        output += child.readAllStandardOutput();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.right(2000).toStdString() << errors.right(8000).toStdString();
        EXPECT_FALSE(errors.contains("Sanitizer") || errors.contains("runtime error")) << errors.right(8000).toStdString();
        // What the quit stopped is told as stopped, not as a node that did not answer.
        EXPECT_FALSE(errors.contains("Request timed out")) << errors.right(8000).toStdString();
        // The call at the closed gate ended within the quit's first step,
        // which never waited out its bound.
        EXPECT_TRUE(output.contains("gated call: Request stopped before the node answered")) << output.toStdString();
        EXPECT_FALSE(errors.contains("Run end :: still running after")) << errors.right(8000).toStdString();
        EXPECT_EQ(limited.requests().size(), limitedBefore + 1) << "sent once, then held at the gate";
        if (HasFailure())
            break;
    }
}

} // namespace test_quit
