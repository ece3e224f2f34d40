#pragma once
// A gateway in front of a node, as public RPC providers put one: a request
// of up to `cap` calls (a single call counts as one) is passed on to the
// node and its answer passed back; a larger batch is refused as the gateway
// is told to (a rate limit only once). It can also answer the next requests
// with a reply of its own (answerFirst: a rate limit, an HTTP error), and
// replace a batch's answers past a byte cap by "response too large" errors,
// as a node with such a cap does. For the wallet's batches behind such a
// gateway.
//
//   testing_support::CappedGateway gateway(chain.rpcUrl(), 40, CappedGateway::Refusal::Html413);
//   chainRow.primaryRPCUrl = gateway.url();
//   ... gateway.passedSizes() // the calls of each request it passed on
#include <QList>
#include <QString>

#include <memory>

#include "support/HttpFake.h"

namespace testing_support {

class CappedGateway
{
public:
    enum class Refusal {
        Html413,       // HTTP 413 with an HTML page
        Json400,       // HTTP 400 with a JSON body that is no JSON-RPC error object
        OneErrorArray, // HTTP 200 with an array of one error (-32600 "batch too large") carrying the first call's id
        PerCallSize,   // HTTP 200 with each call's answer the error -32005 "response size exceeded"
        RateLimitOnce, // HTTP 429 for the first batch above the cap; after that it passes everything on
        Unauthorized,  // HTTP 401, as a gateway whose key allows no such batch
    };
    static constexpr int kAlways = -1;

    CappedGateway(QString target, int cap, Refusal refusal);
    // No cap: every request is passed on.
    explicit CappedGateway(QString target);
    CappedGateway(const CappedGateway &) = delete;
    CappedGateway &operator=(const CappedGateway &) = delete;

    QString url() const { return m_http.url(QStringLiteral("/")); }
    // The next `times` requests (every one for kAlways) are answered with
    // `reply`, whatever they carry.
    void answerFirst(int times, HttpFake::Reply reply);
    // Past `bytes` of a batch's answers, each answer is replaced by the error
    // -32003 "response too large".
    void capAnswerBytes(int bytes);

    // The calls in each request passed on, in the order they came; the
    // requests refused (by the cap or answerFirst); every request.
    QList<int> passedSizes() const;
    int refusedCount() const;
    int requestCount() const;
    // Requests that came before the wait a refusal's Retry-After asked for
    // had passed (its seconds as eth::RateGate reckons them), counted from
    // when the refusal was sent.
    int earlyRequests() const;

    struct State; // shared with the requests still being passed on

private:
    std::shared_ptr<State> m_state;
    HttpFake m_http;
};

const char *refusalName(CappedGateway::Refusal refusal);
inline constexpr CappedGateway::Refusal kRefusals[] = {
    CappedGateway::Refusal::Html413, CappedGateway::Refusal::Json400, CappedGateway::Refusal::OneErrorArray,
    CappedGateway::Refusal::PerCallSize, CappedGateway::Refusal::RateLimitOnce};

} // namespace testing_support
