// The local network profile starts on free loopback ports, points the
// wallet's settings at itself, comes back on the same ports, and stops every
// part when it goes.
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
