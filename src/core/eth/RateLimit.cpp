#include "core/eth/RateLimit.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/eth/NodeMessage.h"

namespace eth {

namespace {
bool saysARate(const QString &words)
{
    static const QStringList kRates = {QStringLiteral("rate limit"), QStringLiteral("request rate")};
    for (const QString &rate : kRates)
        if (words.contains(rate))
            return true;
    // "exceeds the allowed request rate", "exceeded your rate"
    static const QRegularExpression kExceedsRate(QStringLiteral("\\bexceed(s|ed)?\\b.*\\brate\\b"));
    return kExceedsRate.match(words).hasMatch();
}

bool saysALimitReached(const QString &words)
{
    static const QStringList kLimits = {QStringLiteral("limit exceeded"), QStringLiteral("too many requests")};
    if (words.contains(QLatin1String("batch")))
        return false; // the batch's size: "too many requests in batch"
    for (const QString &limit : kLimits)
        if (words.contains(limit))
            return true;
    return false;
}

// About a size: of a result ("query returned more than 10000 results",
// "response size exceeded"), or of the batch.
bool saysASize(const QString &words)
{
    static const QStringList kSizes = {QStringLiteral("query returned more than"), QStringLiteral("response size"),
                                       QStringLiteral("results"), QStringLiteral("batch")};
    for (const QString &size : kSizes)
        if (words.contains(size))
            return true;
    return false;
}
} // namespace

bool saysRateLimited(int code, const QString &message)
{
    const QString words = messageWords(message);
    if (saysARate(words) || saysALimitReached(words))
        return true;
    return code == -32005 && !saysASize(words);
}

bool isRateLimitStatus(int status, bool retryAfterGiven)
{
    return status == 429 || (status == 503 && retryAfterGiven);
}

} // namespace eth
