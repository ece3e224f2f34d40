#pragma once
// A loopback WebSocket node on a thread of its own that answers every call
// with one result (the call's id put in), so a benchmark on the UI thread
// measures only the client's work, never the server's writing.
#include <QByteArray>
#include <QThread>
#include <QUrl>

#include <future>

namespace bench {

class SocketServer : private QThread
{
public:
    // `resultJson`: the JSON text of the "result" member.
    explicit SocketServer(QByteArray resultJson);
    ~SocketServer() override;

    QUrl url() const;

private:
    void run() override;

    QByteArray m_result;
    std::promise<quint16> m_listening;
    quint16 m_port = 0;
};

} // namespace bench
