#pragma once
// A full disk without a disk to fill: caps the size of every file this
// process writes (RLIMIT_FSIZE) while it lives, with SIGXFSZ ignored so that
// a write past the cap fails (EFBIG) instead of ending the process. Needs no
// privilege: only the soft limit is lowered, and raised back afterwards.
#include <csignal>
#include <sys/resource.h>

namespace testing_support {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
            return;
        rlimit lowered = m_previous;
        lowered.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_active)
            ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return m_active; }

private:
    rlimit m_previous{};
    bool m_active = false;
    void (*m_previousHandler)(int) = SIG_DFL;
};

} // namespace testing_support
