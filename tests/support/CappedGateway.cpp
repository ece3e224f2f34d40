#include "support/CappedGateway.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <utility>

namespace testing_support {

struct CappedGateway::State
{
    QString target;
    int cap = 0;
    Refusal refusal = Refusal::Html413;
    bool rateLimited = false;
    QList<int> passed;
    int refused = 0;
    QNetworkAccessManager network;
};

namespace {
int callsIn(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isArray() ? int(document.array().size()) : 1;
}

HttpFake::Reply refusalReply(CappedGateway::Refusal refusal)
{
    switch (refusal) {
    case CappedGateway::Refusal::Html413:
        return HttpFake::Reply::text("<html><head><title>413 Request Entity Too Large</title></head><body>"
                                     "<center><h1>413 Request Entity Too Large</h1></center></body></html>",
                                     "text/html", 413);
    case CappedGateway::Refusal::Json400:
        return HttpFake::Reply::text(R"({"error":"batch too large","maxCalls":40})", "application/json", 400);
    case CappedGateway::Refusal::RateLimitOnce:
        break;
    }
    return HttpFake::Reply::text(R"({"message":"Too Many Requests"})", "application/json", 429);
}

QCoro::Task<HttpFake::Reply> pass(std::shared_ptr<CappedGateway::State> state, HttpFake::Request request)
{
    const int calls = callsIn(request.body);
    const bool once = state->refusal == CappedGateway::Refusal::RateLimitOnce;
    if (calls > state->cap && (!once || !std::exchange(state->rateLimited, true))) {
        ++state->refused;
        co_return refusalReply(state->refusal);
    }
    state->passed.append(calls);
    QNetworkRequest forward{QUrl(state->target)};
    forward.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = state->network.post(forward, request.body);
    co_await reply;
    reply->deleteLater(); // this resumes inside its finished()
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    co_return HttpFake::Reply::text(reply->readAll(), "application/json", status == 0 ? 502 : status);
}
} // namespace

CappedGateway::CappedGateway(QString target, int cap, Refusal refusal) : m_state(std::make_shared<State>())
{
    m_state->target = std::move(target);
    m_state->cap = cap;
    m_state->refusal = refusal;
    std::shared_ptr<State> state = m_state;
    m_http.routeUnmatchedAsync([state](HttpFake::Request request) { return pass(state, std::move(request)); });
}

QList<int> CappedGateway::passedSizes() const
{
    return m_state->passed;
}

int CappedGateway::refusedCount() const
{
    return m_state->refused;
}

const char *refusalName(CappedGateway::Refusal refusal)
{
    switch (refusal) {
    case CappedGateway::Refusal::Html413:
        return "413 with an HTML page";
    case CappedGateway::Refusal::Json400:
        return "400 with JSON that is no error object";
    case CappedGateway::Refusal::RateLimitOnce:
        break;
    }
    return "429 once, then passing everything on";
}

} // namespace testing_support
