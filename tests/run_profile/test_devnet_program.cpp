// The devnet program (what scripts/devnet and scripts/run start) on a fresh
// profile folder: its node service stand-in draws a captcha in the program
// itself, which has no GUI application, and the program keeps running.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

#include "support/TaskRunner.h"

namespace test_devnet_program {

QJsonObject settingsIn(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

TEST(DevnetProgram, ItsNodeServiceDrawsACaptcha)
{
    const QString program = QStringLiteral(WALLET_BINARY_DIR "/devnet");
    if (!QFile::exists(program))
        GTEST_SKIP() << "the devnet program is built with the tests";
    QTemporaryDir profile;
    QProcess devnet;
    devnet.setProgram(program);
    devnet.setArguments({QStringLiteral("--profile"), profile.path()});
    devnet.setProcessChannelMode(QProcess::MergedChannels);
    devnet.start();
    QByteArray output;
    QObject::connect(&devnet, &QProcess::readyRead, [&] { output += devnet.readAll(); });
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return output.contains("Local network is up") || devnet.state() == QProcess::NotRunning; }, 300000))
        << output.toStdString();
    ASSERT_EQ(devnet.state(), QProcess::Running) << output.toStdString();
    const QString settings = profile.filePath(QStringLiteral("config/Brevane/installation.json"));
    const QString origin = settingsIn(settings).value(QStringLiteral("makerApiOrigin")).toString();
    ASSERT_FALSE(origin.isEmpty());

    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(
        QNetworkRequest(QUrl(origin + QStringLiteral("/api/v1/verify/getCaptcha?key=1700000000000000"))));
    ASSERT_TRUE(testing_support::waitUntil([reply] { return reply->isFinished(); }, 60000));
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    EXPECT_TRUE(answer.value(QStringLiteral("status")).toBool()) << output.toStdString();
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
    EXPECT_EQ(devnet.state(), QProcess::Running) << output.toStdString();
    ::kill(pid_t(devnet.processId()), SIGTERM);
    EXPECT_TRUE(devnet.waitForFinished(60000));
    EXPECT_EQ(devnet.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains("QFontDatabase")) << output.toStdString();
}

} // namespace test_devnet_program
