#include "core/eth/RateLimit.h"

#include <QStringList>

#include "core/eth/NodeMessage.h"

namespace eth {

bool saysRateLimited(int code, const QString &message)
{
    if (code == -32005)
        return true;
    static const QStringList kLimits = {
        QStringLiteral("rate limit"),
        QStringLiteral("limit exceeded"),
        QStringLiteral("too many requests"),
    };
    return saysAnyOf(message, kLimits);
}

bool isRateLimitStatus(int status, bool retryAfterGiven)
{
    return status == 429 || (status == 503 && retryAfterGiven);
}

} // namespace eth
