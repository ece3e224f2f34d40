#include "support/SocketServer.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QWebSocketServer>

#include <stdexcept>

namespace bench {

SocketServer::SocketServer(QByteArray resultJson) : m_result(std::move(resultJson))
{
    auto listening = m_listening.get_future();
    start();
    m_port = listening.get();
    if (m_port == 0) {
        wait();
        throw std::runtime_error("the socket server cannot listen");
    }
}

SocketServer::~SocketServer()
{
    quit();
    wait();
}

QUrl SocketServer::url() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_port));
}

// The server and its sockets are made, used and deleted on this thread.
void SocketServer::run()
{
    QWebSocketServer server(QStringLiteral("bench node"), QWebSocketServer::NonSecureMode);
    const QByteArray result = m_result;
    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&server, result] {
        QWebSocket *socket = server.nextPendingConnection();
        socket->setParent(&server);
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [socket, result](const QString &text) {
            const QJsonValue id = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("id"));
            const QByteArray answer = QByteArrayLiteral("{\"jsonrpc\":\"2.0\",\"id\":") + QByteArray::number(id.toInteger())
                                      + QByteArrayLiteral(",\"result\":") + result + '}';
            socket->sendTextMessage(QString::fromUtf8(answer));
        });
    });
    const bool listening = server.listen(QHostAddress::LocalHost, 0);
    m_listening.set_value(listening ? server.serverPort() : 0);
    if (listening)
        exec();
}

} // namespace bench
