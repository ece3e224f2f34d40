#include "support/RpcFake.h"

#include <QJsonDocument>

#include "core/crypto/Digest.h"
#include "core/eth/Hex.h"

namespace testing_support {

RpcFake::Reply RpcFake::Reply::result(QJsonValue value)
{
    return {.kind = Kind::Result, .value = std::move(value)};
}

RpcFake::Reply RpcFake::Reply::nodeError(int code, QString message)
{
    return {.kind = Kind::NodeError, .code = code, .message = std::move(message)};
}

RpcFake::Reply RpcFake::Reply::httpStatus(int status, QByteArray body)
{
    return {.kind = Kind::HttpStatus, .code = status, .body = std::move(body)};
}

RpcFake::Reply RpcFake::Reply::malformed(QByteArray body)
{
    return {.kind = Kind::Malformed, .body = std::move(body)};
}

RpcFake::Reply RpcFake::Reply::silent()
{
    return {.kind = Kind::Silent};
}

RpcFake::Reply RpcFake::Reply::rawHash()
{
    return {.kind = Kind::RawHash};
}

RpcFake::RpcFake()
{
    // A node answers on whatever path its URL has.
    m_http.routeUnmatched([this](const HttpFake::Request &request) { return handle(request.body); });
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

HttpFake::Reply RpcFake::handle(const QByteArray &body)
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
        return HttpFake::Reply::json(answer);
    case Reply::Kind::NodeError:
        answer.insert(QStringLiteral("error"),
                      QJsonObject{{QStringLiteral("code"), reply.code}, {QStringLiteral("message"), reply.message}});
        return HttpFake::Reply::json(answer);
    case Reply::Kind::HttpStatus:
        return HttpFake::Reply::text(reply.body, "text/plain", reply.code);
    case Reply::Kind::Malformed:
        return HttpFake::Reply::text(reply.body, "application/json");
    case Reply::Kind::RawHash: {
        const QString raw = request.value(QLatin1String("params")).toArray().at(0).toString();
        answer.insert(QStringLiteral("result"), eth::toHex(crypto::keccak256(QByteArray::fromHex(raw.mid(2).toLatin1()))));
        return HttpFake::Reply::json(answer);
    }
    case Reply::Kind::Silent:
        break;
    }
    return HttpFake::Reply::silent();
}

} // namespace testing_support
