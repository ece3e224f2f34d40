#pragma once
// An HTTP date (Retry-After, Date) in each of the three forms HTTP allows:
//   IMF-fixdate  "Sun, 06 Nov 1994 08:49:37 GMT"
//   RFC 850      "Sunday, 06-Nov-94 08:49:37 GMT"
//   asctime      "Sun Nov  6 08:49:37 1994"
// Servers still send the older two, so a reader takes each of them.
#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace net {

// The moment `text` names, in UTC; none when it is in none of the forms or
// names no real day or time. A two-digit year (RFC 850) is the one nearest
// `now` that is not more than 50 years after it.
[[nodiscard]] std::optional<QDateTime> httpDate(const QByteArray &text, const QDateTime &now);

} // namespace net
