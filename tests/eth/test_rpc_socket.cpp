// The node's WebSocket against a scripted server: a large message is parsed
// off the UI thread, the messages behind it still arrive in order, and many
// small ones reach the UI thread in batches, one per turn of its event loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QWebSocketServer>

#include "core/eth/RpcError.h"
#include "core/eth/RpcSocket.h"
#include "core/net/ExchangeLimits.h"
#include "core/net/JsonParse.h"
#include "support/FloodServer.h"
#include "support/PeakMemory.h"
#include "support/TaskRunner.h"

namespace test_rpc_socket {

// Answers "eth_subscribe" with "0x1", then sends `notifications` for it at
// once, one frame each.
class ScriptedNode
{
public:
    explicit ScriptedNode(QList<QJsonValue> notifications) : m_notifications(std::move(notifications))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, [this] {
            QWebSocket *socket = m_server.nextPendingConnection();
            socket->setParent(&m_server); // goes with the server
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this, socket](const QString &text) {
                const QJsonObject call = QJsonDocument::fromJson(text.toUtf8()).object();
                send(socket, QJsonObject{{"jsonrpc", "2.0"}, {"id", call.value("id")}, {"result", "0x1"}});
                for (const QJsonValue &result : m_notifications)
                    send(socket, QJsonObject{{"jsonrpc", "2.0"},
                                             {"method", "eth_subscription"},
                                             {"params", QJsonObject{{"subscription", "0x1"}, {"result", result}}}});
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort())); }

private:
    static void send(QWebSocket *socket, const QJsonObject &message)
    {
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }

    QWebSocketServer m_server{QStringLiteral("node"), QWebSocketServer::NonSecureMode};
    QList<QJsonValue> m_notifications;
};

TEST(RpcSocket, MessagesBehindALargeOneKeepTheirOrder)
{
    QJsonArray large;
    for (int i = 0; i < 5000; ++i)
        large.append(QString(40, u'c'));
    ASSERT_GT(QJsonDocument(large).toJson().size(), net::kOffThreadBytes);
    const QList<QJsonValue> sent{QJsonValue("first"), large, QJsonValue("third"), large, QJsonValue("fifth")};
    ScriptedNode node(sent);
    eth::RpcSocket socket(node.url(), std::chrono::milliseconds(60000));
    QList<QJsonValue> got;
    const QString id = testing_support::runTask(socket.subscribe(
        QJsonArray{"logs", QJsonObject{}}, [&](const QList<QJsonValue> &results) { got.append(results); }, {}));
    EXPECT_EQ(id, QStringLiteral("0x1"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return got.size() == sent.size(); }));
    EXPECT_EQ(got, sent);
}

// The numbers 0..count-1 as notifications, received through a handler that
// spends `costPerMessage` on each: the sizes of the handler's calls, once all
// came in order.
QList<qsizetype> receiveNumbers(int count, std::chrono::nanoseconds costPerMessage)
{
    QList<QJsonValue> sent;
    for (int i = 0; i < count; ++i)
        sent.append(i);
    ScriptedNode node(sent);
    eth::RpcSocket socket(node.url(), std::chrono::milliseconds(60000));
    QList<int> order;
    QList<qsizetype> sizes;
    const auto onBatch = [&](const QList<QJsonValue> &results) {
        sizes.append(results.size());
        for (const QJsonValue &result : results) {
            order.append(result.toInt());
            QElapsedTimer clock;
            clock.start();
            while (clock.nsecsElapsed() < costPerMessage.count()) {}
        }
    };
    (void)testing_support::runTask(socket.subscribe(QJsonArray{"logs", QJsonObject{}}, onBatch, {}));
    EXPECT_TRUE(testing_support::waitUntil([&] { return order.size() == count; }));
    for (int i = 0; i < order.size(); ++i) {
        if (order[i] != i) {
            ADD_FAILURE() << "notification " << order[i] << " came in place " << i;
            break;
        }
    }
    return sizes;
}

// 20,000 notifications, sent at once, come in order and in batches of at
// most kMessageBatch (a queued call per message held the event loop for a
// second at 50,000; bench/outside_bounds.cpp measures the stall).
TEST(RpcSocket, ManySmallMessagesComeInBatches)
{
    constexpr int kSent = 20000;
    const QList<qsizetype> sizes = receiveNumbers(kSent, std::chrono::nanoseconds(0));
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_LE(*std::max_element(sizes.begin(), sizes.end()), eth::kMessageBatch);
    EXPECT_LT(sizes.size(), kSent) << "the messages that came meanwhile come together";
    std::cout << "[ batches  ] " << kSent << " messages in " << sizes.size() << " handovers\n";
}

// A handler that costs a millisecond per notification gets them a few at a
// time (the first call's eight at most), so no turn of the event loop waits
// for hundreds of them, and they still all come, in order.
TEST(RpcSocket, ADearHandlerGetsFewNotificationsPerCall)
{
    const QList<qsizetype> sizes = receiveNumbers(200, std::chrono::milliseconds(1));
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_LE(*std::max_element(sizes.begin(), sizes.end()), 8);
}

// A node's socket that sends a gigabyte, as one frame or as one message in
// frames of 1 MiB: the socket refuses it as soon as it passes the cap (a
// frame at its head: nothing of it is read), closes, and the subscription
// waiting on it fails. A message is held until its end as text, two bytes a
// character, besides what the socket read ahead: its cap's worth costs
// about twice the cap (67-73 MiB measured).
TEST(RpcSocket, AFrameOrMessageAboveTheCapClosesTheSocketUnread)
{
    using testing_support::FloodServer;
    constexpr qint64 kGigabyte = qint64(1) << 30;
    const auto subscribeOn = [](const FloodServer &server) {
        eth::RpcSocket socket(QUrl(server.socketUrl()), std::chrono::milliseconds(60000));
        try {
            (void)testing_support::runTask(socket.subscribe(QJsonArray{"logs", QJsonObject{}}, {}, {}));
        } catch (const eth::RpcError &e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("subscribed");
    };
    {
        // The socket's thread and buffers made once, before anything is measured.
        FloodServer warmUp(FloodServer::Framing::SocketFrame, 1024);
        (void)subscribeOn(warmUp);
    }
    for (const FloodServer::Framing framing : {FloodServer::Framing::SocketFrame, FloodServer::Framing::SocketFrames}) {
        SCOPED_TRACE(testing_support::framingName(framing));
        FloodServer server(framing, kGigabyte);
        ASSERT_TRUE(testing_support::resetPeakMemory());
        const qint64 before = testing_support::peakMemoryBytes();
        EXPECT_EQ(subscribeOn(server), QStringLiteral("Network error: the node's socket closed"));
        const qint64 grown = testing_support::peakMemoryBytes() - before;
        constexpr qint64 kCap = net::ExchangeLimits::kMaxBodyBytes;
        constexpr qint64 kFewMiB = 4 * 1024 * 1024;
        const bool oneFrame = framing == FloodServer::Framing::SocketFrame;
        // Besides what was read: the system's socket buffers, and for a
        // message what the socket read ahead of it on a loaded machine.
        EXPECT_LT(server.bytesSent(), oneFrame ? 4 * kFewMiB : 3 * kCap);
        if (!testing_support::kFreedMemoryStaysResident)
            EXPECT_LT(grown, oneFrame ? kFewMiB : 4 * kCap);
        std::cout << "[ memory   ] " << testing_support::framingName(framing) << ": " << server.bytesSent() / 1024
                  << " KiB sent, peak grown by " << grown / 1024 << " KiB\n";
    }
}

} // namespace test_rpc_socket
