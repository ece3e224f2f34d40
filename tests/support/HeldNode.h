#pragma once
// A node in front of a real chain that holds the calls a test names until it
// lets them go, so that a read can be made to finish last; every other call
// goes straight on.
//
//   testing_support::HeldNode node(chain.rpcUrl(), [](const QString &method, const QJsonArray &params) {
//       return method == "eth_getLogs";
//   });
//   chainRow.primaryRPCUrl = node.url();
//   ... spinUntil(node.heldCalls() > 0) ... node.release();
//
// drop() lets what it holds go nowhere: the calls are never passed on nor
// answered, as when the wallet stopped before they left.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

#include "core/common/Completion.h"
#include "support/ChainRelay.h"
#include "support/HttpFake.h"

namespace testing_support {

class HeldNode
{
public:
    // Whether a call (its method and params) waits for release().
    using Held = std::function<bool(const QString &method, const QJsonArray &params)>;

    HeldNode(QString target, Held held) : m_state(std::make_shared<State>())
    {
        m_state->target = std::move(target);
        m_state->held = std::move(held);
        std::shared_ptr<State> state = m_state;
        m_http.routeUnmatchedAsync([state](HttpFake::Request request) { return forward(state, std::move(request)); });
    }
    ~HeldNode() { release(); } // what it still holds goes on
    HeldNode(const HeldNode &) = delete;
    HeldNode &operator=(const HeldNode &) = delete;

    QString url() const { return m_http.url(QStringLiteral("/")); }
    // Held calls so far, and those of them answered since their release.
    int heldCalls() const { return m_state->heldCalls; }
    int answeredHeldCalls() const { return m_state->answeredHeldCalls; }
    void release() { m_state->released.resolve(true); }
    void drop() { m_state->released.resolve(false); }

private:
    struct State
    {
        QString target;
        Held held;
        async::Completion<bool> released;
        int heldCalls = 0;
        int answeredHeldCalls = 0;
    };

    static QCoro::Task<HttpFake::Reply> forward(std::shared_ptr<State> state, HttpFake::Request request)
    {
        const QJsonObject call = QJsonDocument::fromJson(request.body).object();
        const QString method = call.value(QStringLiteral("method")).toString();
        const QJsonArray params = call.value(QStringLiteral("params")).toArray();
        const bool held = state->held(method, params);
        if (held) {
            ++state->heldCalls;
            auto released = state->released.wait();
            if (!co_await released)
                co_return HttpFake::Reply::silent();
        }
        const QJsonObject answer = co_await relayCall(state->target, call);
        if (held)
            ++state->answeredHeldCalls;
        co_return HttpFake::Reply::json(answer);
    }

    std::shared_ptr<State> m_state;
    HttpFake m_http;
};

} // namespace testing_support
