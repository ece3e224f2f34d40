#pragma once
// A loopback WebSocket node on a thread of its own that answers every call
// with one result (the call's id put in).
#include <QByteArray>
#include <QUrl>

#include "support/ServerThread.h"

namespace bench {

class SocketServer : public ServerThread
{
public:
    // `resultJson`: the JSON text of the "result" member.
    explicit SocketServer(QByteArray resultJson);

    QUrl url() const;
};

} // namespace bench
