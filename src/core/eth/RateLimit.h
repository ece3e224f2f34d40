#pragma once
// Whether a node's answer says it limits how often it is asked: one list, for
// every answer (a read's, a batch's, a broadcast's), read in the one form of
// NodeMessage.h.
#include <QString>

namespace eth {

// An error answer that names a rate limit. Words that say a rate ("rate
// limit", "request rate", "exceeds ... rate") always do, and "too many
// requests" unless it is about a batch ("too many requests in batch" is a
// refusal of size); they are read before any words of size. "limit
// exceeded" and the code -32005 ("limit exceeded" among the JSON-RPC codes)
// do too, unless the words are about the size of a result ("query returned
// more than 10000 results", "response size limit exceeded") or of the
// batch: asking again later would bring the same answer. A contract's
// revert is never one, whatever its reason says ("Mint limit exceeded") and
// whatever code carries it: code 3, or words that say a revert in any of
// the nodes' forms ("execution reverted", "VM Exception while processing
// transaction: revert", "reverted with reason string", "VM execution
// error").
[[nodiscard]] bool saysRateLimited(int code, const QString &message);
// The same for a message already in the one form (messageWords).
[[nodiscard]] bool wordsSayRateLimited(int code, const QString &words);

// An HTTP status that says so: 429, or 503 that says when to come back (a
// Retry-After header). A 503 without one is the node's or gateway's failure.
[[nodiscard]] bool isRateLimitStatus(int status, bool retryAfterGiven);

} // namespace eth
