// The node service's client conventions: where each request goes, which
// carry the sign-in header and their own content type, the ordered body, and
// how an answer becomes a Result.
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "core/settings/InstallSettings.h"
#include "core/storage/SignInTokens.h"
#include "core/storage/Storage.h"
#include "store/node/NodeApi.h"
#include "support/HttpFake.h"
#include "support/QStringPrinting.h"
#include "support/TaskRunner.h"
#include "support/TempRoot.h"

using node_api::Request;
using testing_support::HttpFake;
using testing_support::runTask;
using namespace std::chrono_literals;

namespace {

// Points the node service's origin at a local fake and opens the storage in a temporary folder, so
// a test can store a sign-in token, send a request through NodeApi and look at what arrived.
class NodeApiTest : public ::testing::Test
{
protected:
    NodeApiTest()
    {
        // Members are constructed before this body runs, so the fake already has an origin to
        // give.
        InstallSettings::instance().setValue(QStringLiteral("makerApiOrigin"), http.origin());
        // openStorage() answers with a text that is empty on success. EXPECT is used because
        // GoogleTest's ASSERT macros return from the function, which a constructor doesn't allow.
        EXPECT_EQ(openStorage(root.dataFolder()), QString());
    }
    // A destructor's body runs before the members are destroyed, so the storage is closed while
    // root still exists.
    ~NodeApiTest() override { closeStorage(); }

    // Any request's path answers `reply`.
    void answerAll(const HttpFake::Reply &reply)
    {
        // The reply is captured by value, because the handler runs after this call has returned.
        http.routeUnmatched([reply](const HttpFake::Request &) { return reply; });
    }

    testing_support::TempRoot root;
    HttpFake http;
    // node is given this object's address, so api must be declared before it and is destroyed
    // after it.
    ApiService api{10s};
    NodeApi node{&api};
};

// Gives arguments that pass the checks to the requests that need them, and an empty list to the
// rest. The test that walks node_api::requests() sends every entry with these, so a new request
// that takes arguments needs its own branch here.
QStringList argsOf(Request request)
{
    if (request == Request::GetCaptcha)
        return {QStringLiteral("1700000000000000")};
    if (request == Request::Payments)
        return {QStringLiteral("2"), QStringLiteral("17")};
    return {};
}

} // namespace

// Each request once: its method and path, the sign-in header exactly on the
// signed requests, and "application/json" only on the two key requests.
TEST_F(NodeApiTest, EachRequestCarriesItsHeadersOnly)
{
    // Stored before the loop, since signed requests take their bearer token from the storage.
    storage().write(sign_in_tokens::kUserToken, QStringLiteral("legacy-plain-token"));
    answerAll(HttpFake::Reply::json(QJsonObject{{"status", true}, {"message", "ok"}}));
    // Driven by the request table itself, so an entry added there is checked here without further
    // changes.
    for (const node_api::RequestSpec &spec : node_api::requests()) {
        SCOPED_TRACE(spec.path.toStdString());
        // Drops what earlier passes sent, so the count of one and at(0) below belong to this
        // request.
        http.clearRequests();
        const Result result = runTask(node.send(spec.request, argsOf(spec.request)));
        EXPECT_TRUE(result.status);
        ASSERT_EQ(http.requests().size(), 1);
        const HttpFake::Request sent = http.requests().at(0);
        EXPECT_EQ(sent.method, spec.post ? "POST" : "GET");
        EXPECT_EQ(sent.path, QStringLiteral("/api/v1/") + spec.path);
        // Both ways of signing carry the header; they differ in the content type, checked below.
        const bool signedIn = spec.signing != node_api::Signing::None;
        EXPECT_EQ(sent.hasHeader("Authorization"), signedIn);
        if (signedIn)
            EXPECT_EQ(sent.header("Authorization"), "Bearer legacy-plain-token");
        const QByteArray contentType = spec.signing == node_api::Signing::SignedInJson
                                           ? QByteArray("application/json")
                                           : QByteArray("application/json; charset=utf-8");
        EXPECT_EQ(sent.header("Content-Type"), contentType);
        // No body was passed to send(), and a POST then carries an empty JSON object instead of
        // nothing.
        if (spec.post)
            EXPECT_EQ(sent.body, "{}");
    }
    // The two requests below are counted from here, as entries 0 and 1.
    http.clearRequests();
    (void)runTask(node.send(Request::GetCaptcha, {QStringLiteral("123")}));
    EXPECT_EQ(http.requests().at(0).query, QStringLiteral("key=123"));
    (void)runTask(node.send(Request::Payments, {QStringLiteral("0"), QStringLiteral("a b&c")}));
    // Page 0 is accepted. In the search text "&" becomes %26; left raw it would end the value at
    // "a b" and begin a new parameter "c".
    EXPECT_EQ(http.requests().at(1).query, QStringLiteral("page=0&items_per_page=10&search=a%20b%26c"));
}

