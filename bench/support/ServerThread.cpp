/*
 * Keeps a server on one thread from making to deletion: the constructor blocks on a promise until
 * run() reports the port, and the destructor ends the event loop and joins.
 */
#include "support/ServerThread.h"

#include <stdexcept>

namespace bench {

ServerThread::ServerThread(Serve serve) : m_serve(std::move(serve))
{
    auto listening = m_listening.get_future();
    start();
    m_port = listening.get();
    if (m_port == 0) {
        // On port 0 run() skips exec() and returns, so this wait ends without quit().
        wait();
        throw std::runtime_error("the loopback server cannot listen");
    }
}

ServerThread::~ServerThread()
{
    quit();
    wait();
}

QString ServerThread::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void ServerThread::run()
{
    quint16 port = 0;
    const std::shared_ptr<QObject> server = m_serve(port);
    m_listening.set_value(port);
    if (port != 0)
        exec();
}

} // namespace bench
