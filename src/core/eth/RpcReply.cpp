#include "core/eth/RpcReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/eth/NodeMessage.h"
#include "core/eth/RateLimit.h"

namespace eth {

namespace {
bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

RpcError httpError(const RpcReplyHead &head)
{
    return RpcError(RpcError::Kind::Http,
                    head.reason.isEmpty() ? QStringLiteral("HTTP error %1").arg(head.status)
                                          : QStringLiteral("HTTP error %1 (%2)").arg(head.status).arg(head.reason),
                    head.status);
}

RpcReading answered(QList<RpcAnswer> answers)
{
    return {RpcReading::Kind::Answered, std::move(answers), std::nullopt, std::nullopt};
}

RpcReading refused(RpcReading::Kind kind, RpcError error, std::optional<qint64> retryAfter = std::nullopt)
{
    return {kind, {}, std::move(error), retryAfter};
}

// The answer to one call: its result, or its failure.
RpcAnswer answerOf(const QJsonObject &answer)
{
    if (answer.contains(QLatin1String("error"))) {
        const QJsonValue error = answer.value(QLatin1String("error"));
        if (!error.isObject())
            return {{}, RpcError::malformed(QStringLiteral("the error member is not an object"))};
        return {{}, RpcError::fromErrorObject(error)};
    }
    if (!answer.contains(QLatin1String("result")))
        return {{}, RpcError::malformed(QStringLiteral("no result member"))};
    return {answer.value(QLatin1String("result")), std::nullopt};
}

// What a refusal of a whole exchange says: the code and message of its error
// object (alone, or as an array's one item), or a gateway's own plain words
// ({"error": text}, {"message": text}).
struct Refusal
{
    int code = 0;
    QString message;
    QJsonValue errorObject; // the JSON-RPC error object, when it is one
};

std::optional<Refusal> refusalOf(const QJsonDocument &body)
{
    QJsonObject object;
    if (body.isArray()) {
        const QJsonArray items = body.array();
        if (items.size() != 1 || !items.at(0).toObject().value(QLatin1String("error")).isObject())
            return std::nullopt;
        object = items.at(0).toObject();
    } else if (body.isObject()) {
        object = body.object();
    } else {
        return std::nullopt;
    }
    const QJsonValue error = object.value(QLatin1String("error"));
    if (error.isObject())
        return Refusal{error.toObject().value(QLatin1String("code")).toInt(),
                       error.toObject().value(QLatin1String("message")).toString(), error};
    if (error.isString())
        return Refusal{0, error.toString(), {}};
    if (const QJsonValue message = object.value(QLatin1String("message")); message.isString())
        return Refusal{0, message.toString(), {}};
    return std::nullopt;
}

// A refusal that says the batch has too many calls: "batch too large", "too
// many requests in batch", "... exceeds ...", -32600 naming the batch. Read
// after the rate-limit words: "request rate exceeds ..." is no refusal of size.
bool saysBatchTooLarge(const Refusal &refusal)
{
    const QString words = messageWords(refusal.message);
    if (words.contains(QLatin1String("exceeds")))
        return true;
    if (!words.contains(QLatin1String("batch")))
        return false;
    return refusal.code == -32600 || words.contains(QLatin1String("too large")) || words.contains(QLatin1String("too many"))
           || words.contains(QLatin1String("exceed")) || words.contains(QLatin1String("limit"));
}

// What a refusal's calls fail with when they are not asked again.
RpcError refusalError(const std::optional<Refusal> &refusal, const RpcReplyHead &head, bool json)
{
    if (refusal && refusal->errorObject.isObject())
        return RpcError::fromErrorObject(refusal->errorObject).withHttpStatus(head.status);
    if (!isSuccess(head.status))
        return httpError(head);
    if (!json)
        return RpcError::malformed(QStringLiteral("the body is not JSON"));
    const QString why = QStringLiteral("the body is not the batch's answers");
    return RpcError::malformed(refusal ? why + QStringLiteral(": ") + refusal->message : why);
}

// The answers of a batch's array, each matched to its call by id.
QList<RpcAnswer> answersById(qint64 firstId, qsizetype count, const QJsonArray &items)
{
    QList<std::optional<RpcAnswer>> byCall(count);
    QList<bool> twice(count, false);
    for (const QJsonValue &item : items) {
        const QJsonObject answer = item.toObject();
        const QJsonValue id = answer.value(QLatin1String("id"));
        const qint64 at = id.isDouble() ? id.toInteger(-1) - firstId : -1;
        if (at < 0 || at >= count)
            continue; // not one of ours
        if (byCall.at(at) || twice.at(at)) {
            twice[at] = true; // neither answer is taken
            byCall[at].reset();
            continue;
        }
        byCall[at] = answerOf(answer);
    }
    QList<RpcAnswer> out;
    out.reserve(count);
    for (qsizetype at = 0; at < count; ++at) {
        if (twice.at(at))
            out.append({{}, RpcError::malformed(QStringLiteral("the batch answered this call twice"))});
        else if (byCall.at(at))
            out.append(std::move(*byCall[at]));
        else
            out.append({{}, RpcError::malformed(QStringLiteral("the batch has no answer to this call"))});
    }
    return out;
}
} // namespace

RpcReading readCallReply(qint64 id, const RpcReplyHead &head, const net::ParsedJson &body)
{
    const QJsonObject object = body.document.object();
    const QJsonValue errorValue = object.value(QLatin1String("error"));
    if (!isSuccess(head.status)) {
        // Some nodes send their error objects with an error status; the
        // status stays with it (a gateway's 5xx says nothing of whether the
        // node behind it took a transaction).
        const RpcError error = errorValue.isObject() ? RpcError::fromErrorObject(errorValue).withHttpStatus(head.status)
                                                     : httpError(head);
        if (isRateLimitStatus(head.status, head.retryAfterGiven)
            || (errorValue.isObject() && saysRateLimited(error.code(), error.nodeMessage())))
            return refused(RpcReading::Kind::RateLimited, error, head.retryAfter);
        return refused(RpcReading::Kind::Failed, error);
    }
    if (body.error.error != QJsonParseError::NoError)
        return refused(RpcReading::Kind::Failed, RpcError::malformed(QStringLiteral("the body is not JSON")));
    if (!body.document.isObject())
        return refused(RpcReading::Kind::Failed, RpcError::malformed(QStringLiteral("the body is not a JSON object")));
    // An error the node could not address to the call carries no id.
    const QJsonValue answerId = object.value(QLatin1String("id"));
    const bool ours = answerId.isDouble() && answerId.toInteger(-1) == id;
    if (!ours && !(errorValue.isObject() && (answerId.isNull() || answerId.isUndefined())))
        return refused(RpcReading::Kind::Failed, RpcError::malformed(QStringLiteral("the answer is to another call")));
    RpcAnswer answer = answerOf(object);
    if (answer.error) {
        answer.error = answer.error->withHttpStatus(head.status);
        if (isRateLimitAnswer(*answer.error))
            return refused(RpcReading::Kind::RateLimited, *answer.error, head.retryAfter);
    }
    return answered({std::move(answer)});
}

RpcReading readBatchReply(qint64 firstId, qsizetype count, const RpcReplyHead &head, const net::ParsedJson &body)
{
    const bool json = body.error.error == QJsonParseError::NoError;
    const std::optional<Refusal> refusal = json ? refusalOf(body.document) : std::nullopt;
    const bool limitWords = refusal && saysRateLimited(refusal->code, refusal->message);
    const bool sizeWords = refusal && !limitWords && saysBatchTooLarge(*refusal);
    if (!isSuccess(head.status)) {
        const RpcError error = refusalError(refusal, head, json);
        if (head.status == 413)
            return refused(RpcReading::Kind::TooLarge, error);
        if (isRateLimitStatus(head.status, head.retryAfterGiven) || limitWords)
            return refused(RpcReading::Kind::RateLimited, error, head.retryAfter);
        if (sizeWords)
            return refused(RpcReading::Kind::TooLarge, error);
        return refused(RpcReading::Kind::Failed, error);
    }
    if (!json || !body.document.isArray()) {
        if (limitWords)
            return refused(RpcReading::Kind::RateLimited, refusalError(refusal, head, json), head.retryAfter);
        // A body that is not the answers: an error object, a gateway's page.
        return refused(RpcReading::Kind::TooLarge, refusalError(refusal, head, json));
    }
    // An array of one error for a batch of more calls: the node's refusal of
    // the batch, carrying one call's id.
    if (count > 1 && (sizeWords || limitWords))
        return refused(sizeWords ? RpcReading::Kind::TooLarge : RpcReading::Kind::RateLimited,
                       refusalError(refusal, head, json), head.retryAfter);
    return answered(answersById(firstId, count, body.document.array()));
}

bool isRateLimitAnswer(const RpcError &error)
{
    return error.kind() == RpcError::Kind::Node && saysRateLimited(error.code(), error.nodeMessage());
}

namespace {
// "response too large", "response size exceeded", "Log response size
// exceeded", "response size limit exceeded" (-32005 among them)
bool wordsSayResponseTooLarge(int code, const QString &words)
{
    static const QStringList kSizes = {QStringLiteral("response too large"), QStringLiteral("response is too large"),
                                       QStringLiteral("response size")};
    return code == -32003 || wordsHoldAnyOf(words, kSizes);
}
} // namespace

bool isResponseTooLarge(const RpcError &error)
{
    return error.kind() == RpcError::Kind::Node && wordsSayResponseTooLarge(error.code(), messageWords(error.nodeMessage()));
}

AnswerAsks whatItAsks(const RpcError &error)
{
    if (error.kind() != RpcError::Kind::Node)
        return AnswerAsks::Nothing;
    const QString words = messageWords(error.nodeMessage());
    if (wordsSayRateLimited(error.code(), words))
        return AnswerAsks::Wait;
    return wordsSayResponseTooLarge(error.code(), words) ? AnswerAsks::SmallerBatch : AnswerAsks::Nothing;
}

} // namespace eth
