/*
 * Checks what reaches the log, both from direct Log calls and from ApiService requests answered by
 * an HttpFake. A LogCapture collects the lines; a request's line comes before its answer's, which
 * is why tests pick them by index. Secret members and API keys must show as "<hidden>" and long
 * texts must be cut, while the request sent and the answer handed to the caller stay whole.
 */
#include <QJsonObject>
#include <gtest/gtest.h>

#include "core/common/Log.h"
#include "core/common/OutsideText.h"
#include "store/api/ApiService.h"
#include "support/HttpFake.h"
#include "support/LogCapture.h"
#include "support/TaskRunner.h"

using testing_support::HttpFake;
using testing_support::LogCapture;
using testing_support::runTask;
using namespace std::chrono_literals;

TEST(Log, LineFormats)
{
    LogCapture log;
    Log::req(QStringLiteral("http://h/a"), QStringLiteral("plain"));
    Log::res(QStringLiteral("http://h/a"), QStringLiteral("null"));
    Log::e(QStringLiteral("GET_API_ERR"), QStringLiteral("boom"));
    // One entry holds a marker, a space, the URL or tag, a line break and then the text, so a
    // single "line" here spans two rows.
    EXPECT_EQ(log.lines(),
              (QStringList{QStringLiteral("\u2B06\uFE0F http://h/a\nplain"), QStringLiteral("\u2B07\uFE0F http://h/a\nnull"),
                           QStringLiteral("\U0001F41B GET_API_ERR\nboom")}));
}

