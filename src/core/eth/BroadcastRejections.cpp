#include "core/eth/BroadcastRejections.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/eth/RateLimit.h"

namespace eth {

namespace {
// The message in one form: lower case, "_" and "-" as spaces, "chainid" as
// "chain id" (nodes write "TRANSACTION_UNDERPRICED", "chain-id", "chainId").
QString rejectionWords(const QString &message)
{
    QString words = message.toLower();
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    words.replace(QLatin1Char('-'), QLatin1Char(' '));
    words.replace(QLatin1String("chainid"), QLatin1String("chain id"));
    return words;
}

bool namesAnyOf(const QString &words, const QStringList &phrases)
{
    for (const QString &phrase : phrases)
        if (words.contains(phrase))
            return true;
    return false;
}
} // namespace

bool namesRejection(int code, const QString &message)
{
    if (saysRateLimited(code, message))
        return true;
    const QString words = rejectionWords(message);
    static const QStringList kPhrases = {
        QStringLiteral("insufficient funds"),
        QStringLiteral("doesn't have enough funds"), // ganache
        QStringLiteral("intrinsic gas too low"),
        QStringLiteral("exceeds block gas limit"),
        QStringLiteral("transaction underpriced"), // "replacement transaction underpriced" too
        QStringLiteral("max fee per gas less than block base fee"),
        QStringLiteral("invalid sender"),
        QStringLiteral("invalid signature"),
        QStringLiteral("only replay protected"),
        QStringLiteral("transaction type not supported"),
        QStringLiteral("oversized data"),
        QStringLiteral("invalid chain id"),
        QStringLiteral("chain id mismatch"),
        QStringLiteral("mismatched chain id"),
        QStringLiteral("wrong chain id"),
    };
    if (namesAnyOf(words, kPhrases))
        return true;
    // "tx fee (1.50 ether) exceeds the configured cap (1.00 ether)"
    static const QRegularExpression kFeeCap(QStringLiteral("tx fee\\b.*\\bexceeds the configured cap"));
    return kFeeCap.match(words).hasMatch();
}

bool saysNonceTooLow(const QString &message)
{
    const QString words = rejectionWords(message);
    return words.contains(QLatin1String("nonce too low"))
           || words.contains(QLatin1String("doesn't have the correct nonce")); // ganache
}

} // namespace eth
