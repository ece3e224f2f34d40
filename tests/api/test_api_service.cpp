/*
 * Runs ApiService against a fake HTTP server and checks both what the caller gets and what went
 * over the wire. A test first registers replies for its paths, then runs the request's coroutine
 * to its end with runTask, and last compares the answer or the requests that the server recorded.
 * getRequest yields a JSON value or nothing, while newGetRequest and postRequest yield a Result
 * whose message is "Server Error" when no usable envelope arrived. Tests of time-outs and of a
 * service that ends early build their own service, as the fixture's must live through the whole
 * test.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <memory>

#include "store/api/ApiService.h"
#include "support/FloodServer.h"
#include "support/HttpFake.h"
#include "support/LogCapture.h"
#include "support/Ports.h"
#include "support/TaskRunner.h"

using testing_support::HttpFake;
using testing_support::LogCapture;
using testing_support::runTask;
using namespace std::chrono_literals;

namespace {

// Wraps the text in brackets and takes the first element, so that a bare scalar can be parsed like
// an object or a list: 12.5 is read as [12.5]. Text that is not JSON leaves an empty array, and
// at(0) then answers Undefined.
QJsonValue parse(const char *json)
{
    return QJsonDocument::fromJson('[' + QByteArray(json) + ']').array().at(0);
}

class ApiServiceTest : public ::testing::Test
{
protected:
    // Declared before api and therefore destroyed after it, so the server is still there while the
    // service shuts down.
    HttpFake http;
    // Far longer than a local answer takes, so a failure in these tests is not a time-out, yet
    // short enough to end a request that hangs.
    ApiService api{10s};
};

} // namespace

TEST_F(ApiServiceTest, PlainGetDecodesBodyOfA200AnswerOnly)
{
    struct Case
    {
        const char *name;
        HttpFake::Reply reply;
        // Empty means that the caller gets nothing at all, which is different from a JSON null.
        std::optional<QJsonValue> expected;
    };
    // The content type decides between JSON and text; its letter case and a charset suffix do not
    // matter. A body that claims to be JSON but does not parse is handed on as text. An empty
    // body, and the statuses 204, 404 and 500, give nothing, even where the error carries valid
    // JSON.
    const Case cases[] = {
        {"json object", HttpFake::Reply::text(R"({"a":[1,2]})", "application/json"), parse(R"({"a":[1,2]})")},
        {"json with charset", HttpFake::Reply::text(R"([{"x":"y"}])", "Application/JSON; charset=utf-8"),
         parse(R"([{"x":"y"}])")},
        {"bare json scalar", HttpFake::Reply::text("12.5", "application/json"), QJsonValue(12.5)},
        {"empty body", HttpFake::Reply::text("", "application/json"), std::nullopt},
        {"json text, other type", HttpFake::Reply::text(R"({"a":1})", "text/plain"),
         QJsonValue(QStringLiteral(R"({"a":1})"))},
        {"broken json stays text", HttpFake::Reply::text("{oops", "application/json"), QJsonValue(QStringLiteral("{oops"))},
        {"404", HttpFake::Reply::json(QJsonObject{{"a", 1}}, 404), std::nullopt},
        {"500", HttpFake::Reply::json(QJsonObject{{"a", 1}}, 500), std::nullopt},
        {"204 no content", HttpFake::Reply::text("", "", 204), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is registered again in each round, so the reply set last is the one that
        // has to be served.
        http.route("/get", c.reply);
        const auto body = runTask(api.getRequest(http.url("/get")));
        // Must stop the test on a mismatch: below, the expected value is read on the strength of
        // body alone.
        ASSERT_EQ(body.has_value(), c.expected.has_value());
        if (body)
            EXPECT_EQ(*body, *c.expected);
    }
}

// newGetRequest and postRequest read the envelope the same way; only the
// error tag differs.
TEST_F(ApiServiceTest, EnvelopeTableForGetAndPost)
{
    struct Case
    {
        const char *name;
        HttpFake::Reply reply;
        bool status;
        QString message;
        // Undefined stands for an envelope without data, which is not the same as data that is
        // null.
        QJsonValue data;
        // Whether a log line with the request's error tag is expected.
        bool errLine;
    };
    const QJsonValue none(QJsonValue::Undefined);
    const QString serverError = QStringLiteral("Server Error");
    // An envelope counts only if status is a real boolean and message is text, so "status":"true"
    // is refused. With status false the server's message is kept but its data is dropped. A 200
    // answer that is no envelope leaves a tagged log line; 401 and 500 leave none and fail even
    // with a well-formed envelope.
    const Case cases[] = {
        {"true with data", HttpFake::Reply::json(parse(R"({"status":true,"message":"done","data":{"k":[1]}})")), true,
         "done", parse(R"({"k":[1]})"), false},
        {"true without data", HttpFake::Reply::json(parse(R"({"status":true,"message":"done"})")), true, "done", none,
         false},
        {"true with null data", HttpFake::Reply::json(parse(R"({"status":true,"message":"m","data":null})")), true, "m",
         QJsonValue(QJsonValue::Null), false},
        {"false with message", HttpFake::Reply::json(parse(R"({"status":false,"message":"Invalid OTP","data":{"a":1}})")),
         false, "Invalid OTP", none, false},
        {"status as text", HttpFake::Reply::json(parse(R"({"status":"true","message":"ok","data":1})")), false, serverError,
         none, true},
        {"status missing", HttpFake::Reply::json(parse(R"({"message":"ok"})")), false, serverError, none, true},
        {"message missing", HttpFake::Reply::json(parse(R"({"status":true,"data":1})")), false, serverError, none, true},
        {"message not text", HttpFake::Reply::json(parse(R"({"status":false,"message":7})")), false, serverError, none,
         true},
        {"list body", HttpFake::Reply::json(parse("[1,2]")), false, serverError, none, true},
        {"empty 200", HttpFake::Reply::text("", "application/json"), false, serverError, none, true},
        {"envelope as plain text", HttpFake::Reply::text(R"({"status":true,"message":"ok"})", "text/plain"), false,
         serverError, none, true},
        {"500 with envelope", HttpFake::Reply::json(parse(R"({"status":true,"message":"fine","data":1})"), 500), false,
         serverError, none, false},
        {"401", HttpFake::Reply::json(parse(R"({"status":false,"message":"Unauthorized"})"), 401), false, serverError, none,
         false},
    };
    for (const bool post : {false, true}) {
        const QString tag = post ? QStringLiteral("POST_API_ERR") : QStringLiteral("GET_API_ERR");
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(post ? "POST " : "GET ") + c.name);
            http.route("/env", c.reply);
            // Created anew in each round, so that a line logged for an earlier case cannot satisfy
            // this one.
            LogCapture log;
            const Result r = post ? runTask(api.postRequest(http.url("/env"), QStringLiteral("{}")))
                                  : runTask(api.newGetRequest(http.url("/env")));
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.message, c.message);
            EXPECT_EQ(r.data, c.data);
            // Data that is null still counts as data; just a missing field does not.
            EXPECT_EQ(r.hasData(), !c.data.isUndefined());
            EXPECT_EQ(log.contains(tag), c.errLine);
        }
    }
}

TEST_F(ApiServiceTest, EveryRequestSendsJsonContentTypeAndKeepAlive)
{
    http.route("/h", HttpFake::Reply::json(parse(R"({"status":true,"message":"ok"})")));
    runTask(api.getRequest(http.url("/h")));
    // The route is registered as /h without the query, yet it serves this request, and the
    // recorded target keeps ?x=1.
    runTask(api.newGetRequest(http.url("/h?x=1"), {{QStringLiteral("Authorization"), QStringLiteral("Bearer abc")}}));
    // The two non-ASCII letters take two bytes each in UTF-8, so this text has 16 characters but
    // 18 bytes. A length counted in characters would cut off the end of the body.
    const QString body = QStringLiteral(R"({"name":"Grüße"})");
    runTask(api.postRequest(http.url("/h"), body, {{QStringLiteral("X-Extra"), QStringLiteral("1")}}));

    const auto seen = http.requests("/h");
    // Stops the test if a request is missing, since the checks below index the list directly.
    ASSERT_EQ(seen.size(), 3);
    for (const auto &r : seen) {
        EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8");
        EXPECT_EQ(r.header("connection").toLower(), "keep-alive");
    }
    EXPECT_EQ(seen[0].method, "GET");
    // The first request passed no headers of its own. The token belongs to the second call alone
    // and must not become a default of the service.
    EXPECT_FALSE(seen[0].hasHeader("authorization"));
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].target, "/h?x=1");
    EXPECT_EQ(seen[1].header("authorization"), "Bearer abc");

    EXPECT_EQ(seen[2].method, "POST");
    EXPECT_EQ(seen[2].body, body.toUtf8());
    EXPECT_EQ(seen[2].header("content-length"), QByteArray::number(body.toUtf8().size())); // bytes, not characters
    EXPECT_EQ(seen[2].header("x-extra"), "1");
}

TEST_F(ApiServiceTest, UrlIsSentByteForByte)
{
    http.route("/api/v2/addresses/0xab/transactions", HttpFake::Reply::json(QJsonObject{}));
    runTask(api.getRequest(http.url("/api/v2/addresses/0xab/transactions?filter=to%20%7C%20from")));
    ASSERT_EQ(http.requests().size(), 1);
    // Decoding the escapes would put raw spaces and a bar into the target, and escaping them again
    // would turn %20 into %2520. Either would change the filter that the server reads.
    EXPECT_EQ(http.requests()[0].target, "/api/v2/addresses/0xab/transactions?filter=to%20%7C%20from");
}

TEST_F(ApiServiceTest, RedirectsAreFollowedUpToFive)
{
    // Builds a chain from /hop1 to /hop7. Starting at /hop2 takes five redirects to the end, the
    // most allowed; starting at /hop1 takes six.
    for (int i = 1; i <= 6; ++i)
        http.route(QStringLiteral("/hop%1").arg(i), HttpFake::Reply::redirect(QStringLiteral("/hop%1").arg(i + 1)));
    http.route("/hop7", HttpFake::Reply::json(QJsonObject{{"end", true}}));

    const auto fiveHops = runTask(api.getRequest(http.url("/hop2")));
    ASSERT_TRUE(fiveHops.has_value());
    EXPECT_EQ(fiveHops->toObject().value("end"), QJsonValue(true));

    // The first run did reach /hop7. Without this its visit would still be on record and the last
    // check would fail.
    http.clearRequests();
    EXPECT_FALSE(runTask(api.getRequest(http.url("/hop1"))).has_value());
    EXPECT_TRUE(http.requests("/hop7").isEmpty());
}

// The waiter resumed by the service's end asks again, as a background run's
// next step does; that request fails at once instead of waiting forever.
TEST_F(ApiServiceTest, RequestsInFlightOrStartedWhileTheServiceGoesFail)
{
    http.route("/hang", HttpFake::Reply::silent());
    // A bare pointer, so the service can be deleted at a chosen moment while the coroutine still
    // holds its address.
    auto *service = new ApiService(10s);
    // Both start with a value, so finding them empty at the end proves that the coroutine assigned
    // them.
    std::optional<QJsonValue> first = QJsonValue(1);
    std::optional<QJsonValue> second = QJsonValue(2);
    bool ended = false;
    // The lambda captures nothing and takes all it needs as parameters, because parameters are
    // kept in the coroutine's frame whereas captures stay in the lambda object. The pointers lead
    // to locals of the test, which wait below for the coroutine to end.
    auto twoSteps = [](ApiService *s, QString url, std::optional<QJsonValue> *first, std::optional<QJsonValue> *second,
                       bool *ended) -> QCoro::Task<void> {
        *first = co_await s->getRequest(url);
        *second = co_await s->getRequest(url);
        *ended = true;
    };
    auto running = twoSteps(service, http.url("/hang"), &first, &second, &ended);
    // The service may go only after the server has seen the request; otherwise the first step
    // would not be one in flight.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !http.requests("/hang").isEmpty(); }));
    delete service;
    EXPECT_TRUE(testing_support::waitUntil([&] { return ended; }));
    EXPECT_EQ(first, std::nullopt);
    EXPECT_EQ(second, std::nullopt);
    // Still one request, so the second step failed without reaching the server.
    EXPECT_EQ(http.requests("/hang").size(), 1);
}

TEST_F(ApiServiceTest, TimeOutEndsRequestAsFailed)
{
    EXPECT_EQ(ApiService().timeout(), 60s);

    // The limit of 150 ms is well below the 2000 ms of /late. That reply would be a valid success,
    // so its failure can come from the time limit alone.
    ApiService quick(150ms);
    http.route("/hang", HttpFake::Reply::silent());
    http.route("/late", HttpFake::Reply::json(QJsonObject{{"status", true}, {"message", "late"}}).after(2000));
    EXPECT_FALSE(runTask(quick.getRequest(http.url("/hang"))).has_value());
    EXPECT_EQ(runTask(quick.newGetRequest(http.url("/hang"))).message, "Server Error");
    const Result late = runTask(quick.postRequest(http.url("/late"), QStringLiteral("{}")));
    EXPECT_FALSE(late.status);
    EXPECT_EQ(late.message, "Server Error");
    // Three calls and three requests: a call that timed out is not tried again.
    EXPECT_EQ(http.requests().size(), 3);
}

TEST_F(ApiServiceTest, SlowAnswersComeBackInAnyOrder)
{
    http.route("/slow", HttpFake::Reply::json(QJsonValue(1)).after(300));
    http.route("/fast", HttpFake::Reply::json(QJsonValue(2)));
    // A QCoro task starts running when it is called, so both requests are under way before either
    // is awaited. Each task must get its own answer, although the one started later finishes
    // first.
    auto slow = api.getRequest(http.url("/slow"));
    auto fast = api.getRequest(http.url("/fast"));
    EXPECT_EQ(runTask(std::move(fast)), QJsonValue(2));
    EXPECT_EQ(runTask(std::move(slow)), QJsonValue(1));
}

TEST_F(ApiServiceTest, UnreachableOrRefusedUrlsAnswerFailure)
{
    const QString refused = testing_support::closedOrigin() + QStringLiteral("/x");
    // After the port where nothing listens come an empty text, a text that is no URL, a scheme
    // other than HTTP and a path without a host. Qt's network classes can read file URLs, so that
    // row shows that a local file is not handed out as an answer.
    for (const QString &url : {refused, QString(), QStringLiteral("not a url"), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("/api/v2/only-a-path")}) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_FALSE(runTask(api.getRequest(url)).has_value());
        EXPECT_EQ(runTask(api.newGetRequest(url)).message, "Server Error");
        const Result posted = runTask(api.postRequest(url, QStringLiteral("{}")));
        EXPECT_FALSE(posted.status);
        EXPECT_EQ(posted.message, "Server Error");
    }
    // The path without a host in particular must not be completed with the address of an earlier
    // request.
    EXPECT_TRUE(http.requests().isEmpty());
}

TEST_F(ApiServiceTest, ClosingTheServiceAnswersRequestsInFlight)
{
    http.route("/hang", HttpFake::Reply::silent());
    auto service = std::make_unique<ApiService>(10s);
    auto pending = service->newGetRequest(http.url("/hang"));
    // The service ends before the task is awaited. The task must still finish with a Result, or
    // runTask would wait for an answer that nobody can give.
    service.reset();
    EXPECT_EQ(runTask(std::move(pending)).message, "Server Error");
}

// A POST made in the very turn its service ends (a screen's next read as the
// store closes) answers failure and is never sent: Qt starts a POST on the
// next turn, and sent an aborted one all the same, then finished its reply a
// second time, which reached the request's ended task. (A GET leaves at once:
// its abort may come after the server has it.)
TEST_F(ApiServiceTest, APostMadeInTheTurnTheServiceEndsIsNeverSent)
{
    // This reply would be a success, so "Server Error" below can only come from the end of the
    // service.
    http.route("/made", HttpFake::Reply::envelope(true, "sent"));
    http.route("/after", HttpFake::Reply::json(QJsonValue(1)));
    auto service = std::make_unique<ApiService>(10s);
    auto pending = service->postRequest(http.url("/made"), QStringLiteral("{}"));
    // No event loop turn lies between the call and this line, which is the case under test;
    // waiting here for any reason would let the POST leave.
    service.reset();
    EXPECT_EQ(runTask(std::move(pending)).message, "Server Error");
    // What Qt queued in that turn runs (there it would send the aborted
    // POST), then a request to the same server that follows it there.
    QCoreApplication::sendPostedEvents();
    // Works as a fence: once this later request has been answered, a POST sent before it would be
    // on record as well.
    EXPECT_EQ(runTask(api.getRequest(http.url("/after"))), QJsonValue(1));
    EXPECT_TRUE(http.requests("/made").isEmpty());
}

TEST_F(ApiServiceTest, OversizedBodyIsRefused)
{
    // One byte above the cap, the smallest body that has to be refused. The second route shows
    // that text of an ordinary size still passes.
    http.route("/big", HttpFake::Reply::text(QByteArray(ApiService::kMaxBodyBytes + 1, 'a'), "text/plain"));
    http.route("/fits", HttpFake::Reply::text(QByteArray(1024, 'a'), "text/plain"));
    EXPECT_FALSE(runTask(api.getRequest(http.url("/big"))).has_value());
    EXPECT_TRUE(runTask(api.getRequest(http.url("/fits"))).has_value());
}

// A service's gigabyte, however it is framed, is cut off at the request's
// cap while it arrives: the sender is held back there, the request fails.
TEST_F(ApiServiceTest, AFloodIsCutOffAtTheCapHoweverItComes)
{
    using testing_support::FloodServer;
    // 1 MiB, handed to getRequest as the limit for this one request.
    constexpr qint64 kCap = 1 << 20;
    // Of the three, WithLength alone can announce the size in advance. With the other two the
    // excess shows only by counting the bytes as they arrive.
    for (const FloodServer::Framing framing :
         {FloodServer::Framing::Chunked, FloodServer::Framing::WithLength, FloodServer::Framing::UntilClosed}) {
        SCOPED_TRACE(testing_support::framingName(framing));
        FloodServer server(framing, qint64(1) << 30);
        EXPECT_FALSE(runTask(api.getRequest(server.url("/feed"), ApiService::AnswerLog::Hidden, kCap)).has_value());
        // The bound is 1 MiB + 32 MiB = 33 MiB of the 1024 MiB on offer, so reading the whole body
        // before checking its size would fail here. The parentheses matter, as + binds tighter
        // than <<.
        EXPECT_LT(server.bytesSent(), kCap + (32 << 20)) << "the kernel's buffers at most beside the cap";
    }
}
