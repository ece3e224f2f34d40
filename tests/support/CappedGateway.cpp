#include "support/CappedGateway.h"

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <limits>
#include <optional>
#include <utility>

#include "core/eth/RateGate.h"

namespace testing_support {

struct CappedGateway::State
{
    QString target;
    int cap = std::numeric_limits<int>::max();
    Refusal refusal = Refusal::Html413;
    bool rateLimited = false;
    int answerTimes = 0;
    HttpFake::Reply answer;
    int answerBytes = std::numeric_limits<int>::max();
    QList<int> passed;
    int refused = 0;
    int requests = 0;
    int early = 0;
    QElapsedTimer sinceRetryAfter;
    qint64 retryAfterMs = 0;
    QNetworkAccessManager network;
};

namespace {
QJsonDocument callsOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body);
}

int callsIn(const QJsonDocument &document)
{
    return document.isArray() ? int(document.array().size()) : 1;
}

QJsonObject errorAnswer(const QJsonValue &id, int code, const char *message)
{
    return QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {"error", QJsonObject{{"code", code}, {"message", message}}}};
}

HttpFake::Reply refusalReply(CappedGateway::Refusal refusal, const QJsonDocument &calls)
{
    switch (refusal) {
    case CappedGateway::Refusal::Html413:
        return HttpFake::Reply::text("<html><head><title>413 Request Entity Too Large</title></head><body>"
                                     "<center><h1>413 Request Entity Too Large</h1></center></body></html>",
                                     "text/html", 413);
    case CappedGateway::Refusal::Json400:
        return HttpFake::Reply::text(R"({"error":"batch too large","maxCalls":40})", "application/json", 400);
    case CappedGateway::Refusal::OneErrorArray:
        return HttpFake::Reply::json(QJsonArray{errorAnswer(calls.array().at(0)["id"], -32600, "batch too large")});
    case CappedGateway::Refusal::PerCallSize: {
        QJsonArray answers;
        for (const QJsonValue &call : calls.array())
            answers.append(errorAnswer(call["id"], -32005, "response size exceeded"));
        return HttpFake::Reply::json(answers);
    }
    case CappedGateway::Refusal::Unauthorized:
        return HttpFake::Reply::text("unauthorized", "text/plain", 401);
    case CappedGateway::Refusal::RateLimitOnce:
        break;
    }
    return HttpFake::Reply::text(R"({"message":"Too Many Requests"})", "application/json", 429);
}

// The answers past `bytes` of them, each replaced by a "response too large" error.
QByteArray capBytes(const QByteArray &body, int bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return body;
    QJsonArray out;
    qsizetype total = 0;
    for (const QJsonValue &answer : document.array()) {
        total += QJsonDocument(answer.toObject()).toJson(QJsonDocument::Compact).size();
        out.append(total > bytes ? errorAnswer(answer["id"], -32003, "response too large") : answer);
    }
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// A reply the gateway gives itself, noting the wait its Retry-After asks for.
HttpFake::Reply refuse(CappedGateway::State &state, HttpFake::Reply reply)
{
    ++state.refused;
    for (const auto &[name, value] : std::as_const(reply.headers))
        if (name.compare("Retry-After", Qt::CaseInsensitive) == 0) {
            state.retryAfterMs = value.toLongLong() * eth::RateGate::second().count();
            state.sinceRetryAfter.start();
        }
    return reply;
}

QCoro::Task<HttpFake::Reply> pass(std::shared_ptr<CappedGateway::State> state, HttpFake::Request request)
{
    ++state->requests;
    if (state->sinceRetryAfter.isValid() && state->sinceRetryAfter.elapsed() < state->retryAfterMs)
        ++state->early;
    const QJsonDocument calls = callsOf(request.body);
    const int count = callsIn(calls);
    if (state->answerTimes != 0) {
        if (state->answerTimes > 0)
            --state->answerTimes;
        co_return refuse(*state, state->answer);
    }
    const bool once = state->refusal == CappedGateway::Refusal::RateLimitOnce;
    if (count > state->cap && (!once || !std::exchange(state->rateLimited, true)))
        co_return refuse(*state, refusalReply(state->refusal, calls));
    state->passed.append(count);
    QNetworkRequest forward{QUrl(state->target)};
    forward.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = state->network.post(forward, request.body);
    co_await reply;
    reply->deleteLater(); // this resumes inside its finished()
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    co_return HttpFake::Reply::text(capBytes(reply->readAll(), state->answerBytes), "application/json",
                                    status == 0 ? 502 : status);
}
} // namespace

CappedGateway::CappedGateway(QString target, int cap, Refusal refusal) : CappedGateway(std::move(target))
{
    m_state->cap = cap;
    m_state->refusal = refusal;
}

CappedGateway::CappedGateway(QString target) : m_state(std::make_shared<State>())
{
    m_state->target = std::move(target);
    std::shared_ptr<State> state = m_state;
    m_http.routeUnmatchedAsync([state](HttpFake::Request request) { return pass(state, std::move(request)); });
}

void CappedGateway::answerFirst(int times, HttpFake::Reply reply)
{
    m_state->answerTimes = times;
    m_state->answer = std::move(reply);
}

void CappedGateway::capAnswerBytes(int bytes)
{
    m_state->answerBytes = bytes;
}

QList<int> CappedGateway::passedSizes() const
{
    return m_state->passed;
}

int CappedGateway::refusedCount() const
{
    return m_state->refused;
}

int CappedGateway::requestCount() const
{
    return m_state->requests;
}

int CappedGateway::earlyRequests() const
{
    return m_state->early;
}

const char *refusalName(CappedGateway::Refusal refusal)
{
    switch (refusal) {
    case CappedGateway::Refusal::Html413:
        return "413 with an HTML page";
    case CappedGateway::Refusal::Json400:
        return "400 with JSON that is no error object";
    case CappedGateway::Refusal::OneErrorArray:
        return "200 with an array of one error";
    case CappedGateway::Refusal::PerCallSize:
        return "200 with each call's answer -32005 \"response size exceeded\"";
    case CappedGateway::Refusal::Unauthorized:
        return "401";
    case CappedGateway::Refusal::RateLimitOnce:
        break;
    }
    return "429 once, then passing everything on";
}

} // namespace testing_support
