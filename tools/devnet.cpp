// devnet: the local network profile (tests/support/LocalNetwork) as a program.
//
//   devnet [--profile DIR] [-- COMMAND [ARGS...]]
//
// Starts the local chains and service stand-ins, writes the installation
// settings file of the profile folder DIR (default: <build>/profile) and
// prints the recovery phrase of the funded account. DIR holds config/, data/
// and cache/, which a wallet started with XDG_CONFIG_HOME, XDG_DATA_HOME and
// XDG_CACHE_HOME pointing there takes as its own, so the user's real
// installation is never touched, and chains/, where the chains are kept from
// run to run, found by their own files wherever their ports land (a port
// another program took meanwhile moves, and the addresses the wallet's data
// keeps follow it). When they cannot be kept (the first run, a changed
// set-up, damaged files), new ones are made and the profile's wallet data
// starts over with them: its rows would name transactions the new chains
// never saw.
// With a COMMAND, runs it with those three set once everything is up, and
// ends when it ends, with its exit code.
//
// Everything it started stops when it ends: on SIGINT, SIGTERM or SIGHUP, when
// the command ends, and when its parent dies (a script that started it).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/settings/AppPaths.h"
#include "store/database/Database.h"
#include "support/LocalNetwork.h"
#include "support/LocalNodeRewards.h"
#include "support/ProfileData.h"

using testing_support::LocalNetwork;

