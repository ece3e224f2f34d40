/*
 * Runs the scripted chain as a child program: the script goes to it in a temporary file, and later
 * commands and answers pass as lines of text. The child names two ports, the first for HTTP and
 * the second for WebSocket.
 */
#include "support/NftNodeProcess.h"

#include <QJsonDocument>

#include <stdexcept>

namespace bench {

NftNodeProcess::NftNodeProcess(const ScriptedNftChain::Script &script)
{
    if (!m_script.open())
        throw std::runtime_error("cannot write the node's script");
    m_script.write(QJsonDocument(script.toJson()).toJson(QJsonDocument::Compact));
    // The child opens the file by name, so the buffered text must be on disk before it starts.
    m_script.flush();
    m_process = std::make_unique<StandInProcess>(QStringLiteral("nft_node_standin"), QStringList{m_script.fileName()});
    if (m_process->ports().size() != 2)
        throw std::runtime_error("the NFT node stand-in did not name its two ports");
}

NftNodeProcess::~NftNodeProcess() = default;

QString NftNodeProcess::rpcUrl() const
{
    return m_process->origin(0) + QLatin1Char('/');
}

QString NftNodeProcess::wsUrl() const
{
    return QStringLiteral("ws://127.0.0.1:%1/").arg(m_process->ports().at(1));
}

void NftNodeProcess::pushTransfer(qint64 tokenId)
{
    m_process->send(QByteArrayLiteral("push ") + QByteArray::number(tokenId));
}

ScriptedNftChain::Counts NftNodeProcess::counts()
{
    m_process->send(QByteArrayLiteral("counts"));
    // The answer is the word "counts" and three numbers, so "counts 5 1 2" splits into four parts.
    // The wait is up to 30 seconds.
    const QList<QByteArray> line = m_process->nextLine(30000).trimmed().split(' ');
    if (line.size() != 4 || line.at(0) != "counts")
        throw std::runtime_error("the NFT node stand-in did not answer");
    return {line.at(1).toInt(), line.at(2).toInt(), line.at(3).toInt()};
}

} // namespace bench
