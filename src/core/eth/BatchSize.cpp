#include "core/eth/BatchSize.h"

#include <algorithm>

namespace eth {

std::optional<qsizetype> BatchSize::startTrial(qsizetype calls)
{
    if (m_trying > 0 || m_limit == kUnbounded || calls <= m_limit || m_run < m_runNeeded)
        return std::nullopt;
    m_trying = std::min(calls, m_limit > kUnbounded / 2 ? kUnbounded : m_limit * 2);
    return m_trying;
}

void BatchSize::trialEnded(qsizetype size)
{
    if (m_trying == size)
        m_trying = 0; // neither answered nor refused: tried again by a later batch
}

void BatchSize::refused(qsizetype size)
{
    if (size <= 1)
        return; // a single call's failure is its own
    if (m_trying > 0 && size == m_trying) {
        m_trying = 0;
        m_runNeeded = std::min(m_runNeeded * 2, kLongestRun); // the larger size is refused
        m_run = 0;
        return;
    }
    if (size > m_limit)
        return; // the size is below it already
    m_limit = std::max<qsizetype>(1, size / 2);
    m_proven = false;
    m_run = 0;
}

void BatchSize::answered(qsizetype size)
{
    if (m_limit == kUnbounded)
        return;
    if (size > m_limit) {
        if (size == m_trying) {
            m_trying = 0;
            m_runNeeded = kFirstRun; // the larger size is taken
        }
        m_limit = size;
        m_proven = true;
        m_run = 0;
        return;
    }
    if (size == m_limit)
        m_proven = true;
    if (size * 2 <= m_limit)
        return; // a batch that fits in half the size says nothing about it
    ++m_run;
}

} // namespace eth
