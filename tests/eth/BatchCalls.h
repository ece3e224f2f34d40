#pragma once
// Batches for the client's tests: calls named by their methods (each call's
// one parameter is its method, so a node that echoes it tells them apart),
// and what each call of a batch ended with.
#include <QStringList>

#include "core/eth/JsonRpcClient.h"

namespace batch_calls {

inline QList<eth::RpcCall> callsOf(const QStringList &methods)
{
    QList<eth::RpcCall> calls;
    for (const QString &method : methods)
        calls.append({method, QJsonArray{method}});
    return calls;
}

// The result's text, or the error's, per answer.
inline QStringList outcomesOf(const QList<eth::RpcAnswer> &answers)
{
    QStringList out;
    for (const eth::RpcAnswer &answer : answers)
        out.append(answer.ok() ? answer.result.toString() : QString::fromUtf8(answer.error->what()));
    return out;
}

} // namespace batch_calls
