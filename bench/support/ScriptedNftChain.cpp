/*
 * Plays a blockchain node on loopback from a prepared Script: JSON-RPC over HTTP, live logs over a
 * WebSocket. The public constructor has stateOf() draw the picture and collect the selectors, then
 * hands the shared State to serve(), whose closure opens both servers on the server thread. An
 * HTTP body goes through handle to answerCall, once per call of a batch, while a WebSocket keeps
 * its subscriptions in a property that pushTransfer() reads. Counters, ports and the pusher are
 * atomic because the server thread writes them and others read them; script, picture and selectors
 * stay unchanged once that thread runs.
 */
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
#include <QStringList>
#include <QVariantMap>
#include <QWebSocket>
#include <QWebSocketServer>

#include <atomic>

#include "core/contracts/NftDao.h"
#include "core/eth/Hex.h"

namespace bench {

namespace {

// ERC-20 and ERC-721 declare the same Transfer(address,address,uint256) signature, so both log
// makers below share this first topic and only the number of topics tells their logs apart.
const QString kTransferTopic = QStringLiteral("0xddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef");

QString word(const QByteArray &bytes)
{
    return QStringLiteral("0x") + QString::fromLatin1(bytes.rightJustified(32, '\0').toHex());
}

// 24 zeros and the 40 digits of an address make the 64 hex digits of one 32-byte word. The address
// must carry its "0x", as the first two characters are dropped unseen.
QString addressWord(const QString &address)
{
    return QStringLiteral("0x") + QString(24, QLatin1Char('0')) + address.mid(2).toLower();
}

// Padded to 64 hex digits: 100 becomes "0x", 62 zeros and "64".
QString numberWord(qint64 n)
{
    return QStringLiteral("0x%1").arg(n, 64, 16, QLatin1Char('0'));
}

// An ABI-encoded string return value.
QString stringResult(const QString &text)
{
    // The length word counts UTF-8 bytes, not characters, so the text is converted before it is
    // measured.
    const QByteArray utf8 = text.toUtf8();
    // The head is the offset of the string (32, just behind this word) and then its length; mid(2)
    // drops the second "0x".
    QString out = numberWord(32) + numberWord(utf8.size()).mid(2);
    QByteArray padded = utf8;
    // Zero bytes fill the last word: 5 bytes get 27 more, and 32 bytes get none because the outer
    // remainder turns 32 into 0.
    padded.append(QByteArray((32 - utf8.size() % 32) % 32, '\0'));
    return out + QString::fromLatin1(padded.toHex());
}

// The id goes back as the JSON value it came as, so a number stays a number and a string a string.
QByteArray answer(const QJsonValue &id, const QJsonValue &result)
{
    return QJsonDocument(QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}).toJson(QJsonDocument::Compact);
}

// Each failure has the same code, so a client can tell a revert from an unknown method only by the
// message.
QByteArray failure(const QJsonValue &id, const QString &message)
{
    return QJsonDocument(
               QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {"error", QJsonObject{{"code", -32000}, {"message", message}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

// The token id is the fourth topic and the data is empty, as ERC-721 indexes all three arguments.
QJsonObject ScriptedNftChain::transferLog(const QString &, const QString &from, const QString &to, qint64 tokenId)
{
    // No address or block fields: the wallet reads only the topics and data,
    // and a history of 100,000 logs stays under the answer's cap.
    return QJsonObject{{"topics", QJsonArray{kTransferTopic, addressWord(from), addressWord(to), numberWord(tokenId)}},
                       {"data", "0x"}};
}

// A mint from the zero address in the ERC-20 layout: the amount is not indexed, so there is no
// fourth topic to read a token id from.
QJsonObject ScriptedNftChain::notATransferLog(const QString &, const QString &to, qint64 amount)
{
    return QJsonObject{
        {"topics", QJsonArray{kTransferTopic, addressWord(QStringLiteral("0x") + QString(40, '0')), addressWord(to)}},
        {"data", numberWord(amount)}};
}

// Held by shared_ptr from both the chain object and the closure on the server thread, so it lives
// until the later of the two lets go.
struct ScriptedNftChain::State
{
    Script script;
    QByteArray picture;    // a PNG, made once
    QStringList selectors; // ownerOf, tokenURI, getMintPrice, getNftStock
    std::atomic<int> historyRequests{0};
    std::atomic<int> exchanges{0}; // HTTP requests
    std::atomic<int> calls{0};     // JSON-RPC calls, each of a batch counted
    std::atomic<quint16> httpPort{0};
    std::atomic<quint16> wsPort{0};
    // Null until the servers are made and again once the pusher is destroyed.
    std::atomic<::QObject *> pusher{nullptr}; // lives on the server thread
    int subscriptions = 0;                    // made so far; on the server thread
};

ScriptedNftChain::ScriptedNftChain(Script script) : ScriptedNftChain(stateOf(std::move(script))) {}

// The base is built first, so `state` is copied into the closure before it is moved into m_state.
// The base constructor also blocks until the servers listen, so both ports are set when this
// returns. On destruction m_state goes before the base stops the thread; the closure's own copy
// keeps State alive until then.
ScriptedNftChain::ScriptedNftChain(std::shared_ptr<State> state) : ServerThread(serve(state)), m_state(std::move(state)) {}

// Runs on the caller's thread before the server thread exists, so nothing here needs a lock.
std::shared_ptr<ScriptedNftChain::State> ScriptedNftChain::stateOf(Script script)
{
    auto state = std::make_shared<State>();
    state->script = std::move(script);
    QImage image(160, 160, QImage::Format_ARGB32);
    image.fill(QColor(0x1d, 0x1f, 0x2b));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xf5, 0xc5, 0x18));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(20, 20, 120, 120));
    // The painter has to finish before the image is encoded below.
    p.end();
    // The buffer writes straight into state->picture, so the PNG needs no further copy.
    QBuffer buffer(&state->picture);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    // serve() takes these back by index, so a name added or moved here must be matched there.
    // toHex() gives lower-case digits without "0x", the form the call data is compared in.
    for (const char *name : {"ownerOf", "tokenURI", "getMintPrice", "getNftStock"})
        state->selectors.append(QString::fromLatin1(NftDao::abi()->function(QString::fromLatin1(name)).selector().toHex()));
    return state;
}

QString ScriptedNftChain::rpcUrl() const
{
    return origin() + QLatin1Char('/');
}

// The WebSocket server listens on a port of its own, not on the one origin() names.
QString ScriptedNftChain::wsUrl() const
{
    return QStringLiteral("ws://127.0.0.1:%1/").arg(m_state->wsPort.load());
}

int ScriptedNftChain::historyRequests() const
{
    return m_state->historyRequests.load();
}

// Three separate loads, not one snapshot: a request being answered meanwhile may be in one figure
// and not yet in another.
ScriptedNftChain::Counts ScriptedNftChain::counts() const
{
    return {m_state->exchanges.load(), m_state->calls.load(), m_state->historyRequests.load()};
}

// The two limits travel as decimal strings, since a double would round the default
// 9223372036854775807 up to 9223372036854775808. The metadata travels as base64 because it may
// hold bytes that are not text.
QJsonObject ScriptedNftChain::Script::toJson() const
{
    return QJsonObject{{"wallet", wallet},
                       {"nft", nft},
                       {"market", market},
                       {"history", history},
                       {"foreignFrom", QString::number(foreignFrom)},
                       {"metadataFrom", QString::number(metadataFrom)},
                       {"metadata", QString::fromLatin1(metadata.toBase64())}};
}

// Expects each key that toJson() writes: an absent limit reads as 0, not as the struct's default,
// which would put token 0 and all above it past the limit.
ScriptedNftChain::Script ScriptedNftChain::Script::fromJson(const QJsonObject &json)
{
    Script script;
    script.wallet = json.value("wallet").toString();
    script.nft = json.value("nft").toString();
    script.market = json.value("market").toString();
    script.history = json.value("history").toArray();
    script.foreignFrom = json.value("foreignFrom").toString().toLongLong();
    script.metadataFrom = json.value("metadataFrom").toString().toLongLong();
    script.metadata = QByteArray::fromBase64(json.value("metadata").toString().toLatin1());
    return script;
}

// Returns once the push is queued, not once it is sent; the subscribers get it when the server
// thread's event loop reaches it.
void ScriptedNftChain::pushTransfer(qint64 tokenId)
{
    const QJsonObject log = transferLog(m_state->script.nft, QStringLiteral("0x") + QString(40, '0'), m_state->script.wallet,
                                        tokenId);
    ::QObject *pusher = m_state->pusher.load();
    // Sockets may be used only on the thread they live on, so the work is posted to the pusher's
    // thread, with the log and address captured by value.
    QMetaObject::invokeMethod(pusher, [pusher, log, nft = m_state->script.nft.toLower()] {
        for (QWebSocket *socket : pusher->findChildren<QWebSocket *>()) {
            const QVariantMap subscriptions = socket->property("subscriptions").toMap();
            for (auto it = subscriptions.cbegin(); it != subscriptions.cend(); ++it) {
                // Both sides were lower-cased beforehand, so the spelling of an address does not
                // matter.
                if (it.value().toString() != nft)
                    continue; // the marketplace's
                const QJsonObject note{{"jsonrpc", "2.0"},
                                       {"method", "eth_subscription"},
                                       {"params", QJsonObject{{"subscription", it.key()}, {"result", log}}}};
                // Sent once per matching subscription: a socket that follows the contract twice
                // gets two notes, each with its own id.
                socket->sendTextMessage(QString::fromUtf8(QJsonDocument(note).toJson(QJsonDocument::Compact)));
            }
        }
    });
}

// The servers run on the server's thread; their answers too.
ServerThread::Serve ScriptedNftChain::serve(std::shared_ptr<State> state)
{
    // ServerThread::run() calls this on the new thread, so all Qt objects made here belong to it.
    return [state](quint16 &port) {
        const QString nft = state->script.nft.toLower();
        // Turned into text once, so a long history is not serialised again for each request.
        const QByteArray history = QJsonDocument(state->script.history).toJson(QJsonDocument::Compact);
        const QString ownerOf = state->selectors.value(0);
        const QString tokenURI = state->selectors.value(1);
        const QString price = state->selectors.value(2);
        const QString stock = state->selectors.value(3);
        const QString wallet = state->script.wallet.toLower();
        const qint64 foreignFrom = state->script.foreignFrom;
        const qint64 metadataFrom = state->script.metadataFrom;

        // The sockets' parent, from which live events are pushed; it holds both servers.
        auto pusher = std::make_shared<::QObject>();
        ::QObject::connect(pusher.get(), &::QObject::destroyed, [state] { state->pusher = nullptr; });
        // Owned by the pusher, as is the WebSocket server below: when the thread drops the
        // returned pointer, both go with it.
        auto *server = new QHttpServer(pusher.get());
        auto answerCall = [=](const QJsonObject &call) -> QByteArray {
            const QJsonValue id = call.value("id");
            const QString method = call.value("method").toString();
            const QJsonArray params = call.value("params").toArray();
            if (method == QLatin1String("eth_chainId"))
                return answer(id, QStringLiteral("0x26aa"));
            if (method == QLatin1String("eth_getLogs")) {
                // Counted for any address, also for one that gets the empty list.
                ++state->historyRequests;
                const bool ours = params.at(0).toObject().value("address").toString().toLower() == nft;
                // QJsonDocument holds only arrays and objects, so the id is wrapped in an array
                // and the brackets are cut off again: [7] gives 7, ["a"] gives "a". The history
                // text is then spliced in without being parsed.
                return QByteArrayLiteral("{\"jsonrpc\":\"2.0\",\"id\":")
                       + QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact).mid(1).chopped(1)
                       + QByteArrayLiteral(",\"result\":") + (ours ? history : QByteArrayLiteral("[]")) + "}";
            }
            if (method != QLatin1String("eth_call"))
                return failure(id, QStringLiteral("method not found"));
            // Behind "0x" come 8 digits of selector and then the argument. The called address is
            // not looked at; the selector alone picks the answer.
            const QString data = params.at(0).toObject().value("data").toString().mid(2);
            const QString selector = data.left(8);
            // An argument of 62 zeros and "2a" reads as 42. Calls without an argument give 0,
            // which the price and stock answers ignore.
            const qint64 token = data.mid(8).toLongLong(nullptr, 16);
            if (selector == ownerOf)
                return token >= foreignFrom ? failure(id, QStringLiteral("execution reverted: ERC721: invalid token ID"))
                                            : answer(id, addressWord(wallet));
            // With metadataFrom 10, token 9 names /pic/9.png and token 10 /meta/10.json. The port
            // is loaded at each call because it is not known yet when this lambda is made.
            if (selector == tokenURI)
                return answer(id, stringResult(QStringLiteral("http://127.0.0.1:%1/%2/%3.%4")
                                                   .arg(state->httpPort.load())
                                                   .arg(token >= metadataFrom ? "meta" : "pic")
                                                   .arg(token)
                                                   .arg(token >= metadataFrom ? "json" : "png")));
            // 2 * 10^18, that is 2 coins of 18 decimals, which still fits a qint64.
            if (selector == price)
                return answer(id, numberWord(2000000000000000000LL));
            if (selector == stock)
                return answer(id, numberWord(100));
            return failure(id, QStringLiteral("execution reverted"));
        };
        // One call, or a batch of them (an array, answered by an array).
        auto handle = [=](const QHttpServerRequest &request) -> QHttpServerResponse {
            ++state->exchanges;
            const QJsonDocument body = QJsonDocument::fromJson(request.body());
            // A body that is not JSON also lands here, as an empty object, and is answered with
            // "method not found".
            if (!body.isArray()) {
                ++state->calls;
                return QHttpServerResponse(QByteArrayLiteral("application/json"), answerCall(body.object()));
            }
            const QJsonArray calls = body.array();
            state->calls += int(calls.size());
            QByteArrayList answers;
            answers.reserve(calls.size());
            for (const QJsonValue &call : calls)
                answers.append(answerCall(call.toObject()));
            // The answers are joined as text in the order of the calls, so a large history is not
            // parsed again. An empty batch gives "[]".
            return QHttpServerResponse(QByteArrayLiteral("application/json"), "[" + answers.join(',') + "]");
        };
        server->route(QStringLiteral("/"), handle);
        const QByteArray picture = state->picture;
        // The name in the path is ignored: each token shows the same picture.
        server->route(QStringLiteral("/pic/<arg>"),
                      [picture](const QString &) { return QHttpServerResponse(QByteArrayLiteral("image/png"), picture); });
        const QByteArray metadata = state->script.metadata;
        server->route(QStringLiteral("/meta/<arg>"), [metadata](const QString &) {
            return QHttpServerResponse(QByteArrayLiteral("application/json"), metadata);
        });
        state->httpPort = server->listen(QHostAddress::LocalHost, 0);

        auto *sockets = new QWebSocketServer(QStringLiteral("scripted"), QWebSocketServer::NonSecureMode, pusher.get());
        ::QObject *parent = pusher.get();
        // Set before the port is reported, so pushTransfer() finds it as soon as the constructor
        // has returned.
        state->pusher = parent;
        ::QObject::connect(sockets, &QWebSocketServer::newConnection, parent, [sockets, parent, state] {
            // One signal may stand for several waiting connections, so all of them are taken.
            while (QWebSocket *socket = sockets->nextPendingConnection()) {
                // pushTransfer() finds its sockets among the pusher's children, so without this
                // one would get no live events.
                socket->setParent(parent);
                ::QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [socket, state](const QString &text) {
                    const QJsonObject call = QJsonDocument::fromJson(text.toUtf8()).object();
                    const QJsonValue id = call.value("id");
                    const QString method = call.value("method").toString();
                    const QJsonArray params = call.value("params").toArray();
                    // Each subscription its own id, with the address it follows.
                    QVariantMap subscriptions = socket->property("subscriptions").toMap();
                    if (method == QLatin1String("eth_subscribe")) {
                        // The counter is shared by all sockets, so ids ("0x1", "0x2", ...) do not
                        // repeat between them; it needs no atomic as only this thread touches it.
                        const QString subscription = QStringLiteral("0x%1").arg(++state->subscriptions, 0, 16);
                        subscriptions.insert(subscription, params.at(1).toObject().value("address").toString().toLower());
                        // toMap() gave a copy, so the changed map has to be stored back.
                        socket->setProperty("subscriptions", subscriptions);
                        socket->sendTextMessage(QString::fromUtf8(answer(id, subscription)));
                    } else if (method == QLatin1String("eth_unsubscribe")) {
                        // Removing an unknown id changes nothing and is still answered with true.
                        subscriptions.remove(params.at(0).toString());
                        socket->setProperty("subscriptions", subscriptions);
                        socket->sendTextMessage(QString::fromUtf8(answer(id, true)));
                    } else {
                        socket->sendTextMessage(QString::fromUtf8(failure(id, QStringLiteral("method not found"))));
                    }
                });
                ::QObject::connect(socket, &QWebSocket::disconnected, socket, &::QObject::deleteLater);
            }
        });
        state->wsPort = sockets->listen(QHostAddress::LocalHost, 0) ? sockets->serverPort() : quint16(0);
        // One port reports for both servers: when the WebSocket cannot listen this is 0 too, and
        // the ServerThread constructor throws.
        port = state->wsPort != 0 ? state->httpPort.load() : quint16(0);
        return pusher;
    };
}

} // namespace bench
