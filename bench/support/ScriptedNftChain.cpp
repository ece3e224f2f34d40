#include "support/ScriptedNftChain.h"

#include <QBuffer>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPainter>
#include <QPointer>
#include <QVariantMap>
#include <QWebSocket>
#include <QWebSocketServer>

#include <stdexcept>

#include "core/contracts/NftDao.h"
#include "core/eth/Hex.h"

namespace bench {

namespace {

const QString kTransferTopic = QStringLiteral("0xddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef");

QString word(const QByteArray &bytes)
{
    return QStringLiteral("0x") + QString::fromLatin1(bytes.rightJustified(32, '\0').toHex());
}

QString addressWord(const QString &address)
{
    return QStringLiteral("0x") + QString(24, QLatin1Char('0')) + address.mid(2).toLower();
}

QString numberWord(qint64 n)
{
    return QStringLiteral("0x%1").arg(n, 64, 16, QLatin1Char('0'));
}

// An ABI-encoded string return value.
QString stringResult(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QString out = numberWord(32) + numberWord(utf8.size()).mid(2);
    QByteArray padded = utf8;
    padded.append(QByteArray((32 - utf8.size() % 32) % 32, '\0'));
    return out + QString::fromLatin1(padded.toHex());
}

QByteArray answer(const QJsonValue &id, const QJsonValue &result)
{
    return QJsonDocument(QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}).toJson(QJsonDocument::Compact);
}

QByteArray failure(const QJsonValue &id, const QString &message)
{
    return QJsonDocument(
               QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {"error", QJsonObject{{"code", -32000}, {"message", message}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

QJsonObject ScriptedNftChain::transferLog(const QString &, const QString &from, const QString &to, qint64 tokenId)
{
    // No address or block fields: the wallet reads only the topics and data,
    // and a history of 100,000 logs stays under the answer's cap.
    return QJsonObject{{"topics", QJsonArray{kTransferTopic, addressWord(from), addressWord(to), numberWord(tokenId)}},
                       {"data", "0x"}};
}

QJsonObject ScriptedNftChain::notATransferLog(const QString &, const QString &to, qint64 amount)
{
    return QJsonObject{
        {"topics", QJsonArray{kTransferTopic, addressWord(QStringLiteral("0x") + QString(40, '0')), addressWord(to)}},
        {"data", numberWord(amount)}};
}

ScriptedNftChain::ScriptedNftChain(Script script) : m_script(std::move(script))
{
    QImage image(160, 160, QImage::Format_ARGB32);
    image.fill(QColor(0x1d, 0x1f, 0x2b));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xf5, 0xc5, 0x18));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(20, 20, 120, 120));
    p.end();
    QBuffer buffer(&m_picture);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    for (const char *name : {"ownerOf", "tokenURI", "getMintPrice", "getNftStock"})
        m_selectors.append(QString::fromLatin1(NftDao::abi()->function(QString::fromLatin1(name)).selector().toHex()));
    auto listening = m_listening.get_future();
    start();
    const auto ports = listening.get();
    m_httpPort = ports.first;
    m_wsPort = ports.second;
    if (m_httpPort == 0 || m_wsPort == 0) {
        quit();
        wait();
        throw std::runtime_error("the scripted chain cannot listen");
    }
}

ScriptedNftChain::~ScriptedNftChain()
{
    quit();
    wait();
}

QString ScriptedNftChain::rpcUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_httpPort);
}

QString ScriptedNftChain::wsUrl() const
{
    return QStringLiteral("ws://127.0.0.1:%1/").arg(m_wsPort);
}

QString ScriptedNftChain::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_httpPort);
}

void ScriptedNftChain::pushTransfer(qint64 tokenId)
{
    const QJsonObject log = transferLog(m_script.nft, QStringLiteral("0x") + QString(40, '0'), m_script.wallet, tokenId);
    QMetaObject::invokeMethod(m_pusher.load(), [pusher = m_pusher.load(), log, nft = m_script.nft.toLower()] {
        for (QWebSocket *socket : pusher->findChildren<QWebSocket *>()) {
            const QVariantMap subscriptions = socket->property("subscriptions").toMap();
            for (auto it = subscriptions.cbegin(); it != subscriptions.cend(); ++it) {
                if (it.value().toString() != nft)
                    continue; // the marketplace's
                const QJsonObject note{{"jsonrpc", "2.0"},
                                       {"method", "eth_subscription"},
                                       {"params", QJsonObject{{"subscription", it.key()}, {"result", log}}}};
                socket->sendTextMessage(QString::fromUtf8(QJsonDocument(note).toJson(QJsonDocument::Compact)));
            }
        }
    });
}

