#pragma once
// Texts that come from outside the wallet (a node's error message, the maker
// API's message, an answer body) have no size limit of their own: a hostile
// or broken server could send megabytes. They are cut here, once, before
// they reach an error, a toast, a stored row or the log.
#include <QString>
#include <QStringView>

namespace outside_text {

// The longest outside text kept in an error or a message.
inline constexpr qsizetype kMaxLength = 300;
// The longest body written to the log: a line a person can read; what
// follows is left out with its length noted.
inline constexpr qsizetype kMaxLogBody = 300;
// The longest piece of a text it could not read that an error quotes (a
// number, an amount, a chain id).
inline constexpr qsizetype kMaxQuote = 40;
// The longest text of a caught exception (errorText()): whatever an error
// quotes, a toast, a stored row or a log line never carries more.
inline constexpr qsizetype kMaxErrorLength = 1000;

// `text` itself when it has at most `max` characters; otherwise its first
// `max` characters followed by " … (cut: <n> characters in all)".
[[nodiscard]] QString bounded(const QString &text, qsizetype max = kMaxLength);

// bounded() of a UTF-8 text, decoding no more of it than is kept; the length
// noted is then in bytes.
[[nodiscard]] QString boundedUtf8(const char *text, qsizetype max);

// How an error quotes a text it could not read: the text itself when it has
// at most kMaxQuote characters; otherwise its first kMaxQuote characters,
// "…" and its length ("123x… (10485760 characters)"), so a 10 MB answer
// never becomes a 10 MB error.
[[nodiscard]] QString excerpt(QStringView text);

} // namespace outside_text
