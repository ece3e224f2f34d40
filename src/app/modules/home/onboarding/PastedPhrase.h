#pragma once
// A recovery phrase pasted whole into the import dialog.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace onboarding_phrase {

// One blank, semicolon, comma, colon, line feed or full stop.
inline const QRegularExpression &phraseSeparator()
{
    static const QRegularExpression pattern(QStringLiteral("[ ;,:\n.]"));
    return pattern;
}

// The clipboard text as the words of `count` fields: every run of white space
// becomes one blank, then the text is split at every single separator (two
// separators side by side leave an empty word between them). None unless
// there are exactly `count` parts, each the beginning of a list word (an
// empty part is the beginning of every word).
[[nodiscard]] std::optional<QStringList> splitPastedPhrase(const QString &text, int count);

// True when the text, split as above, holds more than one word (parts that
// are not empty): a paste of it is a phrase, not one field's word.
[[nodiscard]] bool holdsSeveralWords(const QString &text);

} // namespace onboarding_phrase
