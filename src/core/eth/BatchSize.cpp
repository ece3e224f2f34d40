#include "core/eth/BatchSize.h"

#include <algorithm>

namespace eth {

void BatchSize::refused(qsizetype size)
{
    if (size <= 1)
        return; // a single call's failure is its own
    if (m_before > 0 && size > m_before) {
        m_runNeeded = std::min(m_runNeeded * 2, kLongestRun); // the larger size is refused
        m_before = 0;
    }
    m_limit = std::min(m_limit, std::max<qsizetype>(1, size / 2));
    m_run = 0;
}

void BatchSize::answered(qsizetype size)
{
    if (m_limit == kUnbounded)
        return;
    if (m_before > 0 && size > m_before) {
        m_runNeeded = kFirstRun; // the larger size is taken
        m_before = 0;
    }
    if (size * 2 <= m_limit)
        return; // a batch that fits in half the size says nothing about it
    if (++m_run < m_runNeeded)
        return;
    m_before = m_limit;
    m_limit = m_limit > kUnbounded / 2 ? kUnbounded : m_limit * 2;
    m_run = 0;
}

} // namespace eth
