// The periodic task scheduler, driven by an injected clock and explicit
// checks: due runs, the pause between checks, time-outs and failing runs.
#include <QCoroTask>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "core/common/PeriodicTaskScheduler.h"
#include "support/LogCapture.h"
#include "support/TaskRunner.h"
#include "ui/overlay/Completion.h"

using namespace std::chrono_literals;

namespace {

PeriodicTaskScheduler::Settings settings(std::chrono::milliseconds timeout = 120s)
{
    return {QStringLiteral("BrevaneWallet"), 120s, timeout, 60s, 10800s};
}

} // namespace

TEST(PeriodicTaskScheduler, RunsAtOnceThenWhenTheIntervalHasPassed)
{
    int runs = 0;
    PeriodicTaskScheduler scheduler(settings(), [&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    });
    qint64 now = 1000000;
    scheduler.setClock([&now] { return now; });
    EXPECT_EQ(scheduler.pause(), 60s) << "half the interval, within the cycle bounds";

    scheduler.start();
    EXPECT_EQ(runs, 1) << "no earlier run in memory: the first check runs the task";
    testing_support::spinFor(5);

    // The minute's check timer is a very coarse one and fires a little
    // early; the run is due at the check nearest its time, so a second early
    // check after a run still starts one.
    const struct
    {
        qint64 advanceMs;
        int runsAfter;
    } checks[] = {{59500, 1}, {59500, 2}, {59500, 2}, {59500, 3}, {60000, 3}, {29999, 3}, {1, 4}, {60000, 4}, {60000, 5}};
    for (const auto &c : checks) {
        now += c.advanceMs;
        scheduler.check();
        testing_support::spinFor(5);
        EXPECT_EQ(runs, c.runsAfter) << "at +" << c.advanceMs;
    }
    scheduler.stop();
    EXPECT_FALSE(scheduler.isStarted());
}

// On its real check timer, with a short interval and a clock that runs a
// twentieth slow (every check comes a little before its time, as the very
// coarse minute timer's do): a run at every second check, not every third.
TEST(PeriodicTaskScheduler, RunsAtEverySecondCheckOfItsRealTimer)
{
    int runs = 0;
    PeriodicTaskScheduler scheduler({QStringLiteral("BrevaneWallet"), 200ms, 1s, 100ms, 1000ms},
                                    [&runs]() -> QCoro::Task<void> {
                                        ++runs;
                                        co_return;
                                    });
    QElapsedTimer elapsed;
    elapsed.start();
    int checks = 0;
    constexpr int kChecks = 11;
    scheduler.setClock([&] {
        if (++checks == kChecks)
            scheduler.stop();
        return elapsed.elapsed() * 95 / 100;
    });
    scheduler.start();
    ASSERT_TRUE(testing_support::waitUntil([&] { return checks >= kChecks; }));
    EXPECT_GE(runs, (kChecks + 1) / 2) << "after " << checks << " checks";
    EXPECT_LT(runs, kChecks) << "a run is never due a pause after the last";
}

TEST(PeriodicTaskScheduler, PauseKeptWithinTheCycleBounds)
{
    auto noop = []() -> QCoro::Task<void> { co_return; };
    EXPECT_EQ(PeriodicTaskScheduler({QStringLiteral("x"), 30000s, 1s, 60s, 600s}, noop).pause(), 600s);
    EXPECT_EQ(PeriodicTaskScheduler({QStringLiteral("x"), 120s, 1s, 50s, 600s}, noop).pause(), 60s);
    EXPECT_THROW(PeriodicTaskScheduler({QStringLiteral("x"), 100s, 1s, 60s, 600s}, noop), std::invalid_argument)
        << "the interval must be at least twice the minimum cycle";
}

TEST(PeriodicTaskScheduler, AbandonsAHungRunAndLogsAFailingOne)
{
    testing_support::LogCapture log;
    ui::Completion<int> gate; // resolved only at the end: the first run hangs
    int runs = 0;
    bool hungRunEnded = false;
    PeriodicTaskScheduler scheduler(settings(10ms), [&runs, &hungRunEnded, gate]() -> QCoro::Task<void> {
        if (++runs == 1) {
            co_await gate.wait();
            hungRunEnded = true;
        } else {
            throw std::runtime_error("explorer down");
        }
    });
    qint64 now = 0;
    scheduler.setClock([&now] { return now; });

    scheduler.check();
    EXPECT_TRUE(scheduler.isAwaitingRun());
    now += 120000;
    scheduler.check();
    EXPECT_EQ(runs, 1) << "no second run while the first is awaited";

    ASSERT_TRUE([&] {
        for (int i = 0; i < 200 && scheduler.isAwaitingRun(); ++i)
            testing_support::spinFor(5);
        return !scheduler.isAwaitingRun();
    }());
    EXPECT_TRUE(log.contains(QStringLiteral("BrevaneWallet :: run timed out")));

    scheduler.check();
    testing_support::spinFor(5);
    EXPECT_EQ(runs, 2) << "the next run follows on schedule";
    EXPECT_TRUE(log.contains(QStringLiteral("BrevaneWallet :: run failed: explorer down")));
    EXPECT_FALSE(scheduler.isAwaitingRun());

    // The abandoned run still ends when its wait does, and its coroutines go
    // with it; one that never ends would keep them until the process exits.
    gate.resolve(0);
    EXPECT_TRUE(testing_support::waitUntil([&] { return hungRunEnded; }));
    EXPECT_EQ(runs, 2);
}
