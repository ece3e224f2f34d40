// scripts/run without a settings file starts the wallet, offscreen and without
// a display, on the local network profile in a profile folder of its own; the
// wallet takes that folder's settings and data folder as its own, and
// everything the script started stops with it.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>

#include "support/TaskRunner.h"

namespace {

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

bool answers(const QString &url)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(QUrl(url).port()));
    return socket.waitForConnected(2000);
}

// Processes that run with the profile's settings folder: the wallet, and
// Xvfb with its script.
int processesOf(const QString &configFolder)
{
    const QByteArray marker = "XDG_CONFIG_HOME=" + configFolder.toLocal8Bit();
    int found = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (pid.toInt() > 0 && environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker))
            ++found;
    }
    return found;
}

// scripts/run on a fresh profile folder, as a user without a display starts
// it; stopped (SIGTERM, as Ctrl-C or a closing terminal would) when it goes.
class RunScript
{
public:
    RunScript()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral(WALLET_SOURCE_DIR "/scripts/run"));
        m_process.setArguments({QStringLiteral("--profile"), m_profile.path()});
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start();
    }
    ~RunScript() { stop(); }

    QString config() const { return m_profile.filePath(QStringLiteral("config")); }
    QString settingsFile() const { return m_profile.filePath(QStringLiteral("config/Brevane/installation.json")); }
    QString dataFolder() const { return m_profile.filePath(QStringLiteral("data/Brevane/wallet")); }
    QJsonObject settings() const { return readJson(settingsFile()); }

    // The wallet has started on the profile: it wrote its installation
    // secrets into the profile's settings file and opened its store in the
    // profile's data folder.
    bool walletStarted() const
    {
        return settings().contains(QStringLiteral("installationSecretKey"))
               && QFile::exists(dataFolder() + QStringLiteral("/brevane_store.json"));
    }

    bool running() const { return m_process.state() != QProcess::NotRunning; }

    // Exit code of the run, -1 when it did not end.
    int stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitCode();
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (m_process.waitForFinished(60000))
            return m_process.exitCode();
        m_process.kill();
        m_process.waitForFinished(5000);
        return -1;
    }

private:
    QTemporaryDir m_profile;
    QProcess m_process;
};

// The first start builds nothing when the test suite's build is current.
constexpr int kStartMs = 600000;

} // namespace

TEST(RunScript, StartsTheWalletOnItsOwnProfileAndStopsEverythingItStarted)
{
    if (QDir(QStringLiteral(WALLET_BINARY_DIR)) != QDir(QStringLiteral(WALLET_SOURCE_DIR "/build")))
        GTEST_SKIP() << "scripts/run builds and runs build/ of the source tree, not this build folder";
    RunScript run;
    ASSERT_TRUE(testing_support::waitUntil([&] { return run.walletStarted() || !run.running(); }, kStartMs));
    ASSERT_TRUE(run.walletStarted());
    const QJsonObject settings = run.settings();
    const QStringList endpoints{QStringLiteral("mainnetRpcUrl"), QStringLiteral("polygonRpcUrl"),
                                QStringLiteral("explorerOrigin"), QStringLiteral("tokenServerOrigin")};
    for (const QString &key : endpoints)
        EXPECT_TRUE(answers(settings.value(key).toString())) << key.toStdString();
    EXPECT_GT(processesOf(run.config()), 0);

    EXPECT_EQ(run.stop(), 0);
    for (const QString &key : endpoints)
        EXPECT_FALSE(answers(settings.value(key).toString())) << key.toStdString();
    EXPECT_EQ(processesOf(run.config()), 0);
}

TEST(RunScript, DataFolderHoldsTheSeededChainsAndTheProfilesTokens)
{
    if (QDir(QStringLiteral(WALLET_BINARY_DIR)) != QDir(QStringLiteral(WALLET_SOURCE_DIR "/build")))
        GTEST_SKIP() << "scripts/run builds and runs build/ of the source tree, not this build folder";
    RunScript run;
    const QString file = run.dataFolder() + QStringLiteral("/Brevane_Wallet_DB");
    const auto rows = [&file](const char *sql) {
        QStringList out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (QFile::exists(file) && db.open()) {
                QSqlQuery q(db);
                if (q.exec(QString::fromLatin1(sql)))
                    while (q.next())
                        out << q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return out;
    };
    const QStringList tokens{QStringLiteral("BRVN 9898"), QStringLiteral("WBRV 9898"), QStringLiteral("WMATIC 137")};
    const auto seeded = [&] {
        return rows("SELECT chainId FROM chain ORDER BY id") == QStringList{"9898", "98098", "137"}
               && rows("SELECT tokenTicker || ' ' || tokenChainId FROM token ORDER BY id") == tokens;
    };
    ASSERT_TRUE(testing_support::waitUntil([&] { return run.walletStarted() || !run.running(); }, kStartMs));
    EXPECT_TRUE(testing_support::waitUntil(seeded));
    const QJsonObject settings = run.settings();
    EXPECT_EQ(rows("SELECT primaryRPCUrl FROM chain ORDER BY id"),
              (QStringList{settings.value(QStringLiteral("mainnetRpcUrl")).toString(),
                           settings.value(QStringLiteral("testnetRpcUrl")).toString(),
                           settings.value(QStringLiteral("polygonRpcUrl")).toString()}));
    EXPECT_EQ(rows("SELECT tokenTicker || ' ' || tokenChainId FROM token ORDER BY id"), tokens);
    EXPECT_EQ(run.stop(), 0);
}
