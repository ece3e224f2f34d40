/*
 * Finds the single core in this process's affinity mask and keeps a child shell spinning on it
 * until the destructor kills it.
 */
#include "support/BusyCore.h"

#include <sched.h>

#include <stdexcept>

namespace bench {

BusyCore::BusyCore()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Pid 0 asks for the calling thread's own mask. With exactly one core allowed, the search
    // below can find only that one.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) != 1)
        throw std::runtime_error("a busy core needs the benchmark pinned to one core (taskset -c N)");
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            m_core = cpu;
    m_loop.start(QStringLiteral("taskset"), {QStringLiteral("-c"), QString::number(m_core), QStringLiteral("sh"),
                                             QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    if (!m_loop.waitForStarted(10000))
        throw std::runtime_error("the busy loop does not start");
}

BusyCore::~BusyCore()
{
    // The shell loop has no end of its own, so it is killed and then waited for, up to 10 seconds.
    m_loop.kill();
    m_loop.waitForFinished(10000);
}

} // namespace bench
