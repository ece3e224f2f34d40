// The work pool's threads run below the UI thread's priority, so where both
// want one core the window's turns come first; every job leaves none of
// OpenSSL's per-thread state behind.
#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>

#include <openssl/err.h>

#include <algorithm>
#include <atomic>

#include "core/common/Async.h"
#include "support/TaskRunner.h"

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace test_work_pool {

#ifdef Q_OS_LINUX
int ownNice()
{
    return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
}

TEST(WorkPool, ItsTasksRunBelowTheUiThreadsPriority)
{
    const int ui = ownNice();
    auto work = [] { return ownNice(); };
    const int worker = testing_support::runTask(async::offThread(std::move(work)));
    // A process already niced further keeps its value: a thread may not raise its priority.
    EXPECT_EQ(worker, std::max(ui, async::kWorkerNice));
    EXPECT_EQ(ownNice(), ui) << "the UI thread is left as it was";
}
#endif

namespace {
// Leaves an error in its thread's OpenSSL error queue when it goes (a value
// moved from leaves none), and tells on which thread that was.
struct LeavesOpenSslError
{
    std::shared_ptr<std::atomic<QThread *>> thread = std::make_shared<std::atomic<QThread *>>(nullptr);
    bool holds = true;

    LeavesOpenSslError() = default;
    LeavesOpenSslError(LeavesOpenSslError &&other) noexcept : thread(other.thread), holds(std::exchange(other.holds, false))
    {
    }
    ~LeavesOpenSslError()
    {
        if (!holds)
            return;
        ERR_raise(ERR_LIB_USER, 1);
        *thread = QThread::currentThread();
    }
};

struct Seen
{
    QThread *thread;
    unsigned long error;
};
} // namespace

// OpenSSL frees a thread's state only when the thread ends, which for a pool
// thread may be too late (see async::detail::endJob): every job frees it as
// it ends, a value released on the pool and a job awaited alike.
TEST(WorkPool, EveryJobEndsWithoutOpenSslStateLeftOnItsThread)
{
    QThreadPool *pool = async::workPool();
    const int threads = pool->maxThreadCount();
    pool->waitForDone(); // its threads gone: from here on it has one
    pool->setMaxThreadCount(1);
    const auto nextJobSees = [] {
        auto look = [] { return Seen{QThread::currentThread(), ERR_peek_error()}; };
        return testing_support::runTask(async::offThread(std::move(look)));
    };

    LeavesOpenSslError released;
    const auto releasedOn = released.thread;
    async::releaseOffThread(std::move(released));
    Seen seen = nextJobSees();
    EXPECT_EQ(seen.thread, releasedOn->load()) << "the same pool thread ran both";
    EXPECT_EQ(seen.error, 0UL) << "a released value's job ended with the clean-up";

    auto raise = [] { ERR_raise(ERR_LIB_USER, 2); };
    testing_support::runTask(async::offThread(std::move(raise)));
    seen = nextJobSees();
    EXPECT_EQ(seen.error, 0UL) << "an awaited job ended with the clean-up";

    pool->waitForDone();
    pool->setMaxThreadCount(threads);
}

} // namespace test_work_pool
