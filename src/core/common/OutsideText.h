#pragma once
// Texts that come from outside the wallet (a node's error message, the maker
// API's message, an answer body) have no size limit of their own: a hostile
// or broken server could send megabytes. They are cut here, once, before
// they reach an error, a toast, a stored row or the log.
#include <QString>

namespace outside_text {

// The longest outside text kept in an error or a message.
inline constexpr qsizetype kMaxLength = 300;
// The longest body written to the log.
inline constexpr qsizetype kMaxLogBody = 4000;

// `text` itself when it has at most `max` characters; otherwise its first
// `max` characters followed by " … (cut: <n> characters in all)".
[[nodiscard]] QString bounded(const QString &text, qsizetype max = kMaxLength);

} // namespace outside_text
