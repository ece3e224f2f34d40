/*
 * Builds node clients with an optional end time and words their read failures, telling rate limits
 * apart from other errors.
 */
#include "core/eth/BoundedRead.h"

#include <QUrl>

#include "core/common/ErrorText.h"
#include "core/eth/RateLimit.h"

namespace eth {

JsonRpcClient boundedClient(const QString &rpcUrl, std::optional<Deadline> deadline)
{
    JsonRpcClient client{QUrl(rpcUrl)};
    return deadline ? client.until(*deadline) : client;
}

bool isRateLimitError(const RpcError &error)
{
    // An HTTP status and a JSON-RPC error code are different number spaces, so the error's kind
    // picks the rule that reads its code.
    return error.kind() == RpcError::Kind::Http ? isRateLimitStatus(error.code(), false)
                                                : saysRateLimited(error.code(), error.nodeMessage());
}

QString readFailureText(const std::exception &error)
{
    const auto *rpc = dynamic_cast<const RpcError *>(&error);
    if (rpc && isRateLimitError(*rpc))
        return QStringLiteral("The node kept asking to wait (%1)").arg(errorText(error));
    return errorText(error);
}

} // namespace eth
