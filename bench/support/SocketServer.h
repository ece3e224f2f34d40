#pragma once
// A loopback WebSocket node on a thread of its own that answers every call
// with one result (the call's id put in), and after that answer, when asked
// to, sends a burst of small notifications for the subscription "0x1".
#include <QByteArray>
#include <QUrl>

#include "support/ServerThread.h"

namespace bench {

class SocketServer : public ServerThread
{
public:
    // `resultJson`: the JSON text of the "result" member.
    // `burst`: the notifications sent behind each answer ({"n": i} each).
    explicit SocketServer(QByteArray resultJson, int burst = 0);

    QUrl url() const;
};

} // namespace bench