namespace {

int g_signalPipe[2] = {-1, -1};
bool g_stopAsked = false; // a signal came, maybe while no event loop ran to end

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGINT, SIGTERM and SIGHUP end the event loop (the handler only writes to
// a pipe; the loop reads it).
void quitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        g_stopAsked = true;
        QCoreApplication::exit(0);
    });
    struct sigaction action
    {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

void say(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void complain(const QString &text)
{
    std::fputs(("devnet: " + text + '\n').toLocal8Bit().constData(), stderr);
}

// The profile folder: the wallet's standard locations inside it.
struct Profile
{
    QString root;
    QString config() const { return root + QStringLiteral("/config"); }
    QString data() const { return root + QStringLiteral("/data"); }
    QString cache() const { return root + QStringLiteral("/cache"); }
    QString chains() const { return root + QStringLiteral("/chains"); }

    // Points this process's standard locations into the profile (the command
    // inherits them), so the wallet's own path rules name its files.
    void enter() const
    {
        qputenv("XDG_CONFIG_HOME", config().toLocal8Bit());
        qputenv("XDG_DATA_HOME", data().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", cache().toLocal8Bit());
    }
};

QJsonObject readSettings(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void printProfile(const LocalNetwork &net, const Profile &profile, const QString &settingsFile, bool withCommand)
{
    say(QStringLiteral("Local network is up (loopback only):"));
    say(QStringLiteral("  chain 9898: %1   chain 137: %2").arg(net.chain().rpcUrl(), net.polygon().rpcUrl()));
    say(QStringLiteral("  chains %1 in %2")
            .arg(net.chainsKept() ? QStringLiteral("as the last run left them") : QStringLiteral("new"), profile.chains()));
    for (const LocalNetwork::Token &t : net.tokens())
        say(QStringLiteral("  %1 (%2): %3").arg(t.symbol).arg(t.chainId).arg(t.address));
    say(QStringLiteral("  router: %1   BRVN/WBRV pool: %2").arg(net.router(), net.pool()));
    say(QStringLiteral("  settings file: %1").arg(settingsFile));
    QStringList passwords;
    for (const QJsonValue &wallet : net.node().wallets()) {
        const QString id = QString::number(wallet.toObject().value(QStringLiteral("walletID")).toInteger());
        passwords << id + QStringLiteral(": ") + testing_support::LocalNodeRewards::passwordOf(id);
    }
    say(QStringLiteral("  node wallet passwords (created ones follow the same rule): %1")
            .arg(passwords.join(QStringLiteral(", "))));
    say(QStringLiteral("  the node service's sign-in codes are printed here, as its mails would bring them"));
    say(QStringLiteral("Recovery phrase of the funded account %1:").arg(net.fundedAddress()));
    say(QStringLiteral("  %1").arg(net.phrase()));
    if (!withCommand) {
        say(QStringLiteral("Start the wallet on it with scripts/run, or:"));
        say(QStringLiteral("  XDG_CONFIG_HOME=%1 XDG_DATA_HOME=%2 XDG_CACHE_HOME=%3 build/brevane-wallet")
                .arg(profile.config(), profile.data(), profile.cache()));
        say(QStringLiteral("Ctrl-C stops it."));
    }
}

// Ends the command and whatever it started (its own process group).
void stopCommand(QProcess &command)
{
    if (command.state() == QProcess::NotRunning)
        return;
    const pid_t group = pid_t(command.processId());
    ::kill(-group, SIGTERM);
    if (!command.waitForFinished(10000)) {
        ::kill(-group, SIGKILL);
        command.waitForFinished(5000);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A script that started this may die without stopping it.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        return 1;

    QCoreApplication app(argc, argv);
    // The wallet's names: its data folder rule reads them.
    QCoreApplication::setOrganizationName(QStringLiteral("Brevane"));
    QCoreApplication::setApplicationName(QStringLiteral("Brevane Wallet"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs the wallet's local network profile."));
    parser.addHelpOption();
    const QCommandLineOption profileOption(QStringLiteral("profile"), QStringLiteral("Profile folder."),
                                           QStringLiteral("DIR"), QStringLiteral(WALLET_BINARY_DIR "/profile"));
    parser.addOption(profileOption);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("Run after start-up, after --."),
                                 QStringLiteral("[-- COMMAND [ARGS...]]"));
    parser.process(app);
    const QStringList command = parser.positionalArguments();

    const Profile profile{QDir(parser.value(profileOption)).absolutePath()};
    if (!QDir().mkpath(profile.root)) {
        complain(QStringLiteral("cannot create %1").arg(profile.root));
        return 1;
    }
    QLockFile lock(profile.root + QStringLiteral("/devnet.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        complain(QStringLiteral("the profile %1 is in use by another devnet").arg(profile.root));
        return 1;
    }
    profile.enter();
    const QString settingsFile = app_paths::settingsFile();
    const LocalNetwork::Ports before = LocalNetwork::portsIn(readSettings(settingsFile));

    quitOnSignals(app);
    std::unique_ptr<LocalNetwork> net;
    try {
        net = LocalNetwork::kept(before, profile.chains());
        net->setRecordRequests(false);
        const QString walletData = app_paths::dataFolder();
        if (!net->chainsKept() && QDir(walletData).exists()) {
            QDir(walletData).removeRecursively();
            say(QStringLiteral("New chains (%1): the profile's wallet data starts over with them.")
                    .arg(net->newChainsReason()));
        } else if (const QHash<quint16, quint16> moved = testing_support::movedPorts(before, net->ports());
                   !moved.isEmpty() && QFile::exists(walletData + QLatin1Char('/') + Database::fileName())) {
            // The chains are the same, on other ports: the addresses the
            // wallet's database keeps follow them.
            testing_support::moveLoopbackPorts(walletData + QLatin1Char('/') + Database::fileName(), moved);
            QStringList pairs;
            for (auto it = moved.cbegin(); it != moved.cend(); ++it)
                pairs << QStringLiteral("%1 to %2").arg(it.key()).arg(it.value());
            pairs.sort();
            say(QStringLiteral("Ports of the profile moved (%1): its wallet data follows them.")
                    .arg(pairs.join(QStringLiteral(", "))));
        }
        net->writeSettingsFile(settingsFile);
        net->node().setMailbox([](const QString &email, const QString &code) {
            say(QStringLiteral("Mail to %1: your one-time code is %2").arg(email, code));
        });
    } catch (const std::exception &error) {
        if (g_stopAsked)
            return 0; // stopped while starting
        complain(QString::fromUtf8(error.what()));
        return 1;
    }
    if (g_stopAsked)
        return 0;
    printProfile(*net, profile, settingsFile, !command.isEmpty());

    QProcess child;
    if (!command.isEmpty()) {
        child.setProgram(command.first());
        child.setArguments(command.mid(1));
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        });
        QObject::connect(&child, &QProcess::finished, &app, [](int code, QProcess::ExitStatus status) {
            QCoreApplication::exit(status == QProcess::NormalExit ? code : 1);
        });
        QObject::connect(&child, &QProcess::errorOccurred, &app, [&child](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            complain(QStringLiteral("cannot start %1: %2").arg(child.program(), child.errorString()));
            QCoreApplication::exit(127);
        });
        child.start();
    }

    const int code = app.exec();
    stopCommand(child);
    net.reset();
    return code;
}
