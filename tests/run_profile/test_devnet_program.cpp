// The devnet program (what scripts/devnet and scripts/run start) on a fresh
// profile folder: its node service stand-in draws a captcha in the program
// itself, which has no GUI application, and the program keeps running. Started
// again on its profile, it keeps the chains and what was done on them, or,
// when they cannot be kept, starts the profile's wallet data over with them;
// a chain whose port was taken meanwhile is kept on another port, and the
// wallet data follows it.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>

#include "support/QStringPrinting.h"
#include "support/RawDb.h"
#include "support/TaskRunner.h"

namespace test_devnet_program {

// Above the tests' hang guard: both chains start and the whole profile is
// deployed, by a sanitized program on a loaded machine.
constexpr int kStartMs = 300000;

QJsonObject settingsIn(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// One run of the program on a profile folder, up once started.
class Devnet
{
public:
    explicit Devnet(const QString &profile) : m_profile(profile)
    {
        m_process.setProgram(QStringLiteral(WALLET_BINARY_DIR "/devnet"));
        m_process.setArguments({QStringLiteral("--profile"), profile});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
        m_process.start();
        testing_support::waitUntil([this] { return up() || m_process.state() == QProcess::NotRunning; }, kStartMs);
    }
    ~Devnet() { stop(); }
    // Up once all it prints at its start is there (its last line).
    bool up() const { return m_process.state() == QProcess::Running && m_output.contains("Ctrl-C stops it."); }
    std::string output() const { return m_output.toStdString(); }
    bool said(const char *text) const { return m_output.contains(text); }
    QString setting(const char *key) const
    {
        return settingsIn(m_profile + QStringLiteral("/config/Brevane/installation.json"))
            .value(QLatin1String(key))
            .toString();
    }
    // SIGTERM, as Ctrl-C or scripts/run's end; the exit code.
    int stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGTERM);
            m_process.waitForFinished(testing_support::kHangGuardMs);
        }
        return m_process.exitCode();
    }

private:
    QString m_profile;
    QProcess m_process;
    QByteArray m_output;
};

QJsonObject answerOf(QNetworkReply *reply)
{
    testing_support::waitUntil([reply] { return reply->isFinished(); });
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer;
}

QJsonValue rpc(QNetworkAccessManager &network, const QString &url, const QString &method, const QJsonArray &params)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QJsonObject body{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}};
    return answerOf(network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)))
        .value(QLatin1String("result"));
}

TEST(DevnetProgram, ItsNodeServiceDrawsACaptcha)
{
    if (!QFile::exists(QStringLiteral(WALLET_BINARY_DIR "/devnet")))
        GTEST_SKIP() << "the devnet program is built with the tests";
    QTemporaryDir profile;
    Devnet devnet(profile.path());
    ASSERT_TRUE(devnet.up()) << devnet.output();
    const QString origin = devnet.setting("makerApiOrigin");
    ASSERT_FALSE(origin.isEmpty());

    QNetworkAccessManager network;
    const QJsonObject answer = answerOf(
        network.get(QNetworkRequest(QUrl(origin + QStringLiteral("/api/v1/verify/getCaptcha?key=1700000000000000")))));
    EXPECT_TRUE(answer.value(QStringLiteral("status")).toBool()) << devnet.output();
    const QString data = answer.value(QStringLiteral("data")).toString();
    ASSERT_TRUE(data.startsWith(QStringLiteral("data:image/png;base64,"))) << data.left(60).toStdString();
    const QByteArray png = QByteArray::fromBase64(data.section(QLatin1Char(','), 1).toLatin1());
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    EXPECT_EQ(image.size(), QSize(180, 48));
    // Something is drawn: the answer's strokes are the image's darkest pixels.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 80;
    EXPECT_GT(dark, 200);

    // Drawing it ended nothing: the program still runs, and stops when asked.
    EXPECT_TRUE(devnet.up()) << devnet.output();
    EXPECT_EQ(devnet.stop(), 0) << devnet.output();
    EXPECT_FALSE(devnet.said("QFontDatabase")) << devnet.output();
}

