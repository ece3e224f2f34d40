#include "core/eth/RpcError.h"

#include "core/common/OutsideText.h"

namespace eth {

RpcError::RpcError(Kind kind, const QString &text, int code, QString nodeMessage)
    : std::runtime_error(outside_text::bounded(text).toStdString()),
      m_kind(kind),
      m_code(code),
      m_nodeMessage(outside_text::bounded(nodeMessage))
{
}

RpcError RpcError::malformed(const QString &why)
{
    return RpcError(Kind::Malformed, QStringLiteral("Malformed JSON-RPC answer: ") + why);
}

} // namespace eth
