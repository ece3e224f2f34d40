#include "core/common/Async.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <openssl/crypto.h>

#include "core/common/ErrorText.h"

#ifdef Q_OS_LINUX
#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace async {

namespace {
QHash<QString, int> &running()
{
    static QHash<QString, int> tasks;
    return tasks;
}

// Counts a detached task from its start to its end.
class Running
{
public:
    explicit Running(QString tag) : m_tag(std::move(tag)) { ++running()[m_tag]; }
    ~Running()
    {
        if (--running()[m_tag] == 0)
            running().remove(m_tag);
    }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    QString m_tag;
};

QCoro::Task<void> guarded(QCoro::Task<void> task, QString tag)
{
    const Running counted(tag);
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        Log::write(tag + " Error == " + errorText(e));
    } catch (...) {
        Log::write(tag + " Error == unknown error");
    }
}
} // namespace

QThreadPool *workPool()
{
    // Owned by the application object: its threads end when the application
    // does, before the process's exit handlers have shut down the libraries
    // (OpenSSL frees a thread's state when the thread ends, not after).
    static QPointer<QThreadPool> pool;
    if (!pool)
        pool = new QThreadPool(QCoreApplication::instance());
    return pool;
}

namespace detail {

void endJob()
{
    // OpenSSL frees a thread's state from a thread-exit hook, which runs only
    // after the thread told Qt it finished. A pool thread still in that gap
    // when the process exits loses the race with OpenSSL's own exit clean-up,
    // which unhooks it first: the state is then never freed. Freed at the end
    // of every job instead; the next job that needs it makes it again.
    OPENSSL_thread_stop();
}

void lowerWorkerPriority()
{
#ifdef Q_OS_LINUX
    // A thread's own nice value: Linux schedules each thread on its own. Read
    // first (once lowered, the thread keeps it), not remembered in a
    // thread-local: mold 1.10 puts a lone thread-local (.tbss) just below
    // the read-only-after-relocation segment with a file offset of 0, and a
    // program whose layout left it on an unmapped page could not be loaded
    // ("cannot apply additional memory protection after relocation").
    const auto thread = id_t(syscall(SYS_gettid));
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && nice >= kWorkerNice)
        return;
    (void)setpriority(PRIO_PROCESS, thread, kWorkerNice);
#endif
}
} // namespace detail

void startDetached(QCoro::Task<void> task, QString tag)
{
    guarded(std::move(task), std::move(tag));
}

QHash<QString, int> runningDetached()
{
    return running();
}

} // namespace async
