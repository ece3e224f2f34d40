/*
 * Builds two loopback servers with fixed answers: one returns the same JSON body for one path, the
 * other wraps a fixed result in a JSON-RPC answer. Both give ServerThread a function that creates
 * the server and reports its port, and url() joins the resulting origin with the served path.
 */
#include "support/LoopbackServer.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>

namespace bench {

LoopbackServer::LoopbackServer(QByteArray jsonBody) : LoopbackServer(std::move(jsonBody), QStringLiteral("/answer")) {}

// The base class is initialised before m_path, so the lambda has copied `path` by the time it is
// moved from.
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

RpcLoopbackServer::RpcLoopbackServer(QByteArray resultJson)
    : ServerThread([result = std::move(resultJson)](quint16 &port) {
          auto server = std::make_shared<QHttpServer>();
          server->route(QStringLiteral("/rpc"), [result](const QHttpServerRequest &request) {
              // An id that is missing or not an integer is answered as 0.
              const QJsonValue id = QJsonDocument::fromJson(request.body()).object().value(QStringLiteral("id"));
              // The result text is inserted as it stands, so it must be valid JSON, with quotes if
              // it is a string: id 7 and "0x1" in quotes give
              // {"jsonrpc":"2.0","id":7,"result":"0x1"}.
              return QHttpServerResponse(QByteArrayLiteral("application/json"),
                                         QByteArrayLiteral("{\"jsonrpc\":\"2.0\",\"id\":")
                                             + QByteArray::number(id.toInteger()) + QByteArrayLiteral(",\"result\":")
                                             + result + '}');
          });
          port = server->listen(QHostAddress::LocalHost, 0);
          return server;
      })
{
}

QString RpcLoopbackServer::url() const
{
    return origin() + QStringLiteral("/rpc");
}

} // namespace bench
