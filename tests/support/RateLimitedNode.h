#pragma once
// A node in front of a chain whose gate holds some of its calls, as a public
// node's rate limit does: while limited, a call that `limits` picks (one
// method's calls, or an eth_call of one function) is answered HTTP 429 with
// Retry-After: 60, once `held` is off (until then its answer waits); every
// other call goes on to the chain, and so does a held call whose limit was
// lifted before its hold (an answer that closes no client's gate). A batch
// is one call here: limited when any of its calls is picked.
//
//   testing_support::RateLimitedNode node(chain.rpcUrl(), RateLimitedNode::method("eth_estimateGas"));
//   chainRow.primaryRPCUrl = node.url();
//   node.setHeld(true); ... the wait shows ... node.setHeld(false);
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

#include "support/HttpFake.h"

namespace testing_support {

class RateLimitedNode
{
public:
    using Pick = std::function<bool(const QJsonObject &call)>;
    // The calls of `name` ("eth_sendRawTransaction").
    static Pick method(const QString &name);
    // The eth_calls of the function whose selector is `selector` ("0xdd62ed3e").
    static Pick contractCall(const QString &selector);
    // Every call: a node that limits all it is asked.
    static Pick everyCall();

    RateLimitedNode(QString target, Pick limits);
    RateLimitedNode(const RateLimitedNode &) = delete;
    RateLimitedNode &operator=(const RateLimitedNode &) = delete;

    QString url() const { return m_http.url(QStringLiteral("/")); }
    void setLimited(bool limited);
    void setHeld(bool held);
    // The calls it picked so far, and those of them answered.
    int limitedCalls() const;
    int answeredLimits() const;
    // The held calls that went on to the chain, the limit lifted meanwhile.
    int passedHeld() const;

    struct State; // shared with the answers still held

private:
    std::shared_ptr<State> m_state;
    HttpFake m_http;
};

} // namespace testing_support
