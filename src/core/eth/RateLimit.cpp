#include "core/eth/RateLimit.h"

#include <QStringList>

namespace eth {

bool saysRateLimited(int code, const QString &message)
{
    if (code == -32005)
        return true;
    QString words = message.toLower();
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    words.replace(QLatin1Char('-'), QLatin1Char(' '));
    static const QStringList kLimits = {
        QStringLiteral("rate limit"),
        QStringLiteral("limit exceeded"),
        QStringLiteral("too many requests"),
    };
    for (const QString &limit : kLimits)
        if (words.contains(limit))
            return true;
    return false;
}

bool isRateLimitStatus(int status, bool retryAfterGiven)
{
    return status == 429 || (status == 503 && retryAfterGiven);
}

} // namespace eth
