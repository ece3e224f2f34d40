#include <QCoroTask>
#include <QNetworkReply>
#include <gtest/gtest.h>

#include "core/net/ReplyEnd.h"

namespace {

// A reply that finishes when the test says, as often as it says: Qt 6.4
// finishes a POST twice when it was aborted before it started.
class ScriptedReply : public QNetworkReply
{
public:
    void finishAgain()
    {
        setFinished(true);
        emit finished();
    }
    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

QCoro::Task<void> awaitEnd(QNetworkReply *reply, int *resumed)
{
    co_await net::ended(reply);
    ++*resumed;
}

} // namespace

// The second finished() comes after the waiting coroutine has ended and its
// frame is freed: it must reach nothing (QCoro's own wait resumed the freed
// frame, a jump to a stray address).
TEST(ReplyEnd, ItsWaiterResumesOnceHoweverOftenTheReplyFinishes)
{
    ScriptedReply reply;
    int resumed = 0;
    {
        QCoro::Task<void> waiting = awaitEnd(&reply, &resumed);
        EXPECT_EQ(resumed, 0);
        reply.finishAgain();
        EXPECT_EQ(resumed, 1);
        EXPECT_TRUE(waiting.isReady());
    }
    reply.finishAgain();
    EXPECT_EQ(resumed, 1);
}
