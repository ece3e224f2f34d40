#pragma once
// Hands a stream of items to the UI thread's handlers by time, not by count:
// one turn of the event loop spends about kTurnBudget on them, whatever one
// item costs its handler. A count alone did not: 500 socket messages whose
// handler took 20 us each held the window for 50 ms. The pace learns an
// item's cost from the calls made so far and says how many the next call
// may take so that it fits in a quarter of the budget (a turn ends once the
// budget is spent, so one call more at most); it grows at most twofold per
// call, so a handler that gets dearer costs one long call at most.
#include <QtGlobal>

#include <chrono>

class HandOverPace
{
public:
    static constexpr std::chrono::nanoseconds kTurnBudget = std::chrono::milliseconds(4);

    // At most `most` items in one call.
    explicit HandOverPace(qsizetype most) : m_most(most) {}

    // The items the next call may take (at least one).
    qsizetype next() const { return m_next; }
    // A call took `items` in `elapsed`.
    void took(qsizetype items, std::chrono::nanoseconds elapsed);

private:
    qsizetype m_most;
    qsizetype m_next = 8;
};
