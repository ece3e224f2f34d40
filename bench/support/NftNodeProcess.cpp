#include "support/NftNodeProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <stdexcept>

namespace bench {

NftNodeProcess::NftNodeProcess(const ScriptedNftChain::Script &script)
{
    if (!m_script.open())
        throw std::runtime_error("cannot write the node's script");
    m_script.write(QJsonDocument(script.toJson()).toJson(QJsonDocument::Compact));
    m_script.flush();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/nft_node_standin"), {m_script.fileName()});
    if (!m_process.waitForStarted(30000))
        throw std::runtime_error("the NFT node stand-in cannot start");
    const QList<QByteArray> ready = nextLine(60000).trimmed().split(' ');
    if (ready.size() != 3 || ready.at(0) != "ready")
        throw std::runtime_error("the NFT node stand-in did not start");
    m_httpPort = quint16(ready.at(1).toUInt());
    m_wsPort = quint16(ready.at(2).toUInt());
}

NftNodeProcess::~NftNodeProcess()
{
    m_process.closeWriteChannel(); // it ends with its input
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

QString NftNodeProcess::rpcUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_httpPort);
}

QString NftNodeProcess::wsUrl() const
{
    return QStringLiteral("ws://127.0.0.1:%1/").arg(m_wsPort);
}

void NftNodeProcess::pushTransfer(qint64 tokenId)
{
    m_process.write(QByteArrayLiteral("push ") + QByteArray::number(tokenId) + '\n');
}

ScriptedNftChain::Counts NftNodeProcess::counts()
{
    m_process.write(QByteArrayLiteral("counts\n"));
    const QList<QByteArray> line = nextLine(30000).trimmed().split(' ');
    if (line.size() != 4 || line.at(0) != "counts")
        throw std::runtime_error("the NFT node stand-in did not answer");
    return {line.at(1).toInt(), line.at(2).toInt(), line.at(3).toInt()};
}

QByteArray NftNodeProcess::nextLine(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!m_process.canReadLine()) {
        if (clock.elapsed() > ms || !m_process.waitForReadyRead(int(ms - clock.elapsed())))
            return {};
    }
    return m_process.readLine();
}

} // namespace bench
