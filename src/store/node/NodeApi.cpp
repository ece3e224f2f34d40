/*
 * Turns a request name into an HTTP call and hands back its Result. One static table holds the
 * method, path, signing and log secrecy of each request, and the free functions derive address,
 * headers and the refusal check from it. NodeApi::send() runs them in a fixed order: address,
 * token, remaining time, headers, call, refusal check. It changes no member, so calls on one
 * object share nothing but the service and the callback.
 */
#include "store/node/NodeApi.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/settings/InstallSettings.h"
#include "core/storage/SignInTokens.h"
#include "store/TextChecks.h"
#include "store/api/AppConst.h"

namespace node_api {

namespace {

const QString kBase = QStringLiteral("/api/v1/");

RequestSpec get(Request request, const char *path, Signing signing)
{
    return {request, false, QString::fromLatin1(path), signing, false};
}
RequestSpec post(Request request, const char *path, Signing signing, bool secretAnswer = false)
{
    return {request, true, QString::fromLatin1(path), signing, secretAnswer};
}

QString jsonText(const QJsonValue &value)
{
    // A bare value printed as the member of an array, without the brackets.
    const QByteArray inArray = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts the brackets as bytes, before decoding: [true] is 6 bytes, and mid(1, 4) leaves true.
    // The detour is needed because a QJsonDocument is built from an array or object; quotes inside
    // a text come out escaped.
    return QString::fromUtf8(inArray.mid(1, inArray.size() - 2));
}

} // namespace

const QList<RequestSpec> &requests()
{
    using S = Signing;
    using R = Request;
    // Rows must stand in the order of the Request enumeration, since spec() uses the enumerator as
    // the index; a row out of place gives other requests a wrong path and signing. Built once, so
    // references to its entries stay valid across a suspended send().
    static const QList<RequestSpec> table{
        get(R::GetCaptcha, "verify/getCaptcha", S::None),
        post(R::SendOtp, "user/sendOTP", S::None),
        post(R::VerifyOtp, "user/verifyOTP", S::None, true),
        post(R::GetWallets, "wallet/getWallets", S::SignedIn),
        post(R::KeyUnclaimedEarning, "key/keyUnclaimedEarning", S::SignedIn),
        post(R::CreateWallet, "wallet/createWallet", S::SignedIn, true),
        post(R::GetNodeData, "geth/getNodeData", S::None),
        post(R::WithdrawBalance, "wallet/withdrawBalance", S::SignedIn),
        get(R::GetRefer, "refer/getRefer", S::SignedIn),
        post(R::SetRefer, "refer/setRefer", S::SignedIn),
        post(R::ActivateReferCode, "refer/activateReferCode", S::SignedIn),
        get(R::ReferNodes, "refer/referNodes", S::SignedIn),
        post(R::ClaimReferEarn, "refer/claimReferEarn", S::SignedIn),
        post(R::ClaimNodeRewards, "key/claimNodeRewards", S::SignedIn),
        post(R::Payments, "reports/payments", S::SignedIn),
        get(R::GetKeyBuyPrice, "price/getKeyBuyPrice", S::None),
        post(R::CheckActivation, "wallet/checkActivation", S::SignedIn),
        post(R::ApplyActivation, "wallet/applyActivation", S::SignedIn),
        get(R::CheckRefer, "refer/checkRefer", S::SignedIn),
        post(R::BuyNewKey, "key/buyNewKey", S::SignedInJson),
        post(R::ReNewKey, "key/reNewKey", S::SignedInJson),
    };
    return table;
}

const RequestSpec &spec(Request request)
{
    return requests().at(static_cast<int>(request));
}

QString url(Request request, const QStringList &args)
{
    const QString arg0 = args.value(0);
    // Payments gets its whole address from AppConst, so its path in the table plays no part here.
    // value() yields "" for an argument that was not passed, instead of reading past the list.
    if (request == Request::Payments)
        return AppConst::getClaim(arg0, args.value(1));
    const QString address = InstallSettings::instance().makerApiOrigin() + kBase + spec(request).path;
    if (request == Request::GetCaptcha) {
        // The key is the wallet's own number; anything else never reaches the address.
        if (!text_checks::isDigits(arg0, 20))
            return {};
        return address + QStringLiteral("?key=") + arg0;
    }
    return address;
}

QString authorization(const QString &token)
{
    return QStringLiteral("Bearer ") + token;
}

ApiService::Headers headers(Request request, const QString &token)
{
    ApiService::Headers result;
    const Signing signing = spec(request).signing;
    if (signing == Signing::None)
        return result;
    result.insert(QStringLiteral("Authorization"), authorization(token));
    if (signing == Signing::SignedInJson)
        result.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    return result;
}

QString body(const QList<std::pair<QString, QJsonValue>> &members)
{
    // Joined by hand because QJsonObject would sort the members by name. The pairs b = 1, a = "x"
    // give {"b":1,"a":"x"}; an empty list gives {}, and a repeated name is written twice.
    QStringList parts;
    for (const auto &[name, value] : members)
        parts.append(jsonText(name) + QLatin1Char(':') + jsonText(value));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

bool refusesSignIn(Request request, const Result &answer)
{
    // A 401 or 403 to an unsigned request, such as VerifyOtp, is an ordinary failure: it carried
    // no sign-in that could have ended.
    return spec(request).signing != Signing::None && (answer.httpStatus == 401 || answer.httpStatus == 403);
}

} // namespace node_api

NodeApi::NodeApi(ApiService *api, std::function<void(const QString &)> onSignInRefused)
    : m_api(api), m_onSignInRefused(std::move(onSignInRefused))
{
}

NodeApi NodeApi::until(std::chrono::steady_clock::time_point deadline) const
{
    // The copy shares the service and the callback, while this object keeps its own deadline.
    // Calling until() on a bounded copy replaces the deadline, even with a later one.
    NodeApi bounded = *this;
    bounded.m_deadline = deadline;
    return bounded;
}

QCoro::Task<Result> NodeApi::send(node_api::Request request, QStringList args, QString body) const
{
    const node_api::RequestSpec &spec = node_api::spec(request);
    const QString address = node_api::url(request, args);
    // Taken before the first co_await: the owner may be gone after it.
    QPointer<ApiService> api = m_api;
    // Copied into the coroutine's frame like the service pointer and the deadline, so nothing
    // below reads a member once the coroutine has been suspended.
    const std::function<void(const QString &)> onSignInRefused = m_onSignInRefused;
    const std::optional<std::chrono::steady_clock::time_point> deadline = m_deadline;
    QString token;
    if (spec.signing != node_api::Signing::None)
        token = co_await sign_in_tokens::userToken();
    // The service may have been destroyed while the token was awaited; the QPointer is null then.
    if (!api)
        co_return Result::serverError();
    std::optional<std::chrono::milliseconds> timeout;
    if (deadline) {
        using namespace std::chrono;
        // Measured after the token wait, so that wait counts against the deadline. Rounding up
        // keeps 0.3 ms as 1 ms rather than 0, so only a deadline already reached stops the request
        // here.
        timeout = ceil<milliseconds>(*deadline - steady_clock::now());
        if (*timeout <= milliseconds::zero()) {
            Result late = Result::serverError();
            late.timedOut = true;
            co_return late;
        }
    }
    const ApiService::Headers headers = node_api::headers(request, token);
    const auto answerLog = spec.secretAnswer ? ApiService::AnswerLog::Hidden : ApiService::AnswerLog::Shown;
    Result answer;
    if (spec.post) {
        const QString text = body.isEmpty() ? QStringLiteral("{}") : body;
        answer = co_await api->postRequest(address, text, headers, answerLog, timeout);
    } else {
        answer = co_await api->newGetRequest(address, headers, answerLog, timeout);
    }
    // Without a token there is no sign-in to report as ended, so the service's own message stays.
    // Otherwise only the message is replaced; httpStatus keeps the 401 or 403 for the caller.
    if (node_api::refusesSignIn(request, answer) && !token.isEmpty()) {
        answer.message = node_api::kSignInEnded;
        if (onSignInRefused)
            onSignInRefused(token);
    }
    co_return answer;
}