// No token is stored in this test. A signed request is still sent, with an empty token, and it is
// left to the service to refuse it; an unsigned one has no header at all.
TEST_F(NodeApiTest, SignedOutRequestsSendAnEmptyBearer)
{
    answerAll(HttpFake::Reply::json(QJsonObject{{"status", true}, {"message", "ok"}}));
    (void)runTask(node.send(Request::GetWallets));
    (void)runTask(node.send(Request::GetKeyBuyPrice));
    ASSERT_EQ(http.requests().size(), 2);
    // The blank after "Bearer" is trimmed on the wire.
    EXPECT_EQ(http.requests().at(0).header("Authorization"), "Bearer");
    EXPECT_FALSE(http.requests().at(1).hasHeader("Authorization"));
}

// A value that fails its check never leaves: the request answers "Server Error".
TEST_F(NodeApiTest, ArgumentsAreCheckedBeforeAnythingIsSent)
{
    // Anything that did get out would be answered with success, so a failed result here can only
    // come from the check made before sending.
    answerAll(HttpFake::Reply::json(QJsonObject{{"status", true}, {"message", "ok"}}));
    // "1&key=2" would add a second key to the query if it got through. The last entry is all
    // digits and fails on its length of 21.
    const QStringList badKeys{QString(), QStringLiteral("12a"), QStringLiteral("1&key=2"), QStringLiteral("-5"),
                              QStringLiteral("123456789012345678901")};
    for (const QString &key : badKeys) {
        SCOPED_TRACE(key.toStdString());
        const Result result = runTask(node.send(Request::GetCaptcha, {key}));
        EXPECT_FALSE(result.status);
        EXPECT_EQ(result.message, QStringLiteral("Server Error"));
    }
    // The search text is fine here, so it is the page number that is refused.
    const Result page = runTask(node.send(Request::Payments, {QStringLiteral("1;2"), QStringLiteral("7")}));
    EXPECT_EQ(page.message, QStringLiteral("Server Error"));
    // Covers the whole test: neither the bad keys nor the bad page reached the server.
    EXPECT_TRUE(http.requests().isEmpty());
}

