#pragma once
// A gateway in front of a node, as public RPC providers put one: a request
// of up to `cap` calls (a single call counts as one) is passed on to the
// node and its answer passed back; a larger batch is refused as the gateway
// is told to (a rate limit only once). For the wallet's batches behind such
// a gateway.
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
        RateLimitOnce, // HTTP 429 for the first batch above the cap; after that it passes everything on
    };

    CappedGateway(QString target, int cap, Refusal refusal);
    CappedGateway(const CappedGateway &) = delete;
    CappedGateway &operator=(const CappedGateway &) = delete;

    QString url() const { return m_http.url(QStringLiteral("/")); }
    // The calls in each request passed on, in the order they came; and the
    // requests refused.
    QList<int> passedSizes() const;
    int refusedCount() const;

    struct State; // shared with the requests still being passed on

private:
    std::shared_ptr<State> m_state;
    HttpFake m_http;
};

const char *refusalName(CappedGateway::Refusal refusal);
inline constexpr CappedGateway::Refusal kRefusals[] = {CappedGateway::Refusal::Html413, CappedGateway::Refusal::Json400,
                                                       CappedGateway::Refusal::RateLimitOnce};

} // namespace testing_support
