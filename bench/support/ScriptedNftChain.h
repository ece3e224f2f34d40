#pragma once
// A scripted chain for the NFT screen on a thread of its own: JSON-RPC over
// HTTP (single calls and batches) and "eth_subscribe" over a WebSocket. The
// benchmarks run it in a process of their own (NftNodeProcess), so the
// screen reaches it as it reaches a node. The NFT contract's history is the list
// of Transfer logs given; its tokens are owned by the wallet (from
// `foreignFrom` on by nobody: their owner read fails), each with a picture on
// the same server (from `metadataFrom` on a metadata document instead, the
// body given); the marketplace has no listings; price 2 BRV, stock 100.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <limits>
#include <memory>

#include "support/ServerThread.h"

namespace bench {

class ScriptedNftChain : public ServerThread
{
public:
    struct Script
    {
        QString wallet; // lower-case "0x" hex
        QString nft;
        QString market;
        QJsonArray history;                                       // the NFT contract's logs (transferLog, notATransferLog)
        qint64 foreignFrom = std::numeric_limits<qint64>::max();  // ids from here on have no owner
        qint64 metadataFrom = std::numeric_limits<qint64>::max(); // ids from here on name a metadata file
        QByteArray metadata;                                      // its body

        QJsonObject toJson() const;
        static Script fromJson(const QJsonObject &json);
    };
    // What the chain answered so far.
    struct Counts
    {
        int exchanges = 0; // HTTP requests
        int calls = 0;     // JSON-RPC calls, each of a batch counted
        int histories = 0; // "eth_getLogs" calls
    };

    explicit ScriptedNftChain(Script script);

    QString rpcUrl() const;
    QString wsUrl() const;
    // origin() serves the pictures too: "<origin>/pic/<id>.png".

    // A live Transfer of `tokenId` to the wallet, sent to every subscriber.
    void pushTransfer(qint64 tokenId);
    // The "eth_getLogs" requests answered so far.
    int historyRequests() const;
    Counts counts() const;

    // Logs of the NFT contract: an ERC-721 Transfer, and a log under its
    // signature that is none (three topics, the amount in the data).
    static QJsonObject transferLog(const QString &nft, const QString &from, const QString &to, qint64 tokenId);
    static QJsonObject notATransferLog(const QString &nft, const QString &to, qint64 amount);

private:
    // What the chain knows, shared with its thread.
    struct State;

    explicit ScriptedNftChain(std::shared_ptr<State> state);
    static std::shared_ptr<State> stateOf(Script script);
    // Makes the two servers on the thread.
    static Serve serve(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace bench
