#pragma once
// Whether a node's answer says it limits how often it is asked: one list, for
// every answer (a read's, a batch's, a broadcast's).
#include <QString>

namespace eth {

// An error answer that names a rate limit: the code -32005, or a message
// saying "rate limit", "limit exceeded" or "too many requests" (in any case,
// with spaces, dashes or underscores).
[[nodiscard]] bool saysRateLimited(int code, const QString &message);

// An HTTP status that says so: 429, or 503 that says when to come back (a
// Retry-After header). A 503 without one is the node's or gateway's failure.
[[nodiscard]] bool isRateLimitStatus(int status, bool retryAfterGiven);

} // namespace eth