TEST(Log, SecretMembersAreLeftOutAtAnyDepth)
{
    struct Case
    {
        const char *body;
        const char *logged;
    };
    // A secret's whole value is replaced by a text, whatever its type: the number 123456 and the
    // object {"v":"t2"} both become "<hidden>". Case doesn't matter ("Password"), but containing a
    // secret's name isn't enough: "tokenId" and "tokens" stay. Members come back sorted, so
    // "walletPass, otp, name" is logged as "name, otp, walletPass". Text that isn't JSON has no
    // member to single out, so "password=hunter2&x=1" is hidden entirely.
    const Case cases[] = {
        {R"({"email":"a@b.c","password":"hunter2"})", R"({"email":"a@b.c","password":"<hidden>"})"},
        {R"({"user":{"walletPass":"pw","otp":123456,"name":"n"}})",
         R"({"user":{"name":"n","otp":"<hidden>","walletPass":"<hidden>"}})"},
        {R"({"list":[{"token":"t1"},{"refreshToken":{"v":"t2"}},{"keep":1}]})",
         R"({"list":[{"token":"<hidden>"},{"refreshToken":"<hidden>"},{"keep":1}]})"},
        {R"([{"walletNodeKey":"k1","walletBuyKey":"k2","licenceKey":"k3","captchaValue":"c"}])",
         R"([{"captchaValue":"<hidden>","licenceKey":"<hidden>","walletBuyKey":"<hidden>","walletNodeKey":"<hidden>"}])"},
        {R"({"Password":"x"})", R"({"Password":"<hidden>"})"},
        {R"({"tokenId":"7","tokens":["a"]})", R"({"tokenId":"7","tokens":["a"]})"},
        {"password=hunter2&x=1", "<hidden>"},
        {"just some text", "just some text"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        // A new capture for each case, so that entries 0 and 1 are this case's request and answer.
        LogCapture log;
        Log::req(QStringLiteral("http://h/p"), QString::fromUtf8(c.body));
        Log::res(QStringLiteral("http://h/p"), QString::fromUtf8(c.body));
        // Stops the test here if an entry is missing, since indexing past the end below would be
        // invalid.
        ASSERT_EQ(log.lines().size(), 2);
        EXPECT_EQ(log.lines()[0], QStringLiteral("\u2B06\uFE0F http://h/p\n") + QString::fromUtf8(c.logged));
        EXPECT_EQ(log.lines()[1], QStringLiteral("\u2B07\uFE0F http://h/p\n") + QString::fromUtf8(c.logged));
    }
}

// An answer's line shows its decoded body: JSON compact with sorted members,
// a text as it came (itself redacted when it holds a JSON document), none as
// "null".
TEST(Log, AnswerBodiesAreLoggedDecodedWithoutSecrets)
{
    struct Case
    {
        const char *name;
        HttpFake::Reply reply;
        ApiService::AnswerLog mode;
        const char *logged;
    };
    const auto shown = ApiService::AnswerLog::Shown;
    // The numbers case shows values printed anew: 12.50 becomes 12.5 and -3e2 becomes -300.
    // 123456789012345678 is above 2^53 and would lose its last digits if it went through a double.
    // A bare JSON text is logged without its outer quotes and escapes, and a body that fails to
    // parse is logged as it came.
    const Case cases[] = {
        {"secrets nested in lists",
         HttpFake::Reply::text(R"({"list":[{"token":"t1","keep":[{"password":"p"}]},{"n":1}],"otp":5})", "application/json"),
         shown, R"({"list":[{"keep":[{"password":"<hidden>"}],"token":"<hidden>"},{"n":1}],"otp":"<hidden>"})"},
        {"list", HttpFake::Reply::text(R"([{"refreshToken":{"v":"t2"}}, 2, "x", null])", "application/json"), shown,
         R"([{"refreshToken":"<hidden>"},2,"x",null])"},
        {"numbers", HttpFake::Reply::text(R"({"b":1.0,"a":12.50,"c":-3e2,"d":123456789012345678})", "application/json"),
         shown, R"({"a":12.5,"b":1,"c":-300,"d":123456789012345678})"},
        {"bare scalar", HttpFake::Reply::text("true", "application/json"), shown, "true"},
        {"bare json text", HttpFake::Reply::text(R"("a \"b\"")", "application/json"), shown, R"(a "b")"},
        {"json as plain text", HttpFake::Reply::text(R"({"token":"x", "k":1})", "text/plain"), shown,
         R"({"k":1,"token":"<hidden>"})"},
        {"plain text", HttpFake::Reply::text("plain words", "text/plain"), shown, "plain words"},
        {"broken json", HttpFake::Reply::text("{oops", "application/json"), shown, "{oops"},
        {"text naming a secret", HttpFake::Reply::text("password=hunter2", "text/plain"), shown, "<hidden>"},
        {"empty", HttpFake::Reply::text("", "application/json"), shown, "null"},
        {"hidden", HttpFake::Reply::json(QJsonObject{{"a", 1}}), ApiService::AnswerLog::Hidden, "<hidden>"},
    };
    HttpFake http;
    ApiService api(10s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is given a new reply on each pass, so the URL in the expected line stays
        // the same.
        http.route("/a", c.reply);
        LogCapture log;
        (void)runTask(api.getRequest(http.url("/a"), c.mode)); // only its log line is checked
        // value(1) gives an empty string when there is no second entry, so a missing answer line
        // fails the comparison instead of reading out of range.
        EXPECT_EQ(log.lines().value(1),
                  QStringLiteral("\u2B07\uFE0F ") + http.url("/a") + '\n' + QString::fromUtf8(c.logged));
    }
}

// A server's megabytes reach neither the log nor the user whole: the body's
// log line and the API's message are cut, with the full length noted.
TEST(Log, OutsideTextsAreCut)
{
    HttpFake http;
    ApiService api(10s);
    // 10 << 20 is 10485760 bytes. They are ASCII digits, so the decoded text has as many
    // characters as the body has bytes, and the same size serves in the checks below.
    const QByteArray digits(10 << 20, '7');
    http.route("/digits", HttpFake::Reply::text(digits, "text/plain"));
    // 1 << 20 is 1048576, the count the cut note must give below.
    http.route("/envelope", HttpFake::Reply::json(QJsonObject{{"status", false}, {"message", QString(1 << 20, u'm')}}));
    LogCapture log;
    const std::optional<QJsonValue> body = runTask(api.getRequest(http.url("/digits")));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->toString().size(), digits.size()) << "the caller gets the whole answer";
    const Result result = runTask(api.newGetRequest(http.url("/envelope")));
    EXPECT_FALSE(result.status);
    // The extra 60 leaves room for the note added after the cut, which takes 32 characters here.
    EXPECT_LE(result.message.size(), outside_text::kMaxLength + 60);
    EXPECT_TRUE(result.message.endsWith(QStringLiteral("(cut: 1048576 characters in all)")))
        << result.message.right(60).toStdString();
    // Without this, an empty log would pass the loop below with nothing compared.
    ASSERT_FALSE(log.lines().isEmpty());
    // The extra 200 is for what surrounds the body in an entry: the marker, the URL and the cut
    // note.
    for (const QString &line : log.lines())
        EXPECT_LE(line.size(), outside_text::kMaxLogBody + 200) << line.left(80).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("(cut: %1 characters in all)").arg(digits.size())));
}

