/*
 * Answers JSON-RPC calls over HTTP from rules a test has set. handle() takes a request body, a
 * single call or a batch, and passes each call to answer(), which records it, finds its rule or
 * the fallback and carries out the Reply. answer() either returns a JSON object, or returns
 * nothing and sets `exchange`, which handle() then sends as the whole HTTP answer. A new Reply
 * kind has to keep to one of these two ways.
 */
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
    // A fixed reply is stored as a rule that ignores its parameters, so both overloads fill one
    // table, and a later on() for the same method replaces the earlier one.
    m_rules.insert(method, [reply = std::move(reply)](const QJsonArray &) { return reply; });
}

void RpcFake::on(const QString &method, std::function<Reply(const QJsonArray &params)> rule)
{
    m_rules.insert(method, std::move(rule));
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
    // Searched from the newest back, so the latest call of the method wins.
    for (auto it = m_requests.crbegin(); it != m_requests.crend(); ++it)
        if (it->method == method)
            return it->params;
    return {};
}

HttpFake::Reply RpcFake::handle(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    std::optional<HttpFake::Reply> exchange;
    // A body that is not JSON lands here too, as an empty object: it is recorded with an empty
    // method name and, with no rule for that name, gets the fallback.
    if (!document.isArray()) {
        m_exchangeSizes.append(1);
        const std::optional<QJsonObject> single = answer(document.object(), exchange);
        return single ? HttpFake::Reply::json(*single) : *exchange;
    }
    const QJsonArray calls = document.array();
    // Noted before the limit is checked, so a refused batch still shows: with a limit of 10, a
    // batch of 11 adds 11 to the sizes but none of its calls to the requests.
    m_exchangeSizes.append(int(calls.size()));
    if (calls.size() > m_batchLimit)
        return HttpFake::Reply::json(QJsonObject{
            {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
            {QStringLiteral("id"), QJsonValue::Null},
            {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), -32600},
                                                  {QStringLiteral("message"), QStringLiteral("batch too large")}}}});
    QJsonArray answers;
    for (const QJsonValue &call : calls) {
        const std::optional<QJsonObject> one = answer(call.toObject(), exchange);
        // The calls after this one are neither answered nor recorded: if the third of five is
        // silent, three requests are recorded while the exchange size says 5.
        if (!one)
            return *exchange;
        answers.append(*one);
    }
    return HttpFake::Reply::json(answers);
}

std::optional<QJsonObject> RpcFake::answer(const QJsonObject &request, std::optional<HttpFake::Reply> &exchange)
{
    const QString method = request.value(QLatin1String("method")).toString();
    const QJsonArray params = request.value(QLatin1String("params")).toArray();
    // Recorded before the rule runs, so a rule that asks count() for its own method already finds
    // this call included.
    m_requests.append({method, params});
    const auto rule = m_rules.constFind(method);
    const Reply reply = rule == m_rules.cend() ? m_fallback : (*rule)(params);

    // The id goes back as it came, since a client matches answers to its calls by it.
    QJsonObject answer{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), request.value(QLatin1String("id"))}};
    switch (reply.kind) {
    case Reply::Kind::Result:
        answer.insert(QStringLiteral("result"), reply.value);
        return answer;
    case Reply::Kind::NodeError:
        answer.insert(QStringLiteral("error"),
                      QJsonObject{{QStringLiteral("code"), reply.code}, {QStringLiteral("message"), reply.message}});
        return answer;
    case Reply::Kind::RawHash: {
        // The hash is taken over the bytes, not over their text: mid(2) drops the "0x", and
        // "0x02f8" becomes the two bytes 02 and f8.
        const QString raw = params.at(0).toString();
        answer.insert(QStringLiteral("result"), eth::toHex(crypto::keccak256(QByteArray::fromHex(raw.mid(2).toLatin1()))));
        return answer;
    }
    case Reply::Kind::HttpStatus:
        exchange = HttpFake::Reply::text(reply.body, "text/plain", reply.code);
        return std::nullopt;
    case Reply::Kind::Malformed:
        exchange = HttpFake::Reply::text(reply.body, "application/json");
        return std::nullopt;
    case Reply::Kind::Silent:
        // Leaves the switch for the silent answer below, so that `exchange` is set on this path as
        // well; handle() reads it without checking.
        break;
    }
    exchange = HttpFake::Reply::silent();
    return std::nullopt;
}

} // namespace testing_support
