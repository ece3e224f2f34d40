#pragma once
// How many calls a JSON-RPC client puts into one batch. Unbounded until the
// node, or a gateway before it, refuses a batch for its size; then half the
// refused size, and so on down to single calls. A size is tried by one
// exchange before the rest of a batch goes at it: after a refusal the first
// part alone goes at the halved size (proven() once it is answered), and
// after a run of answered batches at a size the first part of the next
// larger batch alone tries twice that size (startTrial), the other parts
// waiting for its answer. Each larger try that is refused doubles the run
// before the next one (up to kLongestRun), so neither a gateway's cap nor a
// cap that was lifted holds for the client's life, and a hard cap costs one
// refused exchange now and then. A rate limit says nothing about the size.
#include <QtGlobal>

#include <limits>
#include <optional>

namespace eth {

class BatchSize
{
public:
    static constexpr qsizetype kUnbounded = std::numeric_limits<qsizetype>::max();
    // Answered batches at the size before a larger one is tried.
    static constexpr int kFirstRun = 8;
    static constexpr int kLongestRun = 1024;

    // The most calls one batch carries now (1: single calls).
    qsizetype limit() const { return m_limit; }
    // A batch of limit() calls has been answered since the size was set (a
    // single call always is): the parts of a batch may all go at it at once.
    bool proven() const { return m_proven || m_limit == 1 || m_limit == kUnbounded; }
    // The size the first part of a batch of `calls` tries, when a larger one
    // is due (a run of answered batches at the size, the batch larger than
    // it, no other part trying one). Its answer or refusal is reported as
    // any other (answered, refused); trialEnded when it brought neither.
    std::optional<qsizetype> startTrial(qsizetype calls);
    void trialEnded(qsizetype size);
    // A batch of `size` calls was refused for its size.
    void refused(qsizetype size);
    // A batch of `size` calls (or a single call) was answered.
    void answered(qsizetype size);

private:
    qsizetype m_limit = kUnbounded;
    bool m_proven = false;
    qsizetype m_trying = 0; // the size a part is trying now; 0 when none is
    int m_run = 0;          // batches answered at the size since it was set
    int m_runNeeded = kFirstRun;
};

} // namespace eth
