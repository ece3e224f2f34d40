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

// A contract's revert, in the words nodes give it: geth's and most nodes'
// (code 3, "execution reverted: ..."), the local chain's ("VM Exception while
// processing transaction: revert ..."), hardhat's ("... reverted with reason
// string '...'") and others' ("VM execution error: Reverted ...",
// "Reverted: ...", "revert: ...", "Transaction reverted: ..."): a node's own
// limit never speaks of a revert.
bool saysARevert(int code, const QString &words)
{
    static const QRegularExpression kRevertWord(QStringLiteral("\\brevert(ed)?\\b"));
    return code == 3 || words.contains(QLatin1String("vm execution error")) || kRevertWord.match(words).hasMatch();
}

// About a size: of a result ("query returned more than 10000 results",
// "response size exceeded", "response too large"), or of the batch.
bool saysASize(const QString &words)
{
    static const QStringList kSizes = {QStringLiteral("query returned more than"), QStringLiteral("response size"),
                                       QStringLiteral("too large"), QStringLiteral("results"), QStringLiteral("batch")};
    for (const QString &size : kSizes)
        if (words.contains(size))
            return true;
    return false;
}
} // namespace

bool saysRateLimited(int code, const QString &message)
{
    return wordsSayRateLimited(code, messageWords(message));
}

bool wordsSayRateLimited(int code, const QString &words)
{
    // A revert is the contract's answer, whatever its reason says ("Mint
    // limit exceeded", "Too many requests") and whatever code carries it:
    // asked again, it answers the same.
    if (saysARevert(code, words))
        return false;
    const bool aboutTheBatch = words.contains(QLatin1String("batch")); // "too many requests in batch"
    if (saysARate(words) || (!aboutTheBatch && words.contains(QLatin1String("too many requests"))))
        return true; // rate words first
    if (saysASize(words))
        return false; // asked again later, the same result is as large
    return words.contains(QLatin1String("limit exceeded")) || code == -32005;
}

bool isRateLimitStatus(int status, bool retryAfterGiven)
{
    return status == 429 || (status == 503 && retryAfterGiven);
}

} // namespace eth
