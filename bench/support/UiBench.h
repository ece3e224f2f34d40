#pragma once
// Helpers of the benchmarks that show screens: letting the event loop run,
// waiting for a state, and the process's resident memory.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

namespace bench {

// Lets queued work (a delivery, a redraw) run for `ms`.
inline void settleFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents();
}

// Spins until `done` or `timeoutMs`; true when done.
template <typename Done>
bool spinUntil(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The resident memory of this process in MB.
inline double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

} // namespace bench
