// The work pool's threads run below the UI thread's priority, so where both
// want one core the window's turns come first.
#include <gtest/gtest.h>

#include <algorithm>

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

} // namespace test_work_pool
