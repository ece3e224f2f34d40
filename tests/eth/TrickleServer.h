#pragma once
// A loopback HTTP server that answers every request with status 200 and a
// body it sends one byte per tick: a peer that never goes silent long enough
// for an idle time-out, yet never finishes either.
#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class TrickleServer
{
public:
    TrickleServer(QByteArray body, int tickMs) : m_body(std::move(body)), m_tickMs(tickMs)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { start(socket); });
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    qsizetype bytesSent() const { return m_sent; }
    qsizetype bodySize() const { return m_body.size(); }

private:
    void start(QTcpSocket *socket)
    {
        socket->readAll();
        if (socket->property("answering").toBool())
            return;
        socket->setProperty("answering", true);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(m_body.size()) + "\r\n\r\n");
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer] {
            if (m_sent >= m_body.size() || socket->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            socket->write(m_body.mid(m_sent, 1));
            ++m_sent;
        });
        timer->start(m_tickMs);
    }

    QTcpServer m_server;
    QByteArray m_body;
    int m_tickMs;
    qsizetype m_sent = 0;
};
