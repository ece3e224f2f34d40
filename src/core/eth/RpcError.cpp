/*
 * Builds the exception for a failed JSON-RPC call: the factories pick kind and text, and the one
 * constructor bounds both the text and the node's message.
 */
#include "core/eth/RpcError.h"

#include <QJsonObject>

#include "core/common/OutsideText.h"

namespace eth {

// For Http the code doubles as the status (503 gives 503); a Node error's -32005 leaves it 0 until
// withHttpStatus().
RpcError::RpcError(Kind kind, const QString &text, int code, QString nodeMessage)
    : std::runtime_error(outside_text::bounded(text).toStdString()), m_kind(kind), m_code(code),
      m_nodeMessage(outside_text::bounded(nodeMessage)), m_httpStatus(kind == Kind::Http ? code : 0)
{
}

RpcError RpcError::withHttpStatus(int status) const
{
    RpcError out = *this;
    out.m_httpStatus = status;
    return out;
}

RpcError RpcError::malformed(const QString &why)
{
    return RpcError(Kind::Malformed, QStringLiteral("Malformed JSON-RPC answer: ") + why);
}

RpcError RpcError::stopped()
{
    return RpcError(Kind::Timeout, QStringLiteral("Request stopped before the node answered"));
}

RpcError RpcError::fromErrorObject(const QJsonValue &error)
{
    const QJsonObject obj = error.toObject();
    const int code = obj.value(QLatin1String("code")).toInt();
    const QString message = obj.value(QLatin1String("message")).toString();
    // The node's message is substituted last, so a "%1" inside it stays as written.
    return RpcError(Kind::Node, QStringLiteral("RPC error %1: %2").arg(code).arg(message), code, message);
}

} // namespace eth
