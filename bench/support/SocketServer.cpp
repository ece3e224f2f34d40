/*
 * Answers each WebSocket message with one fixed result and then a burst of notifications. The
 * whole server is the closure given to ServerThread, which runs it on the server thread; the
 * result and burst are copied into the handlers, so they share no changing state.
 */
#include "support/SocketServer.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QWebSocketServer>

namespace bench {

SocketServer::SocketServer(QByteArray resultJson, int burst)
    : ServerThread([result = std::move(resultJson), burst](quint16 &port) {
          auto server = std::make_shared<QWebSocketServer>(QStringLiteral("bench node"), QWebSocketServer::NonSecureMode);
          QWebSocketServer *raw = server.get();
          ::QObject::connect(raw, &QWebSocketServer::newConnection, raw, [raw, result, burst] {
              QWebSocket *socket = raw->nextPendingConnection();
              // Ties the socket's life to the server's, which the thread deletes at its end.
              socket->setParent(raw);
              ::QObject::connect(
                  socket, &QWebSocket::textMessageReceived, socket, [socket, result, burst](const QString &text) {
                      const QJsonValue id = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("id"));
                      // The result is spliced in as it stands, so it must be valid JSON text. The
                      // id is written as an integer; one that is not a number becomes 0.
                      socket->sendTextMessage(QString::fromUtf8(QByteArrayLiteral("{\"jsonrpc\":\"2.0\",\"id\":")
                                                                + QByteArray::number(id.toInteger())
                                                                + QByteArrayLiteral(",\"result\":") + result + '}'));
                      for (int i = 0; i < burst; ++i)
                          socket->sendTextMessage(
                              QStringLiteral("{\"jsonrpc\":\"2.0\",\"method\":\"eth_subscription\",\"params\":"
                                             "{\"subscription\":\"0x1\",\"result\":{\"n\":%1}}}")
                                  .arg(i));
                  });
          });
          // Port 0 makes the ServerThread constructor throw.
          port = server->listen(QHostAddress::LocalHost, 0) ? server->serverPort() : 0;
          return server;
      })
{
}

QUrl SocketServer::url() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port()));
}

} // namespace bench