TEST_F(NodeApiTest, AnswersBecomeResults)
{
    struct Case
    {
        const char *name;
        HttpFake::Reply reply;
        bool status;
        QString message;
        // Undefined stands for no data at all, which is different from a JSON null.
        QJsonValue data;
    };
    const QJsonObject data{{"token", "t"}};
    // The HTTP status outranks the envelope: a 500 that says "status": true still fails, and its
    // message is not shown. "status" must be a real boolean, so the text "true" counts as a broken
    // answer. A proper refusal keeps the service's message but drops its data, as the 1 sent with
    // "Invalid captcha" shows.
    const Case cases[] = {
        {"true with data", HttpFake::Reply::json(QJsonObject{{"status", true}, {"message", "Done"}, {"data", data}}), true,
         "Done", data},
        {"true without data", HttpFake::Reply::json(QJsonObject{{"status", true}, {"message", "Done"}}), true, "Done",
         QJsonValue(QJsonValue::Undefined)},
        {"false with message",
         HttpFake::Reply::json(QJsonObject{{"status", false}, {"message", "Invalid captcha"}, {"data", 1}}), false,
         "Invalid captcha", QJsonValue(QJsonValue::Undefined)},
        {"500 with an envelope", HttpFake::Reply::json(QJsonObject{{"status", true}, {"message", "fine"}}, 500), false,
         "Server Error", QJsonValue(QJsonValue::Undefined)},
        {"not JSON", HttpFake::Reply::text("<html>busy</html>", "text/html"), false, "Server Error",
         QJsonValue(QJsonValue::Undefined)},
        {"\"true\" as text", HttpFake::Reply::json(QJsonObject{{"status", "true"}, {"message", "ok"}}), false,
         "Server Error", QJsonValue(QJsonValue::Undefined)},
        {"a list", HttpFake::Reply::json(QJsonArray{true}), false, "Server Error", QJsonValue(QJsonValue::Undefined)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answerAll(c.reply);
        // Two different requests go through each case, since reading an answer must not depend on
        // which one was sent.
        for (Request request : {Request::SendOtp, Request::GetRefer}) {
            const Result result = runTask(node.send(request));
            EXPECT_EQ(result.status, c.status);
            EXPECT_EQ(result.message, c.message);
            EXPECT_EQ(result.data, c.data);
        }
    }
}

// A signed request answered 401 or 403 tells the owner the token it carried
// and answers that the sign-in has ended; nothing else does.
TEST_F(NodeApiTest, ASignInTheServiceRefusesIsToldWithItsToken)
{
    QStringList heard;
    // A second client on the same ApiService, this one with a callback for an ended sign-in. The
    // callback holds a reference to heard, so heard is declared first and outlives it.
    NodeApi told{&api, [&heard](const QString &token) { heard << token; }};
    struct Case
    {
        const char *name;
        int status;
        Request request;
        bool signedIn;
        bool ended;
    };
    // A sign-in ends only when three things meet: the request is signed, a token was stored, and
    // the answer is 401 or 403. The last three cases each take one of them away.
    const Case cases[] = {
        {"401 to a signed request", 401, Request::GetWallets, true, true},
        {"403 to a signed request", 403, Request::BuyNewKey, true, true},
        {"500 to a signed request", 500, Request::GetWallets, true, false},
        {"401 to a sign-in request", 401, Request::SendOtp, true, false},
        {"401 while signed out", 401, Request::GetRefer, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        // Set on each pass, because the storage keeps the token from the case before.
        if (c.signedIn)
            storage().write(sign_in_tokens::kUserToken, QStringLiteral("stored-token"));
        else
            storage().remove(sign_in_tokens::kUserToken);
        answerAll(HttpFake::Reply::envelope(false, QStringLiteral("Unauthorized"), QJsonValue::Null, c.status));
        const Result result = runTask(told.send(c.request));
        EXPECT_FALSE(result.status);
        EXPECT_EQ(result.httpStatus, c.status);
        EXPECT_EQ(result.message, c.ended ? node_api::kSignInEnded : QStringLiteral("Server Error"));
        // Comparing whole lists also checks the number of calls: once with the token when the
        // sign-in ended, otherwise not at all.
        EXPECT_EQ(heard, c.ended ? QStringList{QStringLiteral("stored-token")} : QStringList());
    }
}

TEST_F(NodeApiTest, BodyKeepsItsMembersInOrder)
{
    // A QJsonObject would sort its members and put "captchaValue" first; body() keeps the order
    // given. Quotes inside a value are escaped, its outer blanks are kept, and the number 12 in
    // the next check stays unquoted.
    EXPECT_EQ(node_api::body({{"email", "a@b"}, {"key", "17"}, {"captchaValue", " x\"y "}}),
              QStringLiteral(R"({"email":"a@b","key":"17","captchaValue":" x\"y "})"));
    EXPECT_EQ(node_api::body({{"walletID", 12}, {"walletPass", "p"}}),
              QStringLiteral(R"({"walletID":12,"walletPass":"p"})"));
    EXPECT_EQ(node_api::body({}), QStringLiteral("{}"));
}
