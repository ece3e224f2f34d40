#include "support/LoopbackServer.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>

#include <stdexcept>

namespace bench {

LoopbackServer::LoopbackServer(QByteArray jsonBody) : LoopbackServer(std::move(jsonBody), QStringLiteral("/answer")) {}

LoopbackServer::LoopbackServer(QByteArray jsonBody, QString path) : m_body(std::move(jsonBody)), m_path(std::move(path))
{
    auto listening = m_listening.get_future();
    start();
    m_port = listening.get();
    if (m_port == 0) {
        wait();
        throw std::runtime_error("the loopback server cannot listen");
    }
}

LoopbackServer::~LoopbackServer()
{
    quit();
    wait();
}

QString LoopbackServer::url() const
{
    return origin() + m_path;
}

QString LoopbackServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// The server and its sockets are made, used and deleted on this thread.
void LoopbackServer::run()
{
    QHttpServer server;
    const QByteArray body = m_body;
    server.route(m_path, [body] { return QHttpServerResponse(QByteArrayLiteral("application/json"), body); });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    m_listening.set_value(port);
    if (port != 0)
        exec();
}

} // namespace bench