TEST(DevnetProgram, ARestartKeepsTheChainsWithWhatWasDoneOnThemWhereverTheirPortsLandAndNewChainsStartTheWalletDataOver)
{
    if (!QFile::exists(QStringLiteral(WALLET_BINARY_DIR "/devnet")))
        GTEST_SKIP() << "the devnet program is built with the tests";
    QTemporaryDir profile;
    const QString walletData = profile.filePath(QStringLiteral("data/Brevane/wallet"));
    const QString someone = QStringLiteral("0x00000000000000000000000000000000000be5e1");
    const QString sender = QStringLiteral("0xb6716976a3ebe8d39aceb04372f22ff8e6802d7a"); // a spare account
    QNetworkAccessManager network;
    const auto balance = [&](const QString &rpcUrl) {
        return rpc(network, rpcUrl, QStringLiteral("eth_getBalance"), {someone, QStringLiteral("latest")}).toString();
    };
    const auto pay = [&](const QString &rpcUrl) {
        const QJsonObject tx{{"from", sender}, {"to", someone}, {"value", "0x1000"}, {"gas", "0x5208"}};
        return rpc(network, rpcUrl, QStringLiteral("eth_sendTransaction"), {tx}).toString();
    };

    QString hash;
    QString router;
    QString polygonRpc;
    {
        Devnet first(profile.path());
        ASSERT_TRUE(first.up()) << first.output();
        EXPECT_TRUE(first.said("chains new")) << first.output();
        hash = pay(first.setting("mainnetRpcUrl"));
        ASSERT_TRUE(hash.startsWith(QStringLiteral("0x"))) << hash.toStdString();
        EXPECT_EQ(pay(first.setting("polygonRpcUrl")).size(), 66);
        router = first.setting("routerContract");
        polygonRpc = first.setting("polygonRpcUrl");
        // What a wallet run on the profile left: its chain rows name the nodes.
        ASSERT_TRUE(QDir().mkpath(walletData));
        testing_support::RawDb rows(walletData + QStringLiteral("/Brevane_Wallet_DB"));
        rows.exec("CREATE TABLE chain (chainId TEXT, primaryRPCUrl TEXT)");
        rows.exec("INSERT INTO chain VALUES ('9898', ?), ('137', ?)",
                  {first.setting("mainnetRpcUrl"), first.setting("polygonRpcUrl")});
        EXPECT_EQ(first.stop(), 0) << first.output();
    }
    {
        // Another program took chain 137's port meanwhile: the chain moves
        // to another one, found by its files, and the wallet data follows it.
        QTcpServer taken;
        ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, quint16(QUrl(polygonRpc).port())));
        Devnet again(profile.path());
        ASSERT_TRUE(again.up()) << again.output();
        EXPECT_TRUE(again.said("chains as the last run left them")) << again.output();
        EXPECT_FALSE(again.said("starts over")) << again.output();
        EXPECT_TRUE(again.said("Ports of the profile moved")) << again.output();
        EXPECT_NE(again.setting("polygonRpcUrl"), polygonRpc);
        EXPECT_EQ(balance(again.setting("mainnetRpcUrl")), "0x1000") << "the payment of the first run";
        EXPECT_EQ(balance(again.setting("polygonRpcUrl")), "0x1000");
        testing_support::RawDb rows(walletData + QStringLiteral("/Brevane_Wallet_DB"));
        EXPECT_EQ(rows.column("SELECT primaryRPCUrl FROM chain ORDER BY chainId"),
                  (QStringList{again.setting("polygonRpcUrl"), again.setting("mainnetRpcUrl")}));
        EXPECT_EQ(again.setting("routerContract"), router) << "the contracts where they were";
        EXPECT_TRUE(QFile::exists(walletData + QStringLiteral("/Brevane_Wallet_DB")));
        // The stand-ins answer from the kept chain, and it goes on.
        const QJsonObject shown = answerOf(network.get(
            QNetworkRequest(QUrl(again.setting("explorerOrigin") + QStringLiteral("/api/v2/transactions/") + hash))));
        EXPECT_EQ(shown.value(QStringLiteral("hash")).toString().toLower(), hash);
        pay(again.setting("mainnetRpcUrl"));
        EXPECT_EQ(balance(again.setting("mainnetRpcUrl")), "0x2000");
        EXPECT_EQ(again.stop(), 0) << again.output();
    }

    // A set-up that no longer matches what the chains were made with (here
    // its record is cut short): new chains, and the wallet data goes with the old.
    const QString record = profile.filePath(QStringLiteral("chains/setup.json"));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QJsonObject setUp = QJsonDocument::fromJson(file.readAll()).object();
    QJsonObject own = setUp.value(QStringLiteral("9898")).toObject();
    QJsonArray calls = own.value(QStringLiteral("calls")).toArray();
    calls.removeLast();
    own.insert(QStringLiteral("calls"), calls);
    setUp.insert(QStringLiteral("9898"), own);
    file.resize(0);
    file.write(QJsonDocument(setUp).toJson());
    file.close();
    Devnet renewed(profile.path());
    ASSERT_TRUE(renewed.up()) << renewed.output();
    EXPECT_TRUE(renewed.said("chains new")) << renewed.output();
    EXPECT_TRUE(renewed.said("the profile's wallet data starts over with them")) << renewed.output();
    EXPECT_FALSE(QFile::exists(walletData + QStringLiteral("/Brevane_Wallet_DB")));
    EXPECT_EQ(balance(renewed.setting("mainnetRpcUrl")), "0x0");
    EXPECT_EQ(renewed.setting("routerContract"), router) << "the same set-up, made again";
}

} // namespace test_devnet_program
