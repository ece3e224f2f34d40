#pragma once
// A local HTTP/1.1 server on a free loopback port for tests of HTTP clients
// (explorers, maker's API, token server, price API, IP service ...).
//
//   testing_support::HttpFake http;                       // listens at once
//   http.route("/api/v2/transactions/0xab..", HttpFake::Reply::json(obj));
//   http.route("/slow", HttpFake::Reply::json(obj).after(200));
//   http.route("/hang", HttpFake::Reply::silent());       // never answers
//   http.route("/old",  HttpFake::Reply::redirect("/new"));
//   http.route("/api/v1/price", [](const HttpFake::Request &r) {  // dynamic
//       return HttpFake::Reply::json(QJsonObject{{"q", r.query}});
//   });
//   http.routeAsync("/chain", [](HttpFake::Request r) {    // answers when
//       return answerFromChain(std::move(r));              // its task ends
//   });
//   ... run the client against http.url("/api/v2/...") or http.origin() ...
//   http.requests()            // everything received, in order
//   http.requests("/api/v1/x") // only those for one path
//
// Routes match the path without the query, for any method; a later route for
// the same path replaces the earlier one. Unrouted paths answer 404 with an
// empty body. The server lives on the test's thread: it serves while the test
// spins the event loop (testing_support::runTask / spinFor). An asynchronous
// route answers when its task completes (500 with the message when it
// throws); requests on one kept-alive connection are answered in order only
// while the routes answer at once, which is all the clients here need (they
// send one request at a time per connection).
#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace testing_support {

class HttpFake : public QObject
{
public:
    // What a route answers.
    struct Reply
    {
        int status = 200;
        QByteArray contentType = "application/json"; // no Content-Type header when empty
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers; // extra header lines
        int delayMs = 0;                              // wait before answering
        bool neverAnswer = false;                     // keep the connection open, say nothing
        bool hangUp = false;                          // close the connection without a word

        static Reply json(const QJsonValue &value, int status = 200);
        // The maker's services' answer: {"status", "message"} and, when the
        // status is true, "data".
        static Reply envelope(bool ok, const QString &message, const QJsonValue &data = QJsonValue::Null, int status = 200);
        static Reply text(const QByteArray &body, const QByteArray &contentType = "text/plain", int status = 200);
        static Reply redirect(const QString &location, int status = 302);
        static Reply silent();
        // Drops the connection at once, as a node that refuses it.
        static Reply hungUp();

        Reply after(int ms) const
        {
            Reply r = *this;
            r.delayMs = ms;
            return r;
        }
        Reply withHeader(const QByteArray &name, const QByteArray &value) const
        {
            Reply r = *this;
            r.headers.append({name, value});
            return r;
        }
    };

    // What the server received.
    struct Request
    {
        QByteArray method;                    // "GET", "POST", ...
        QString target;                       // path and query exactly as sent
        QString path;                         // target before '?'
        QString query;                        // target after '?' (still encoded), "" when none
        QMap<QByteArray, QByteArray> headers; // names lower-cased; repeated names joined with ", "
        QByteArray body;

        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
        bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    };

    using Handler = std::function<Reply(const Request &)>;
    using AsyncHandler = std::function<QCoro::Task<Reply>(Request)>;

    // Listens on `port` of the loopback address, any free one for 0; throws
    // std::runtime_error when it cannot.
    explicit HttpFake(QObject *parent = nullptr, quint16 port = 0);
    ~HttpFake() override;

    quint16 port() const;
    QString origin() const;                         // "http://127.0.0.1:<port>"
    QString url(const QString &pathAndQuery) const; // origin() + pathAndQuery

    void route(const QString &path, const Reply &reply);
    void route(const QString &path, Handler handler);
    void routeAsync(const QString &path, AsyncHandler handler);
    void routeUnmatched(Handler handler); // answers every path without a route (default: 404)
    void routeUnmatchedAsync(AsyncHandler handler);
    void clearRoutes();

    QList<Request> requests() const { return m_requests; }
    QList<Request> requests(const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    // Off for a server that runs for hours: nothing is kept.
    void setRecordRequests(bool record) { m_record = record; }

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void deliver(QTcpSocket *socket, const Reply &reply);
    void answer(QTcpSocket *socket, const Reply &reply);
    static QCoro::Task<void> serve(QPointer<HttpFake> server, QPointer<QTcpSocket> socket, AsyncHandler handler,
                                   Request request);

    QTcpServer *m_server;
    QHash<QString, AsyncHandler> m_routes;
    AsyncHandler m_unmatched;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
    bool m_record = true;
};

} // namespace testing_support
