#include "core/common/RunEnd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <utility>
#include <vector>

#include "core/common/Async.h"
#include "core/common/Completion.h"
#include "core/common/Log.h"

namespace run_end {

namespace {

struct Hook
{
    Stage stage;
    QPointer<QObject> context;
    std::function<void()> stop;
};

// Only the UI thread registers and runs hooks.
struct State
{
    bool ending = false;
    std::vector<Hook> hooks;
    std::size_t prunedAt = 64; // the hooks of gone contexts are dropped as the list doubles
};

State &state()
{
    static State s;
    return s;
}

void prune()
{
    std::vector<Hook> &hooks = state().hooks;
    std::erase_if(hooks, [](const Hook &hook) { return hook.context.isNull(); });
    state().prunedAt = std::max<std::size_t>(64, hooks.size() * 2);
}

void runStage(Stage stage)
{
    // A hook may register others (a new manager, refusing from birth); they
    // are not called.
    const std::vector<Hook> hooks = state().hooks;
    for (const Hook &hook : hooks)
        if (hook.stage == stage && hook.context)
            hook.stop();
    prune();
}

QString leftOver(const QHash<QString, int> &running)
{
    QStringList tags;
    for (auto it = running.cbegin(); it != running.cend(); ++it)
        tags << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    tags.sort();
    return tags.join(QStringLiteral(", "));
}

// Turns of the event loop until the work pool is idle and no detached task
// runs, or `bound` has passed; then the pool is drained.
void settle(std::chrono::milliseconds bound)
{
    QThreadPool *pool = async::workPool();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Explicitly: outside an event loop nothing deletes them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (pool->activeThreadCount() == 0 && async::runningDetached().isEmpty())
            break;
        if (std::chrono::milliseconds(clock.elapsed()) >= bound) {
            Log::write(QStringLiteral("Run end :: still running after %1 ms: %2")
                           .arg(bound.count())
                           .arg(leftOver(async::runningDetached())));
            break;
        }
        // A short wait that still serves timers and what the pool hands back.
        QEventLoop turn;
        QTimer::singleShot(std::chrono::milliseconds(2), &turn, &QEventLoop::quit);
        turn.exec();
    }
    pool->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

bool isEnding()
{
    return state().ending;
}

void at(Stage stage, QObject *context, std::function<void()> stop)
{
    if (state().hooks.size() >= state().prunedAt)
        prune();
    state().hooks.push_back(Hook{stage, context, std::move(stop)});
}

QCoro::Task<bool> pause(std::chrono::milliseconds duration)
{
    if (isEnding())
        co_return false;
    async::Completion<bool> woken;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [woken]() mutable { woken.resolve(true); });
    at(Stage::Ending, &timer, [woken]() mutable { woken.resolve(false); });
    timer.start(duration);
    co_return co_await woken.wait();
}

void finish(std::chrono::milliseconds settleBound)
{
    if (!QCoreApplication::instance())
        return;
    const bool first = !std::exchange(state().ending, true);
    if (first)
        runStage(Stage::Ending);
    settle(settleBound);
    if (first)
        runStage(Stage::Threads);
}

} // namespace run_end
