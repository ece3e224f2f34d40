#include "core/eth/NodeMessage.h"

namespace eth {

QString messageWords(const QString &message)
{
    QString words;
    words.reserve(message.size() + message.size() / 4);
    for (qsizetype i = 0; i < message.size(); ++i) {
        const QChar c = message.at(i);
        // A capital starts a word after a small letter or a digit, and ends a
        // run of capitals when a small letter follows it ("RPCError").
        if (c.isUpper() && i > 0) {
            const QChar before = message.at(i - 1);
            const bool afterSmall = before.isLower() || before.isDigit();
            const bool endsCapitals = before.isUpper() && i + 1 < message.size() && message.at(i + 1).isLower();
            if (afterSmall || endsCapitals)
                words += QLatin1Char(' ');
        }
        if (c == QLatin1Char('_') || c == QLatin1Char('-'))
            words += QLatin1Char(' ');
        else
            words += c.toLower();
    }
    words.replace(QLatin1String("chainid"), QLatin1String("chain id"));
    return words;
}

bool saysAnyOf(const QString &message, const QStringList &phrases)
{
    return wordsHoldAnyOf(messageWords(message), phrases);
}

bool wordsHoldAnyOf(const QString &words, const QStringList &phrases)
{
    for (const QString &phrase : phrases)
        if (words.contains(phrase))
            return true;
    return false;
}

} // namespace eth
