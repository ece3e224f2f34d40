#include "support/LoopbackServer.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>

namespace bench {

LoopbackServer::LoopbackServer(QByteArray jsonBody)
    : ServerThread([body = std::move(jsonBody)](quint16 &port) {
          auto server = std::make_shared<QHttpServer>();
          server->route(QStringLiteral("/answer"),
                        [body] { return QHttpServerResponse(QByteArrayLiteral("application/json"), body); });
          port = server->listen(QHostAddress::LocalHost, 0);
          return server;
      })
{
}

QString LoopbackServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/answer").arg(port());
}

} // namespace bench
