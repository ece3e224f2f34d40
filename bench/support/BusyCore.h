#pragma once
// A busy loop on the benchmark's own core, as another program on the user's
// machine would be: `sh -c 'while :; do :; done'` at the default priority,
// pinned to the one core this process may run on (run the benchmark under
// `taskset -c N`). Started with the object, killed with it.
#include <QProcess>
#include <QString>

namespace bench {

class BusyCore
{
public:
    // Throws std::runtime_error when the process may run on more than one
    // core (a loop there would not load the benchmark's) or the loop does
    // not start.
    BusyCore();
    ~BusyCore();
    BusyCore(const BusyCore &) = delete;
    BusyCore &operator=(const BusyCore &) = delete;

    // The core it spins on.
    int core() const { return m_core; }

private:
    int m_core = -1;
    QProcess m_loop;
};

} // namespace bench
