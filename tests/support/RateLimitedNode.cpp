/*
 * Puts an HTTP server in front of a chain and decides for each request whether to relay it or
 * answer 429. The constructor routes the requests to passOrLimit(), a coroutine that reads its
 * orders from a shared State and counts into it. The setters change that State while requests
 * wait, and a waiting one sees the change at its next look. Each coroutine owns a share of the
 * State, so it stays valid for as long as one still waits.
 */
#include "support/RateLimitedNode.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

#include "support/ChainRelay.h"

namespace testing_support {

struct RateLimitedNode::State
{
    QString target;
    Pick limits;
    bool limited = true;
    bool held = false;
    int limitedCalls = 0;
    int answeredLimits = 0;
    int passedHeld = 0;
};

namespace {
// Both parameters are taken by value: the coroutine keeps them across its waits, where a reference
// could outlive what it refers to.
QCoro::Task<HttpFake::Reply> passOrLimit(std::shared_ptr<RateLimitedNode::State> state, HttpFake::Request request)
{
    // A batch is limited as a whole when the limit picks any of its calls;
    // else each of its calls goes on to the chain.
    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    QList<QJsonObject> calls;
    if (body.isArray()) {
        for (const QJsonValue &call : body.array())
            calls.append(call.toObject());
    } else {
        calls.append(body.object());
    }
    const bool picked = std::any_of(calls.cbegin(), calls.cend(), [&](const QJsonObject &c) { return state->limits(c); });
    if (state->limited && picked) {
        // Counted on arrival, before any wait, so a test can tell that a call is being held. The
        // other two counters note how it ended: 3 picked, 1 answered and 1 passed leave 1 waiting.
        ++state->limitedCalls;
        // Sleeping lets the event loop run on, so the setters can be called meanwhile. To let a
        // held call through, lift the limit before the hold; in the other order a look between the
        // two answers 429.
        while (state->held)
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        if (state->limited) {
            ++state->answeredLimits;
            co_return HttpFake::Reply::text(R"({"message":"Too Many Requests"})", "application/json", 429)
                .withHeader("Retry-After", "60");
        }
        // Lifted while it was held: the call goes on, and no gate closes.
        ++state->passedHeld;
    }
    if (!body.isArray())
        co_return HttpFake::Reply::json(co_await relayCall(state->target, calls.first()));
    QJsonArray answers;
    // Relayed one after the other, which keeps the answers in the order of the calls.
    for (const QJsonObject &call : calls)
        answers.append(co_await relayCall(state->target, call));
    co_return HttpFake::Reply::json(answers);
}
} // namespace

RateLimitedNode::Pick RateLimitedNode::method(const QString &name)
{
    return [name](const QJsonObject &call) { return call.value(QStringLiteral("method")).toString() == name; };
}

RateLimitedNode::Pick RateLimitedNode::contractCall(const QString &selector)
{
    // The selector is the start of the call data, and letter case is ignored: "0xDD62ED3E"
    // followed by arguments matches "0xdd62ed3e".
    return [selector](const QJsonObject &call) {
        const QJsonObject params = call.value(QStringLiteral("params")).toArray().at(0).toObject();
        return call.value(QStringLiteral("method")).toString() == QLatin1String("eth_call")
               && params.value(QStringLiteral("data")).toString().startsWith(selector, Qt::CaseInsensitive);
    };
}

RateLimitedNode::Pick RateLimitedNode::everyCall()
{
    return [](const QJsonObject &) { return true; };
}

RateLimitedNode::RateLimitedNode(QString target, Pick limits) : m_state(std::make_shared<State>())
{
    m_state->target = std::move(target);
    m_state->limits = std::move(limits);
    std::shared_ptr<State> state = m_state;
    m_http.routeUnmatchedAsync([state](HttpFake::Request request) { return passOrLimit(state, std::move(request)); });
}

void RateLimitedNode::setLimited(bool limited)
{
    m_state->limited = limited;
}

void RateLimitedNode::setHeld(bool held)
{
    m_state->held = held;
}

int RateLimitedNode::limitedCalls() const
{
    return m_state->limitedCalls;
}

int RateLimitedNode::answeredLimits() const
{
    return m_state->answeredLimits;
}

int RateLimitedNode::passedHeld() const
{
    return m_state->passedHeld;
}

} // namespace testing_support
