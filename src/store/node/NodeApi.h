#pragma once
// The maker's node service as the node screen talks to it: every request's
// address below "<maker's API origin>/api/v1/", which requests carry the
// sign-in header, the body as ordered JSON text, and the answer as a Result
// (ApiService's envelope: "Server Error" for a non-200 answer, a body that
// is not {status: bool, message: text}, a transport error or the time-out).
//
// The client keeps nothing between requests: a signed request takes the
// sign-in token kept for the run when it starts (sign_in_tokens::userToken,
// which derives the key only for a token not yet revealed). No retry, no
// token refresh. A signed request answered 401 or 403 tells its owner that
// the service no longer takes the token it carried. A copy made by until()
// ends its requests by a deadline (a wait's bound).
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "store/api/ApiService.h"
#include "store/api/Result.h"

namespace node_api {

enum class Request {
    GetCaptcha,          // GET  verify/getCaptcha?key=<digits>
    SendOtp,             // POST user/sendOTP
    VerifyOtp,           // POST user/verifyOTP
    GetWallets,          // POST wallet/getWallets
    KeyUnclaimedEarning, // POST key/keyUnclaimedEarning
    CreateWallet,        // POST wallet/createWallet
    GetNodeData,         // POST geth/getNodeData
    WithdrawBalance,     // POST wallet/withdrawBalance
    GetRefer,            // GET  refer/getRefer
    SetRefer,            // POST refer/setRefer
    ActivateReferCode,   // POST refer/activateReferCode
    ReferNodes,          // GET  refer/referNodes
    ClaimReferEarn,      // POST refer/claimReferEarn
    ClaimNodeRewards,    // POST key/claimNodeRewards
    Payments,            // POST reports/payments?page=<digits>&items_per_page=10&search=<walletID>
    GetKeyBuyPrice,      // GET  price/getKeyBuyPrice
    CheckActivation,     // POST wallet/checkActivation
    ApplyActivation,     // POST wallet/applyActivation
    CheckRefer,          // GET  refer/checkRefer
    BuyNewKey,           // POST key/buyNewKey
    ReNewKey,            // POST key/reNewKey
};

enum class Signing {
    None,         // no header of its own
    SignedIn,     // "Authorization: Bearer <token>"
    SignedInJson, // and "Content-Type: application/json"
};

struct RequestSpec
{
    Request request;
    bool post;
    QString path; // below the base address, without the query
    Signing signing;
    bool secretAnswer; // the answer holds a token or a password: logged as a marker only
};

// Every request of the node screen, in the order of the enumeration.
const QList<RequestSpec> &requests();
const RequestSpec &spec(Request request);

// The request's address; "" when an argument fails its check (ApiService
// sends nothing for ""). GetCaptcha takes the captcha key (decimal digits),
// Payments the page (decimal digits) and the search text (percent-encoded);
// the others take none.
QString url(Request request, const QStringList &args = {});

// The one place a stored token becomes the header's value.
QString authorization(const QString &token);

// The request's own headers for a user whose token is `token`.
ApiService::Headers headers(Request request, const QString &token);

// A JSON object's text with its members in the given order.
QString body(const QList<std::pair<QString, QJsonValue>> &members);

// The service no longer takes the sign-in a signed request carried: HTTP 401 or 403.
bool refusesSignIn(Request request, const Result &answer);
// The message of such an answer.
inline const QString kSignInEnded = QStringLiteral("Your sign-in has ended. Please sign in again.");

} // namespace node_api

class NodeApi
{
public:
    // `onSignInRefused` hears the token of a signed request that the service
    // refused (refusesSignIn) before its answer is handed back.
    explicit NodeApi(ApiService *api, std::function<void(const QString &token)> onSignInRefused = {});

    // Sends the request (a POST with `body`, "{}" when none). A missing
    // ApiService or a rejected argument answers Result::serverError().
    [[nodiscard]] QCoro::Task<Result> send(node_api::Request request, QStringList args = {}, QString body = {}) const;

    // A copy whose requests end by `deadline` when the service's own time-out
    // would end them later; one asked after it sends nothing. Either answers
    // Result::serverError() with timedOut set.
    [[nodiscard]] NodeApi until(std::chrono::steady_clock::time_point deadline) const;

private:
    QPointer<ApiService> m_api;
    std::function<void(const QString &)> m_onSignInRefused;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
};
