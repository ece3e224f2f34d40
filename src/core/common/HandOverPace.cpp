/*
 * Turns the measured time of one call into the size of the next.
 */
#include "core/common/HandOverPace.h"

#include <algorithm>

void HandOverPace::took(qsizetype items, std::chrono::nanoseconds elapsed)
{
    if (items <= 0)
        return;
    const qint64 perItem = std::max<qint64>(1, elapsed.count() / items);
    const qint64 fits = std::max<qint64>(1, (kTurnBudget.count() / 4) / perItem);
    // At 20 us an item 50 would fit into 1 ms, but after a call of 8 the doubling limit gives 16.
    m_next = qsizetype(std::clamp<qint64>(fits, 1, std::min<qint64>(m_most, std::max(items, m_next) * 2)));
}
