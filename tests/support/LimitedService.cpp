/*
 * Puts an HTTP server in front of a target service. Each request it gets goes to passOrLimit,
 * which forwards it through passOn or, on the limited path, counts it, holds it and then decides
 * on the answer. The setters and counters work on one State that the waiting coroutines share by
 * pointer, so a change reaches requests already on hold.
 */
#include "support/LimitedService.h"

#include <QCoroTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "core/net/NetworkManager.h"
#include "core/net/ReplyEnd.h"

namespace testing_support {

struct LimitedService::State
{
    QString target;
    QString limited; // the full path, "" for none
    bool held = false;
    int limitedCalls = 0;
    int answeredCalls = 0;
};

namespace {

// The request as the service at `target` answers it.
QCoro::Task<HttpFake::Reply> passOn(QString target, HttpFake::Request request)
{
    QNetworkRequest out{QUrl(target + request.target)};
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        if (it.key() == "authorization" || it.key() == "content-type")
            out.setRawHeader(it.key(), it.value());
    QNetworkReply *reply = net::NetworkManager::forThisThread()->sendCustomRequest(out, request.method, request.body);
    co_await net::ended(reply);
    HttpFake::Reply answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    answer.body = reply->readAll();
    reply->deleteLater();
    // Without an HTTP response the status attribute is missing and toInt() gives 0; the caller
    // then sees a dropped connection instead of a made-up status.
    if (answer.status == 0)
        co_return HttpFake::Reply::hungUp();
    co_return answer;
}

QCoro::Task<HttpFake::Reply> passOrLimit(std::shared_ptr<LimitedService::State> state, HttpFake::Request request)
{
    if (state->limited.isEmpty() || request.path != state->limited)
        co_return co_await passOn(state->target, std::move(request));
    ++state->limitedCalls;
    // Polls every 20 ms, so setHeld(false) takes effect at the next wake-up.
    while (state->held)
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    ++state->answeredCalls;
    // Read again after the wait, since limit() may have changed meanwhile; a request counted as
    // limited can still be passed on.
    if (request.path == state->limited)
        co_return HttpFake::Reply::text(R"({"message":"Too Many Requests"})", "application/json", 429)
            .withHeader("Retry-After", "60");
    co_return co_await passOn(state->target, std::move(request));
}

} // namespace

LimitedService::LimitedService(QString target) : m_state(std::make_shared<State>())
{
    m_state->target = std::move(target);
    std::shared_ptr<State> state = m_state;
    m_http.routeUnmatchedAsync([state](HttpFake::Request request) { return passOrLimit(state, std::move(request)); });
}

LimitedService::~LimitedService()
{
    // Ends the wait loops. Each waiting coroutine owns the state too, so it can still read it once
    // this object is gone.
    m_state->held = false;
}

void LimitedService::limit(const QString &path)
{
    m_state->limited = path.isEmpty() ? QString() : QStringLiteral("/api/v1/") + path;
}

void LimitedService::setHeld(bool held)
{
    m_state->held = held;
}

int LimitedService::limitedCalls() const
{
    return m_state->limitedCalls;
}

int LimitedService::answeredCalls() const
{
    return m_state->answeredCalls;
}

} // namespace testing_support
