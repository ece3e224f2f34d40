#pragma once
// A loopback server on a thread of its own, made, used and deleted there, so
// a benchmark on the UI thread measures only the client's work, never the
// server's writing.
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <future>
#include <memory>

namespace bench {

class ServerThread : private QThread
{
public:
    // Run on the thread: makes the server, listens on a loopback port and
    // sets `port` (0 when it cannot). The server lives until the thread ends.
    using Serve = std::function<std::shared_ptr<QObject>(quint16 &port)>;

    // Starts the thread and waits until it listens; throws when it cannot.
    explicit ServerThread(Serve serve);
    ~ServerThread() override;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>", to which a path is added.
    QString origin() const;

private:
    void run() override;

    Serve m_serve;
    std::promise<quint16> m_listening;
    quint16 m_port = 0;
};

} // namespace bench
