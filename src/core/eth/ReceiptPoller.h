#pragma once
// The one receipt poller of the wallet: every module that waits for a sent
// transaction to be mined waits here. One round asks the node of each open
// wait for its receipt; the next round follows a pause (about 1.5 s). A
// query that fails counts as "not mined yet". A wait ends with the receipt's
// success or failure, or with StillPending once the limit (10 minutes) has
// passed, never guessing success or failure; it ends as Stopped, and is asked
// about no more, when its owner is destroyed, the poller goes or the run
// ends (run_end: then a new wait is Stopped at once). A wait whose
// transaction no node knows sends it again at a growing gap
// (eth::resendIfLost); what the node answers to that ends nothing.
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/ChainQueries.h"

namespace eth {

enum class ReceiptOutcome {
    Success,
    Failed,
    StillPending,
    Stopped,
};

// How a wait ended; reads as its outcome.
struct ReceiptEnd
{
    ReceiptOutcome outcome = ReceiptOutcome::Stopped;
    std::optional<BigInt> block = std::nullopt; // Success, Failed: the block its receipt names, when it names one
    // Failed without a receipt of its own: another transaction (a cancel)
    // took its nonce.
    bool replaced = false;

    operator ReceiptOutcome() const { return outcome; }
};

class ReceiptPoller : public QObject
{
    Q_OBJECT
public:
    struct Timings
    {
        std::chrono::milliseconds pause{1500};
        std::chrono::milliseconds limit{std::chrono::minutes(10)};
    };
    // 0 not mined, 1 success, 2 failure; a throw counts as 0.
    using StatusQuery = std::function<QCoro::Task<int>(QString rpcUrl, QString hash)>;
    // The same with the block its receipt names.
    using ReceiptQuery = std::function<QCoro::Task<ReceiptRead>(QString rpcUrl, QString hash)>;
    // Time since some fixed point; the limit is measured on it.
    using Clock = std::function<std::chrono::milliseconds()>;

    explicit ReceiptPoller(QObject *parent = nullptr);
    // Ends every open wait as Stopped.
    ~ReceiptPoller() override;
    // The same, keeping the poller.
    void stopAll();

    // The poller of the run (made on first use, owned by the application).
    static ReceiptPoller &shared();

    // Defaults: the real timings, "eth_getTransactionReceipt" on the node,
    // a monotonic clock. Tests change them.
    void setTimings(Timings timings) { m_timings = timings; }
    Timings timings() const { return m_timings; }
    void setStatusQuery(StatusQuery query); // (no block known then)
    void setReceiptQuery(ReceiptQuery query);
    void setClock(Clock clock);

    // Completes when the receipt of `hash` on the node at `rpcUrl` says how
    // it ended (its nonce group then ends in SentBytes, its nonce is one the
    // wallet saw mined (MinedNonces) where SentBytes knows its bytes, and the
    // follows of any of its members read at once: eth::nudgeFollow), when the limit has
    // passed, or (Stopped) when `owner` is destroyed first. Without an owner the wait
    // lasts as long as the poller.
    [[nodiscard]] QCoro::Task<ReceiptEnd> wait(QString rpcUrl, QString hash, QObject *owner = nullptr);

    // Waits still open.
    int openCount() const;

private:
    struct Entry;
    void finish(const std::shared_ptr<Entry> &entry, ReceiptOutcome outcome, std::optional<BigInt> block = {});
    void scheduleRound(std::chrono::milliseconds delay);
    QCoro::Task<void> round();

    Timings m_timings;
    ReceiptQuery m_query;
    Clock m_clock;
    QList<std::shared_ptr<Entry>> m_entries;
    bool m_roundScheduled = false;
    bool m_roundRunning = false;
};

} // namespace eth
