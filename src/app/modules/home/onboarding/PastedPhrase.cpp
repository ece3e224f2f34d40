/*
 * Cuts clipboard text into words with one shared splitting step, so that telling a phrase from a
 * single word and filling the fields rest on the same parts.
 */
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

QStringList splitParts(const QString &text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    // Line feeds become blanks here too: "oak\n\nelm, fir" turns into "oak elm, fir" and gives
    // "oak", "elm", "" and "fir", four parts.
    return QString(text).replace(whitespace, QStringLiteral(" ")).split(phraseSeparator());
}
} // namespace

std::optional<QStringList> splitPastedPhrase(const QString &text, int count)
{
    const QStringList parts = splitParts(text);
    if (parts.size() != count)
        return std::nullopt;
    for (const QString &part : parts)
        if (!beginsListWord(part))
            return std::nullopt;
    return parts;
}

bool holdsSeveralWords(const QString &text)
{
    const QStringList parts = splitParts(text);
    return std::count_if(parts.begin(), parts.end(), [](const QString &part) { return !part.isEmpty(); }) > 1;
}

} // namespace onboarding_phrase
