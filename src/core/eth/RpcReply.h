#pragma once
// What one HTTP exchange with a node answered, read for the calls it carried:
// their answers (each matched to its call by id), or a refusal of the whole
// exchange. Three kinds of refusal, each answered its own way by the client:
//  - of size (HTTP 413; a batch's body that is not its answers; an error
//    object, or an array of one error, saying the batch is too large; and
//    calls of an answered batch whose own answers refuse the response's
//    size, isResponseTooLarge): the calls are asked again in smaller batches;
//  - a rate limit (HTTP 429; 503 with Retry-After; an error that
//    saysRateLimited, read before the words of size; calls of an answered
//    batch whose own answers say one): the same calls are asked again after
//    a wait;
//  - any other failure (another HTTP error status; a single call's answer
//    that is not its answer): the calls fail with it.
#include <QByteArrayList>
#include <QList>
#include <QString>

#include <optional>

#include "core/eth/JsonRpcClient.h"
#include "core/eth/RpcError.h"
#include "core/net/JsonParse.h"

namespace eth {

// What one exchange brought, beside its body: the HTTP status and reason,
// and its Retry-After header.
struct RpcReplyHead
{
    int status = 0;
    QString reason;
    bool retryAfterGiven = false;
    std::optional<qint64> retryAfter; // seconds (retryAfterSeconds)
};

struct RpcReading
{
    enum class Kind {
        Answered,    // `answers`: one per call, in the calls' order
        TooLarge,    // refused for its size
        RateLimited, // refused by a rate limit
        Failed,      // every call fails with `error`
    };
    Kind kind = Kind::Failed;
    QList<RpcAnswer> answers;
    // Why it was refused or failed: what its calls fail with when they are
    // not asked again.
    std::optional<RpcError> error;
    std::optional<qint64> retryAfter; // RateLimited: the seconds asked for
};

// A single call's reply (its id `id`). An answer with another id is
// malformed; an error answer without an id (null) is the call's own.
[[nodiscard]] RpcReading readCallReply(qint64 id, const RpcReplyHead &head, const net::ParsedJson &body);

// A batch's reply: `count` calls with the ids from `firstId` on. An answer
// given twice for one id fails that call; a call left without one fails
// alone; answers to other ids are ignored.
[[nodiscard]] RpcReading readBatchReply(qint64 firstId, qsizetype count, const RpcReplyHead &head,
                                        const net::ParsedJson &body);

// A call's own error answer that says a rate limit (saysRateLimited): a
// batch's calls answered so are asked again, as one batch, after the wait.
[[nodiscard]] bool isRateLimitAnswer(const RpcError &error);

// A call of an answered batch that failed because the batch's answers grew
// too large for the node (-32003, or words about the response's size:
// "response too large", "response size exceeded", with -32005 too): a
// refusal of the batch's size, told per call. Those calls are asked again
// alone or in a smaller batch. A rate limit is read first.
[[nodiscard]] bool isResponseTooLarge(const RpcError &error);

// What a call's error answer asks of the client, its message put in its one
// form once (a batch of 1,000 errors read each message three times): to
// wait (isRateLimitAnswer), to be asked in a smaller batch
// (isResponseTooLarge, a rate limit read first), or nothing.
enum class AnswerAsks { Nothing, Wait, SmallerBatch };
[[nodiscard]] AnswerAsks whatItAsks(const RpcError &error);

} // namespace eth