TEST(Log, ApiKeyIsLeftOutOfUrls)
{
    struct Case
    {
        const char *url;
        const char *logged;
    };
    // The parameter's name must match as a whole, in either case: "myapikey" and a path part
    // "apikey" stay. The hidden value ends at the next "&" or at "#", and the rest of the URL
    // keeps its escapes, such as "%20%7C%20".
    const Case cases[] = {
        {"https://p/api?module=account&address=0xab&sort=desc&apikey=ABCDEF123",
         "https://p/api?module=account&address=0xab&sort=desc&apikey=<hidden>"},
        {"https://p/api?apikey=ABC&x=1#frag", "https://p/api?apikey=<hidden>&x=1#frag"},
        {"https://p/api?APIKEY=ABC", "https://p/api?APIKEY=<hidden>"},
        {"https://p/api?myapikey=ABC&filter=to%20%7C%20from", "https://p/api?myapikey=ABC&filter=to%20%7C%20from"},
        {"https://p/a/apikey/b", "https://p/a/apikey/b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        LogCapture log;
        Log::req(QString::fromUtf8(c.url), QString());
        // An empty body still leaves the line break after the URL.
        EXPECT_EQ(log.lines().value(0), QStringLiteral("\u2B06\uFE0F ") + QString::fromUtf8(c.logged) + '\n');
    }
}

TEST(Log, ServiceLogsNoSecretButSendsIt)
{
    HttpFake http;
    ApiService api(10s);
    http.route("/api", HttpFake::Reply::json(QJsonObject{{"result", "fine"}, {"token", "ANSWER-TOKEN"}}));
    http.route("/login", HttpFake::Reply::json(QJsonObject{
                             {"status", true}, {"message", "ok"}, {"data", QJsonObject{{"accessToken", "ACCESS-XYZ"}}}}));

    LogCapture log;
    runTask(api.getRequest(http.url("/api?module=account&apikey=KEY123456")));
    const QString body = QStringLiteral(R"({"email":"a@b.c","password":"hunter2","nested":{"otp":"654321"}})");
    // Hidden leaves out the whole answer, not just its secret members, so the log shows "<hidden>"
    // under the login URL instead of redacted JSON.
    runTask(api.postRequest(http.url("/login"), body,
                            {{QStringLiteral("Authorization"), QStringLiteral("Bearer HDR-SECRET")}},
                            ApiService::AnswerLog::Hidden));

    const QString all = log.joined();
    // The secrets come from each place one can sit: the URL, an answer, a body, a nested object
    // and a header. "Authorization" is listed too, because not even the header's name may be
    // logged.
    for (const char *secret :
         {"KEY123456", "ANSWER-TOKEN", "hunter2", "654321", "HDR-SECRET", "Authorization", "ACCESS-XYZ"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(secret))) << secret;
    EXPECT_TRUE(log.contains(QStringLiteral("\u2B06\uFE0F ") + http.url("/api?module=account&apikey=<hidden>")));
    EXPECT_TRUE(log.contains(QStringLiteral("\u2B07\uFE0F ") + http.url("/api?module=account&apikey=<hidden>")));
    EXPECT_TRUE(log.contains(QStringLiteral(R"("email":"a@b.c")")));
    EXPECT_TRUE(log.contains(QStringLiteral("\u2B07\uFE0F ") + http.url("/login") + QStringLiteral("\n<hidden>")));

    ASSERT_EQ(http.requests().size(), 2);
    // The other half of the rule: redaction works on the logged text alone, so the server still
    // gets the real key, body and header.
    EXPECT_EQ(http.requests()[0].query, "module=account&apikey=KEY123456");
    EXPECT_EQ(http.requests()[1].body, body.toUtf8());
    EXPECT_EQ(http.requests()[1].header("authorization"), "Bearer HDR-SECRET");
}
