#pragma once
// The NFT benchmarks' node: ScriptedNftChain in a process of its own (the
// nft_node_standin program beside the benchmarks), started with a script and
// ended with this object. The screen reaches it over loopback as it reaches
// a node; its answering costs the measured process nothing.
#include <QProcess>
#include <QString>
#include <QTemporaryFile>

#include "support/ScriptedNftChain.h"

namespace bench {

class NftNodeProcess
{
public:
    // Starts the program and waits until it listens; throws when it cannot.
    explicit NftNodeProcess(const ScriptedNftChain::Script &script);
    ~NftNodeProcess();
    NftNodeProcess(const NftNodeProcess &) = delete;
    NftNodeProcess &operator=(const NftNodeProcess &) = delete;

    QString rpcUrl() const;
    QString wsUrl() const;
    // A live Transfer of `tokenId` to the wallet, sent to every subscriber.
    void pushTransfer(qint64 tokenId);
    // What it answered so far (asked and waited for: between measured steps).
    ScriptedNftChain::Counts counts();

private:
    // The next line it writes; empty when none comes within `ms`.
    QByteArray nextLine(int ms);

    QTemporaryFile m_script;
    QProcess m_process;
    quint16 m_httpPort = 0;
    quint16 m_wsPort = 0;
};

} // namespace bench
