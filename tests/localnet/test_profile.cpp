// The local network profile starts on free loopback ports, points the
// wallet's settings at itself, comes back on the same ports, and stops every
// part when it goes; a chain never takes another program's server for its
// own, and the wallet's stored addresses follow ports that moved.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTcpSocket>
#include <QUrl>
#include <gtest/gtest.h>

#include "NetworkTest.h"
#include "core/eth/Hex.h"
#include "core/settings/AppPaths.h"
#include "core/settings/InstallSettings.h"
#include "core/wallet/WalletKeys.h"
#include "support/Ganache.h"
#include "support/HttpFake.h"
#include "support/ProfileData.h"
#include "support/RawDb.h"

using testing_support::LocalNetwork;
using testing_support::TempRoot;

namespace {

QList<quint16> listOf(const LocalNetwork::Ports &p)
{
    return {p.chain, p.polygon, p.explorer, p.polygonExplorer, p.makerApi, p.tokenServer, p.priceApi, p.ipInfo, p.webHost};
}

bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

TEST(LocalNetworkProfile, StartsOnFreePortsStopsEverythingAndComesBackOnItsPorts)
{
    LocalNetwork::Ports ports;
    QJsonObject settings;
    {
        const LocalNetwork net;
        ports = net.ports();
        settings = net.settings();
        const QList<quint16> all = listOf(ports);
        EXPECT_FALSE(all.contains(0));
        EXPECT_EQ(QSet<quint16>(all.begin(), all.end()).size(), all.size());
        EXPECT_EQ(LocalNetwork::portsIn(settings), ports);

        // Nothing the settings name lies outside this machine.
        for (auto it = settings.begin(); it != settings.end(); ++it) {
            const QUrl url(it.value().toString());
            if (!url.scheme().isEmpty())
                EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1")) << it.key().toStdString();
        }
        EXPECT_EQ(eth::fromQuantity(net.chain().rpc(QStringLiteral("eth_chainId")).toString()), 9898);
        EXPECT_EQ(eth::fromQuantity(net.polygon().rpc(QStringLiteral("eth_chainId")).toString()), 137);
        // The phrase it prints opens the funded account in the wallet.
        EXPECT_EQ(WalletKeys::derive(net.phrase()).address, net.fundedAddress());
        EXPECT_EQ(net.tokenBalance(QStringLiteral("BRVN"), net.fundedAddress()), localnet_test::units("500"));
        EXPECT_EQ(net.tokenBalance(QStringLiteral("WBRV"), net.fundedAddress()), localnet_test::units("10"));
        EXPECT_EQ(net.tokenBalance(QStringLiteral("WMATIC"), net.fundedAddress()), localnet_test::units("100"));
        QSet<QString> contracts;
        for (const LocalNetwork::Token &t : net.tokens())
            contracts.insert(t.address);
        EXPECT_EQ(contracts.size(), net.tokens().size()) << "the wallet keeps one token row per address";
    }
    for (quint16 port : listOf(ports))
        EXPECT_FALSE(answers(port)) << port;

    // Started again with the ports its settings file names, it takes them.
    const LocalNetwork again(LocalNetwork::portsIn(settings));
    EXPECT_EQ(again.ports(), ports);
}

TEST(LocalNetworkProfile, SettingsFileKeepsTheInstallationsOwnKeysAndTheWalletReadsIt)
{
    const TempRoot root;
    const LocalNetwork &net = LocalNetwork::shared();
    const QString path = app_paths::settingsFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, R"({"installationSecretKey": "00aa", "pinPassPhrase": "kept", "explorerOrigin": "https://old.example",
                        "websiteUrl": "https://brevane.example"})");

    net.writeSettingsFile(path);
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFile::permissions(path) & others);
    InstallSettings &settings = InstallSettings::instance();
    settings.resetToDefaults();
    ASSERT_EQ(settings.load(), QString());
    const QJsonObject written = net.settings();
    for (auto it = written.begin(); it != written.end(); ++it)
        EXPECT_EQ(settings.value(it.key()), it.value().toString()) << it.key().toStdString();
    EXPECT_EQ(settings.installationSecretKey(), QStringLiteral("00aa"));
    EXPECT_EQ(settings.pinPassPhrase(), QStringLiteral("kept"));
    EXPECT_EQ(settings.value(QStringLiteral("websiteUrl")), QStringLiteral("https://brevane.example"));

    // A file that is not a settings object is left as it is.
    writeFile(path, "not json");
    EXPECT_THROW(net.writeSettingsFile(path), std::runtime_error);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not json"));
}

// A chain whose port another program holds does not take that program's
// answers for its own (here a server answering as a chain of the same id
// would): it reports the port as taken, and the profile starts its chains on
// free ports instead.
TEST(LocalNetworkProfile, AChainNeverTakesAnotherProgramsServerOnItsPortForItself)
{
    testing_support::HttpFake other;
    other.routeUnmatched([](const testing_support::HttpFake::Request &request) {
        const QJsonObject call = QJsonDocument::fromJson(request.body).object();
        return testing_support::HttpFake::Reply::json(
            QJsonObject{{"jsonrpc", "2.0"}, {"id", call.value("id")}, {"result", "0x89"}});
    });
    testing_support::Ganache::Options options;
    options.chainId = 137;
    options.port = other.port();
    EXPECT_THROW(testing_support::Ganache chain(options), testing_support::Ganache::PortTaken);
}

// The addresses a wallet's database keeps follow the ports that moved, each
// port whole (4613 is not the start of 46131), whatever the table or column.
TEST(LocalNetworkProfile, StoredAddressesFollowThePortsThatMoved)
{
    const TempRoot root;
    const QString file = root.path() + QStringLiteral("/wallet.db");
    {
        testing_support::RawDb db(file);
        db.exec("CREATE TABLE chain (id INTEGER PRIMARY KEY, rpc TEXT, ws TEXT, explorer TEXT)");
        db.exec("CREATE TABLE token (id INTEGER PRIMARY KEY, icon TEXT, amount TEXT)");
        db.exec("INSERT INTO chain (rpc, ws, explorer) VALUES ('http://127.0.0.1:46131', 'ws://127.0.0.1:46131/x',"
                " 'http://127.0.0.1:4613/tx and http://127.0.0.1:46131')");
        db.exec("INSERT INTO chain (rpc, ws, explorer) VALUES ('http://127.0.0.1:5000', NULL, 'https://example.org:46131')");
        db.exec("INSERT INTO token (icon, amount) VALUES ('http://127.0.0.1:4613/images/a.png', '46131')");
    }
    LocalNetwork::Ports before;
    before.polygon = 46131;
    before.tokenServer = 4613;
    before.chain = 5000;
    LocalNetwork::Ports now = before;
    now.polygon = 41265;
    now.tokenServer = 4700;
    EXPECT_EQ(testing_support::moveLoopbackPorts(file, testing_support::movedPorts(before, now)), 4);
    testing_support::RawDb db(file);
    EXPECT_EQ(db.textRows("SELECT rpc, ws, explorer FROM chain ORDER BY id"),
              (QList<QStringList>{{"http://127.0.0.1:41265", "ws://127.0.0.1:41265/x",
                                   "http://127.0.0.1:4700/tx and http://127.0.0.1:41265"},
                                  {"http://127.0.0.1:5000", "NULL", "https://example.org:46131"}}));
    EXPECT_EQ(db.textRows("SELECT icon, amount FROM token"),
              (QList<QStringList>{{"http://127.0.0.1:4700/images/a.png", "46131"}}));
}
