#pragma once
// Loopback HTTP servers on a thread of their own, so a benchmark on the UI
// thread measures only the client's work, never the server's writing:
//  - LoopbackServer answers every request with one JSON body;
//  - RpcLoopbackServer is a node answering every single JSON-RPC call with
//    one result, the call's id put in (a client takes an answer only for
//    the call whose id it carries).
#include <QByteArray>
#include <QString>

#include "support/ServerThread.h"

namespace bench {

class LoopbackServer : public ServerThread
{
public:
    explicit LoopbackServer(QByteArray jsonBody);
    // Answers the requests for `path` (any query) instead.
    LoopbackServer(QByteArray jsonBody, QString path);

    // Where it answers: origin() and the path.
    QString url() const;

private:
    QString m_path;
};

class RpcLoopbackServer : public ServerThread
{
public:
    // `resultJson`: the JSON text of the "result" member.
    explicit RpcLoopbackServer(QByteArray resultJson);

    // The node's address.
    QString url() const;
};

} // namespace bench
