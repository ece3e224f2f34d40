#include "support/LoopbackServer.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>

namespace bench {

LoopbackServer::LoopbackServer(QByteArray jsonBody) : LoopbackServer(std::move(jsonBody), QStringLiteral("/answer")) {}

LoopbackServer::LoopbackServer(QByteArray jsonBody, QString path)
    : ServerThread([body = std::move(jsonBody), path](quint16 &port) {
          auto server = std::make_shared<QHttpServer>();
          server->route(path, [body] { return QHttpServerResponse(QByteArrayLiteral("application/json"), body); });
          port = server->listen(QHostAddress::LocalHost, 0);
          return server;
      }),
      m_path(std::move(path))
{
}

QString LoopbackServer::url() const
{
    return origin() + m_path;
}

} // namespace bench
