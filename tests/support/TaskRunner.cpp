#include "support/TaskRunner.h"

#include <QTimer>

namespace testing_support {

namespace {

// Runs the event loop until `stop` answers true. processEvents() with a time
// limit never sleeps (it drops WaitForMoreEvents), so a wait built on it
// keeps a core busy; this one sleeps until an event comes, and a short timer
// wakes it to look at `stop` again for what changes without an event (a
// clock, another thread).
template <typename Stop>
void spin(Stop stop)
{
    QTimer wake;
    wake.start(2);
    while (!stop())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace

void spinUntil(const bool &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    spin([&] { return done || clock.elapsed() >= timeoutMs; });
}

void spinFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    spin([&] { return clock.elapsed() >= ms; });
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    bool reached = false;
    spin([&] { return (reached = done()) || clock.elapsed() > timeoutMs; });
    return reached;
}

} // namespace testing_support
