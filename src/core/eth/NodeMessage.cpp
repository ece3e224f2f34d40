#include "core/eth/NodeMessage.h"

namespace eth {

QString messageWords(const QString &message)
{
    QString words = message.toLower();
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    words.replace(QLatin1Char('-'), QLatin1Char(' '));
    words.replace(QLatin1String("chainid"), QLatin1String("chain id"));
    return words;
}

bool saysAnyOf(const QString &message, const QStringList &phrases)
{
    const QString words = messageWords(message);
    for (const QString &phrase : phrases)
        if (words.contains(phrase))
            return true;
    return false;
}

} // namespace eth
