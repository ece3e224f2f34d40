#pragma once
// The NFT benchmarks' node: ScriptedNftChain in a process of its own (the
// nft_node_standin program beside the benchmarks), started with a script and
// ended with this object. The screen reaches it over loopback as it reaches
// a node; its answering costs the measured process nothing.
#include <QString>
#include <QTemporaryFile>

#include <memory>

#include "support/ScriptedNftChain.h"
#include "support/StandInProcess.h"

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
    QTemporaryFile m_script;
    std::unique_ptr<StandInProcess> m_process;
};

} // namespace bench
