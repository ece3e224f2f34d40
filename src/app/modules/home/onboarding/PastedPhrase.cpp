#include "app/modules/home/onboarding/PastedPhrase.h"

#include <algorithm>

#include "core/wallet/Phrases.h"

namespace onboarding_phrase {

namespace {
bool beginsListWord(const QString &part)
{
    const QStringList &words = phraseList();
    return std::any_of(words.begin(), words.end(),
                       [&part](const QString &word) { return word.startsWith(part, Qt::CaseSensitive); });
}
} // namespace

std::optional<QStringList> splitPastedPhrase(const QString &text, int count)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList parts = QString(text).replace(whitespace, QStringLiteral(" ")).split(phraseSeparator());
    if (parts.size() != count)
        return std::nullopt;
    for (const QString &part : parts)
        if (!beginsListWord(part))
            return std::nullopt;
    return parts;
}

} // namespace onboarding_phrase
