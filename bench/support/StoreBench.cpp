/*
 * Gives benchmarks a way to run coroutines to their end, made-up explorer data, a store to import
 * it into and a meter of event-loop stalls. The store helpers go through finish(), which spins the
 * event loop until the task is done. Heartbeat ticks each millisecond between start() and stop(),
 * and the longest gap between ticks is the stall.
 */
#include "support/StoreBench.h"

#include <cstdio>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <ctime>

#include "store/sync/HistoryFetch.h"
#include "store/sync/HistoryItems.h"

namespace bench {

// Blocks the caller but keeps events running, since the task may need them to go on. What the task
// throws is kept and rethrown here, outside the coroutine.
void finish(QCoro::Task<void> task)
{
    std::exception_ptr failed;
    bool done = false;
    auto wrap = [](QCoro::Task<void> t, std::exception_ptr *f, bool *d) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            *f = std::current_exception();
        }
        *d = true;
    };
    // The coroutine writes through pointers to the locals above, which is sound because this
    // function does not leave before `done` is set. A task that finishes at once skips the loop.
    auto running = wrap(std::move(task), &failed, &done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (failed)
        std::rethrow_exception(failed);
}

QByteArray explorerBody(int count)
{
    // Item i depends on i alone, so each run gets the same body. The hash is i in 64 hex digits
    // and so unique; items 0, 10, 20 and so on failed; the seconds wrap, so items 5 and 65 share a
    // time.
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        items.append(QJsonObject{
            {"hash", QStringLiteral("0x%1").arg(i, 64, 16, QLatin1Char('0'))},
            {"from", QJsonObject{{"hash", kWallet}}},
            {"to", QJsonObject{{"hash", "0x2222222222222222222222222222222222222222"}}},
            {"value", QStringLiteral("%1500000000000000000").arg(i)},
            {"fee", QJsonObject{{"type", "actual"}, {"value", "21000000000000"}}},
            {"nonce", i},
            {"status", i % 10 ? "ok" : "error"},
            {"timestamp", QStringLiteral("2024-01-01T00:00:%1.000000Z").arg(i % 60, 2, 10, QLatin1Char('0'))},
        });
    }
    return QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact);
}

QJsonArray explorerItems(const QByteArray &body)
{
    return history::ownList(QJsonDocument::fromJson(body).object());
}

std::unique_ptr<DBController> openedStore(const QString &folder)
{
    auto controller = std::make_unique<DBController>(
        std::make_unique<Database>(folder + QStringLiteral("/") + Database::fileName()));
    // The chains are loaded before the store is handed out.
    finish(controller->getAllChain());
    return controller;
}

void importCoinItems(DBController &controller, const QJsonArray &items, const QString &assetId)
{
    history::Fetched<CoinTrxCompanion> fetched = finish(
        history::readElements<CoinTrxCompanion>(items, history::ownCoinItem, assetId));
    if (!fetched.rows.isEmpty())
        (void)finish(controller.importCompanions(std::move(fetched.rows))); // the counts are not what is measured
}

Heartbeat::Heartbeat()
{
    // Qt's default coarse timer may drift by some percent; the precise type aims at the
    // millisecond.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const qint64 now = m_clock.nsecsElapsed();
        // Compared before m_longest is raised, or a new longest gap would not be noticed and its
        // end not kept.
        if (now - m_last > m_longest)
            m_longestEnd = now;
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        // CPU time of this thread, so a stretch spent waiting counts in the wall gap but not as
        // busy.
        const qint64 cpu = threadCpuNs();
        m_longestBusy = std::max(m_longestBusy, cpu - m_lastCpu);
        m_lastCpu = cpu;
    });
}

void Heartbeat::start()
{
    m_clock.start();
    m_last = 0;
    m_longest = 0;
    m_lastCpu = threadCpuNs();
    m_longestBusy = 0;
    m_timer.start();
    // Let it tick before the measured work starts.
    while (m_clock.elapsed() < 5)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double Heartbeat::stop()
{
    m_timer.stop();
    const qint64 now = m_clock.nsecsElapsed();
    // A stall that lasts up to this call has had no tick to record it, so the open gap is counted
    // here.
    if (now - m_last > m_longest)
        m_longestEnd = now;
    m_longest = std::max(m_longest, now - m_last);
    if (qEnvironmentVariableIsSet("BENCH_STALL_WINDOWS")) {
        // The longest gap on CLOCK_MONOTONIC, as `perf record -k CLOCK_MONOTONIC` stamps its samples.
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        // Moves the gap's end to the monotonic clock by its age: a gap that ended at 90 ms,
        // stopped at 120 ms, ended 30 ms before `t`.
        const qint64 end = qint64(t.tv_sec) * 1000000000 + t.tv_nsec - (now - m_longestEnd);
        std::fprintf(stderr, "stall %.6f %.6f %.1f\n", double(end - m_longest) / 1e9, double(end) / 1e9,
                     double(m_longest) / 1e6);
    }
    m_longestBusy = std::max(m_longestBusy, threadCpuNs() - m_lastCpu);
    return double(m_longest) / 1e6;
}

} // namespace bench
