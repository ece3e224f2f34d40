// The wallet's HTTP/1.1 exchange under its clients: a kept-alive connection
// carries the next request, one the peer closed before answering is asked
// again on a new connection, and an origin gets at most six connections at
// a time, the other requests waiting in line.
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "core/net/HttpConnections.h"
#include "store/api/ApiService.h"
#include "support/TaskRunner.h"

using namespace std::chrono_literals;

namespace {

// A loopback server on the test's thread that answers "ok" to each request
// (keeping its connection), closes a connection unanswered at its
// `closeAtRequest`-th request, and holds its answers while `held`.
class CountingServer
{
public:
    explicit CountingServer(int closeAtRequest = 0) : m_closeAt(closeAtRequest)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                ++m_open;
                m_mostOpen = std::max(m_mostOpen, m_open);
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    --m_open;
                    socket->deleteLater();
                });
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { take(socket); });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    void release()
    {
        m_held = false;
        for (const QPointer<QTcpSocket> &socket : std::exchange(m_waiting, {}))
            if (socket)
                answer(socket);
    }
    void hold() { m_held = true; }
    int connections() const { return m_connections; }
    int mostOpenAtOnce() const { return m_mostOpen; }

private:
    void take(QTcpSocket *socket)
    {
        QByteArray &in = m_in[socket];
        in += socket->readAll();
        while (in.contains("\r\n\r\n")) {
            in.remove(0, in.indexOf("\r\n\r\n") + 4);
            const int n = socket->property("requests").toInt() + 1;
            socket->setProperty("requests", n);
            if (n == m_closeAt) {
                socket->disconnectFromHost();
                return;
            }
            if (m_held)
                m_waiting.append(socket);
            else
                answer(socket);
        }
    }
    static void answer(QTcpSocket *socket)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4\r\n\r\n\"ok\"");
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_in;
    QList<QPointer<QTcpSocket>> m_waiting;
    int m_closeAt;
    bool m_held = false;
    int m_connections = 0;
    int m_open = 0;
    int m_mostOpen = 0;
};

} // namespace

TEST(HttpExchange, AKeptConnectionThePeerClosedUnansweredIsAskedAgainOnANewOne)
{
    CountingServer server(2); // each connection's second request is left unanswered
    ApiService api(10s);
    EXPECT_EQ(testing_support::runTask(api.getRequest(server.url())), QJsonValue(QStringLiteral("ok")));
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(testing_support::runTask(api.getRequest(server.url())), QJsonValue(QStringLiteral("ok")))
        << "asked again on a new connection";
    EXPECT_EQ(server.connections(), 2);
}

TEST(HttpExchange, AnOriginGetsAtMostSixConnectionsAtATime)
{
    CountingServer server;
    server.hold();
    ApiService api(10s);
    constexpr int kRequests = 10;
    int answered = 0;
    auto ask = [](ApiService *api, QString url, int *answered) -> QCoro::Task<void> {
        if (co_await api->getRequest(url))
            ++*answered;
    };
    std::vector<QCoro::Task<void>> asked;
    for (int i = 0; i < kRequests; ++i)
        asked.push_back(ask(&api, server.url(), &answered));
    ASSERT_TRUE(testing_support::waitUntil([&] { return server.connections() == net::HttpConnections::kPerOrigin; }));
    testing_support::spinFor(100);
    EXPECT_EQ(server.connections(), net::HttpConnections::kPerOrigin) << "the others wait in line";
    server.release();
    ASSERT_TRUE(testing_support::waitUntil([&] { return answered == kRequests; }));
    EXPECT_EQ(server.mostOpenAtOnce(), net::HttpConnections::kPerOrigin);
}
