#include "support/RpcFake.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>

#include <stdexcept>

namespace testing_support {

RpcFake::Reply RpcFake::Reply::result(QJsonValue value)
{
    Reply r;
    r.kind = Kind::Result;
    r.value = std::move(value);
    return r;
}

RpcFake::Reply RpcFake::Reply::nodeError(int code, QString message)
{
    Reply r;
    r.kind = Kind::NodeError;
    r.code = code;
    r.message = std::move(message);
    return r;
}

RpcFake::Reply RpcFake::Reply::httpStatus(int status, QByteArray body)
{
    Reply r;
    r.kind = Kind::HttpStatus;
    r.code = status;
    r.body = std::move(body);
    return r;
}

RpcFake::Reply RpcFake::Reply::malformed(QByteArray body)
{
    Reply r;
    r.kind = Kind::Malformed;
    r.body = std::move(body);
    return r;
}

RpcFake::Reply RpcFake::Reply::silent()
{
    Reply r;
    r.kind = Kind::Silent;
    return r;
}

RpcFake::RpcFake() : m_server(std::make_unique<QHttpServer>())
{
    m_server->setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        handle(request.body(), std::move(responder));
    });
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        throw std::runtime_error("RpcFake could not listen");
}

RpcFake::~RpcFake()
{
    m_unanswered.clear();
    m_server.reset();
}

QString RpcFake::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

void RpcFake::on(const QString &method, Reply reply)
{
    m_rules.insert(method, std::move(reply));
}

void RpcFake::onAny(Reply reply)
{
    m_fallback = std::move(reply);
}

QStringList RpcFake::methods() const
{
    QStringList out;
    for (const Request &r : m_requests)
        out << r.method;
    return out;
}

int RpcFake::count(const QString &method) const
{
    return int(methods().count(method));
}

QJsonArray RpcFake::lastParams(const QString &method) const
{
    for (auto it = m_requests.crbegin(); it != m_requests.crend(); ++it)
        if (it->method == method)
            return it->params;
    return {};
}

void RpcFake::handle(const QByteArray &body, QHttpServerResponder &&responder)
{
    const QJsonObject request = QJsonDocument::fromJson(body).object();
    const QString method = request.value(QLatin1String("method")).toString();
    m_requests.append({method, request.value(QLatin1String("params")).toArray()});
    const Reply reply = m_rules.value(method, m_fallback);

    QJsonObject answer{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), request.value(QLatin1String("id"))}};
    switch (reply.kind) {
    case Reply::Kind::Result:
        answer.insert(QStringLiteral("result"), reply.value);
        responder.write(QJsonDocument(answer));
        break;
    case Reply::Kind::NodeError:
        answer.insert(QStringLiteral("error"),
                      QJsonObject{{QStringLiteral("code"), reply.code}, {QStringLiteral("message"), reply.message}});
        responder.write(QJsonDocument(answer));
        break;
    case Reply::Kind::HttpStatus:
        responder.write(reply.body, "text/plain", QHttpServerResponder::StatusCode(reply.code));
        break;
    case Reply::Kind::Malformed:
        responder.write(reply.body, "application/json");
        break;
    case Reply::Kind::Silent:
        m_unanswered.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
        break;
    }
}

} // namespace testing_support
