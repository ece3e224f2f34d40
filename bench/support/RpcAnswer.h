#pragma once
// A JSON-RPC answer of the benchmarks' loopback nodes.
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>

namespace bench {

// The answer to `call` whose result is `result`.
inline QHttpServerResponse rpcAnswer(const QJsonObject &call, const QJsonValue &result)
{
    const QJsonObject answer{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                             {QStringLiteral("id"), call.value(QStringLiteral("id"))},
                             {QStringLiteral("result"), result}};
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

} // namespace bench
