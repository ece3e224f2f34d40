#pragma once
// How many calls a JSON-RPC client puts into one batch. Unbounded until the
// node, or a gateway before it, refuses a batch (an error object, an HTTP
// error status, a body that is not the answers); then half the refused size,
// and so on down to single calls. The size that worked stays; after a run of
// answered batches at it a twice larger one is tried, so neither a gateway's
// cap nor a passing refusal (a rate limit) holds for the client's life. Each
// larger try that is refused doubles the run before the next one (up to
// kLongestRun), so a hard cap costs one refused exchange now and then.
#include <QtGlobal>

#include <limits>

namespace eth {

class BatchSize
{
public:
    static constexpr qsizetype kUnbounded = std::numeric_limits<qsizetype>::max();
    // Answered batches at the size before a larger one is tried.
    static constexpr int kFirstRun = 8;
    static constexpr int kLongestRun = 1024;

    // The most calls one batch may carry now (1: single calls).
    qsizetype limit() const { return m_limit; }
    // A batch of `size` calls was refused whole.
    void refused(qsizetype size);
    // A batch of `size` calls (or a single call) was answered.
    void answered(qsizetype size);

private:
    qsizetype m_limit = kUnbounded;
    qsizetype m_before = 0; // the size before the larger one being tried; 0 when none is
    int m_run = 0;          // batches answered at the size since it was set
    int m_runNeeded = kFirstRun;
};

} // namespace eth
