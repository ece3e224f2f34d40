// A node's answer is bounded while it arrives: chunked, with its length or
// ending with its connection, fast or slow, it is cut off the moment it
// passes the client's cap, with the one refusal, and what the peer sends
// past the cap stays outside the process (a gigabyte of chunks was read
// whole before the cap could refuse it).
#include <gtest/gtest.h>

#include "core/eth/JsonRpcClient.h"
#include "core/net/ExchangeLimits.h"
#include "core/net/ReplyBody.h"
#include "support/FloodServer.h"
#include "support/PeakMemory.h"
#include "support/TaskRunner.h"

namespace {

using testing_support::FloodServer;
using namespace std::chrono_literals;

constexpr qint64 kCap = 1 << 20;
constexpr qint64 kGigabyte = qint64(1) << 30;
// What the kernel may hold of a fast peer's bytes on loopback (both
// sockets' buffers) beside what the process read: far below the flood.
constexpr qint64 kInFlight = 32 << 20;

// A JSON-RPC answer to a client's first call (id 1) of exactly `bytes` bytes.
QByteArray answerOf(qint64 bytes)
{
    const QByteArray head = R"({"jsonrpc":"2.0","id":1,"result":")";
    const QByteArray tail = R"("})";
    return head + QByteArray(bytes - head.size() - tail.size(), 'a') + tail;
}

// The call's error text; "" once it was answered.
QString errorOfACall(const QString &url)
{
    const eth::JsonRpcClient client{QUrl(url)};
    try {
        (void)testing_support::runTask(client.call(QStringLiteral("eth_getCode")));
        return QString();
    } catch (const eth::RpcError &e) {
        return QString::fromUtf8(e.what());
    }
}

class AnswerCap : public ::testing::Test
{
protected:
    void SetUp() override { eth::JsonRpcClient::setAnswerCap(kCap); }
    void TearDown() override { eth::JsonRpcClient::setAnswerCap(net::ExchangeLimits::kMaxBodyBytes); }
};

} // namespace

TEST_F(AnswerCap, AnAnswerIsCutOffAtTheCapHoweverItComes)
{
    const QString refused = QStringLiteral("Malformed JSON-RPC answer: the answer is larger than %1 bytes").arg(kCap);
    struct Case
    {
        const char *name;
        FloodServer::Framing framing;
        QByteArray body; // none: a flood of `flood` bytes
        qint64 flood;
        qint64 piece;
        std::chrono::milliseconds pause;
        QString error;
    };
    const Case cases[] = {
        {"chunked, 1 GiB", FloodServer::Framing::Chunked, {}, kGigabyte, 0, 0ms, refused},
        {"with its length, 1 GiB", FloodServer::Framing::WithLength, {}, kGigabyte, 0, 0ms, refused},
        {"until the connection closes, 1 GiB", FloodServer::Framing::UntilClosed, {}, kGigabyte, 0, 0ms, refused},
        {"chunked, just under the cap", FloodServer::Framing::Chunked, answerOf(kCap), 0, 64 << 10, 0ms, QString()},
        {"chunked, just over the cap", FloodServer::Framing::Chunked, answerOf(kCap + 1), 0, 64 << 10, 0ms, refused},
        {"slow chunks past the cap", FloodServer::Framing::Chunked, answerOf(2 * kCap), 0, 16 << 10, 2ms, refused},
    };
    // The network's buffers made once, before anything is measured.
    {
        FloodServer warmUp(FloodServer::Framing::Chunked, answerOf(1024), 1024, 0ms);
        EXPECT_EQ(errorOfACall(warmUp.url(QStringLiteral("/"))), QString());
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto server = c.body.isEmpty() ? std::make_unique<FloodServer>(c.framing, c.flood)
                                             : std::make_unique<FloodServer>(c.framing, c.body, c.piece, c.pause);
        ASSERT_TRUE(testing_support::resetPeakMemory());
        const qint64 before = testing_support::peakMemoryBytes();
        EXPECT_EQ(errorOfACall(server->url(QStringLiteral("/"))), c.error);
        const qint64 grown = testing_support::peakMemoryBytes() - before;
        EXPECT_LT(server->bytesSent(), kCap + kInFlight) << "the peer is held back at the cap";
        if (!testing_support::kFreedMemoryStaysResident)
            EXPECT_LT(grown, 4 * (kCap + net::ReplyBody::kBufferedBytes)) << "grown by " << grown;
    }
}
