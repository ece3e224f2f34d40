/*
 * Passes one JSON-RPC call on to a real node and turns the outcome, result or exception, into a
 * JSON-RPC answer under the caller's id, so a failed call still yields an answer object.
 */
#include "support/ChainRelay.h"

#include <QJsonArray>
#include <QUrl>

#include <chrono>
#include <exception>

#include "core/eth/JsonRpcClient.h"

namespace testing_support {

QCoro::Task<QJsonObject> relayCall(QString target, QJsonObject call)
{
    QJsonObject answer{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), call.value(QStringLiteral("id"))}};
    try {
        const eth::JsonRpcClient chain(QUrl(target), std::chrono::seconds(60));
        answer.insert(QStringLiteral("result"), co_await chain.call(call.value(QStringLiteral("method")).toString(),
                                                                    call.value(QStringLiteral("params")).toArray()));
    } catch (const std::exception &e) {
        // The code is the same for each failure; only the message tells them apart.
        answer.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), -32000},
                                                           {QStringLiteral("message"), QString::fromUtf8(e.what())}});
    }
    co_return answer;
}

} // namespace testing_support