// Everything below runs on the server's thread.
void ScriptedNftChain::run()
{
    const QString nft = m_script.nft.toLower();
    const QByteArray history = QJsonDocument(m_script.history).toJson(QJsonDocument::Compact);
    const QString ownerOf = m_selectors.value(0);
    const QString tokenURI = m_selectors.value(1);
    const QString price = m_selectors.value(2);
    const QString stock = m_selectors.value(3);
    const QString wallet = m_script.wallet.toLower();
    const qint64 foreignFrom = m_script.foreignFrom;
    const qint64 metadataFrom = m_script.metadataFrom;

    QHttpServer server;
    quint16 httpPort = 0;
    auto handle = [&](const QHttpServerRequest &request) -> QHttpServerResponse {
        const QJsonObject call = QJsonDocument::fromJson(request.body()).object();
        const QJsonValue id = call.value("id");
        const QString method = call.value("method").toString();
        const QJsonArray params = call.value("params").toArray();
        QByteArray body;
        if (method == QLatin1String("eth_chainId")) {
            body = answer(id, QStringLiteral("0x26aa"));
        } else if (method == QLatin1String("eth_getLogs")) {
            ++m_historyRequests;
            const bool ours = params.at(0).toObject().value("address").toString().toLower() == nft;
            body = QByteArrayLiteral("{\"jsonrpc\":\"2.0\",\"id\":")
                   + QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact).mid(1).chopped(1)
                   + QByteArrayLiteral(",\"result\":") + (ours ? history : QByteArrayLiteral("[]")) + "}";
        } else if (method == QLatin1String("eth_call")) {
            const QString data = params.at(0).toObject().value("data").toString().mid(2);
            const QString selector = data.left(8);
            const qint64 token = data.mid(8).toLongLong(nullptr, 16);
            if (selector == ownerOf)
                body = token >= foreignFrom ? failure(id, QStringLiteral("execution reverted: ERC721: invalid token ID"))
                                            : answer(id, addressWord(wallet));
            else if (selector == tokenURI)
                body = answer(id, stringResult(QStringLiteral("http://127.0.0.1:%1/%2/%3.%4")
                                                   .arg(httpPort)
                                                   .arg(token >= metadataFrom ? "meta" : "pic")
                                                   .arg(token)
                                                   .arg(token >= metadataFrom ? "json" : "png")));
            else if (selector == price)
                body = answer(id, numberWord(2000000000000000000LL));
            else if (selector == stock)
                body = answer(id, numberWord(100));
            else
                body = failure(id, QStringLiteral("execution reverted"));
        } else {
            body = failure(id, QStringLiteral("method not found"));
        }
        return QHttpServerResponse(QByteArrayLiteral("application/json"), body);
    };
    server.route(QStringLiteral("/"), handle);
    const QByteArray picture = m_picture;
    server.route(QStringLiteral("/pic/<arg>"),
                 [picture](const QString &) { return QHttpServerResponse(QByteArrayLiteral("image/png"), picture); });
    const QByteArray metadata = m_script.metadata;
    server.route(QStringLiteral("/meta/<arg>"), [metadata](const QString &) {
        return QHttpServerResponse(QByteArrayLiteral("application/json"), metadata);
    });
    httpPort = server.listen(QHostAddress::LocalHost, 0);

    QWebSocketServer sockets(QStringLiteral("scripted"), QWebSocketServer::NonSecureMode);
    QObject pusher;
    m_pusher = &pusher;
    int next = 0;
    QObject::connect(&sockets, &QWebSocketServer::newConnection, &pusher, [&] {
        while (QWebSocket *socket = sockets.nextPendingConnection()) {
            socket->setParent(&pusher);
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [socket, &next](const QString &text) {
                const QJsonObject call = QJsonDocument::fromJson(text.toUtf8()).object();
                const QJsonValue id = call.value("id");
                const QString method = call.value("method").toString();
                const QJsonArray params = call.value("params").toArray();
                // Each subscription its own id, with the address it follows.
                QVariantMap subscriptions = socket->property("subscriptions").toMap();
                if (method == QLatin1String("eth_subscribe")) {
                    const QString subscription = QStringLiteral("0x%1").arg(++next, 0, 16);
                    subscriptions.insert(subscription, params.at(1).toObject().value("address").toString().toLower());
                    socket->setProperty("subscriptions", subscriptions);
                    socket->sendTextMessage(QString::fromUtf8(answer(id, subscription)));
                } else if (method == QLatin1String("eth_unsubscribe")) {
                    subscriptions.remove(params.at(0).toString());
                    socket->setProperty("subscriptions", subscriptions);
                    socket->sendTextMessage(QString::fromUtf8(answer(id, true)));
                } else {
                    socket->sendTextMessage(QString::fromUtf8(failure(id, QStringLiteral("method not found"))));
                }
            });
            QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    const bool wsListening = sockets.listen(QHostAddress::LocalHost, 0);
    m_listening.set_value({httpPort, wsListening ? sockets.serverPort() : quint16(0)});
    if (httpPort != 0 && wsListening)
        exec();
    m_pusher = nullptr;
}

} // namespace bench
