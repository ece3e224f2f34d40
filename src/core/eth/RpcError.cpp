#include "core/eth/RpcError.h"

namespace eth {

RpcError::RpcError(Kind kind, const QString &text, int code, QString nodeMessage)
    : std::runtime_error(text.toStdString()), m_kind(kind), m_code(code), m_nodeMessage(std::move(nodeMessage))
{
}

RpcError RpcError::malformed(const QString &why)
{
    return RpcError(Kind::Malformed, QStringLiteral("Malformed JSON-RPC answer: ") + why);
}

} // namespace eth
