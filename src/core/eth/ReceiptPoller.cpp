/*
 * Serves every open wait for a transaction receipt from one coroutine loop over a shared list.
 * wait() adds an entry and starts a round unless one is scheduled or running; round() walks a copy
 * of the list, asks for one receipt after another, and schedules its successor only while waits
 * remain. A receipt, the time limit or a lost owner ends a wait through finish(), while stopAll()
 * ends them all at once. Either way the entry's completion is resolved, which lets the suspended
 * wait() return.
 */
#include "core/eth/ReceiptPoller.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include "core/common/Async.h"
#include "core/common/Completion.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/RunEnd.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/MinedNonces.h"
#include "core/eth/Resend.h"
#include "core/eth/SentBytes.h"
#include "core/eth/SentFollow.h"

namespace eth {

// Shared by the list, a round's snapshot and the suspended wait(), so it stays valid after
// finish() takes it off the list.
struct ReceiptPoller::Entry
{
    QString rpcUrl;
    QString hash;
    // Tells a wait that never had an owner from one whose owner is gone; `owner` is null in both
    // cases.
    bool owned = false;
    QPointer<QObject> owner;
    QMetaObject::Connection ownerGone;
    std::chrono::milliseconds started{0};
    async::Completion<ReceiptEnd> done;
};

namespace {
QCoro::Task<ReceiptRead> nodeReceipt(QString rpcUrl, QString hash)
{
    co_return co_await readReceipt(JsonRpcClient(QUrl(rpcUrl)), hash);
}

// Any number other than the Success and Failed values counts as Pending, and the block stays
// empty.
QCoro::Task<ReceiptRead> statusOnly(ReceiptPoller::StatusQuery query, QString rpcUrl, QString hash)
{
    const int status = co_await query(std::move(rpcUrl), std::move(hash));
    co_return ReceiptRead{status == int(ReceiptStatus::Success)  ? ReceiptStatus::Success
                          : status == int(ReceiptStatus::Failed) ? ReceiptStatus::Failed
                                                                 : ReceiptStatus::Pending,
                          std::nullopt};
}

// A steady clock, so that setting the system time neither shortens nor stretches a wait.
std::chrono::milliseconds monotonicNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}
} // namespace

ReceiptPoller::ReceiptPoller(QObject *parent) : QObject(parent), m_query(&nodeReceipt), m_clock(&monotonicNow)
{
    run_end::at(run_end::Stage::Ending, this, [this] { stopAll(); });
}

ReceiptPoller::~ReceiptPoller()
{
    stopAll();
}

void ReceiptPoller::stopAll()
{
    // Loops over the list taken out of m_entries, so changes to m_entries while the waits resolve
    // cannot disturb it.
    for (const std::shared_ptr<Entry> &entry : std::exchange(m_entries, {})) {
        QObject::disconnect(entry->ownerGone);
        entry->done.resolve(ReceiptEnd{});
    }
}

ReceiptPoller &ReceiptPoller::shared()
{
    // Turns null when the application object deletes the poller, so the static never dangles.
    static QPointer<ReceiptPoller> poller;
    if (!poller)
        poller = new ReceiptPoller(QCoreApplication::instance());
    return *poller;
}

void ReceiptPoller::setStatusQuery(StatusQuery query)
{
    if (!query) {
        m_query = &nodeReceipt;
        return;
    }
    // statusOnly gets its own copy of the query, which a suspended call keeps even when m_query is
    // replaced meanwhile.
    m_query = [query](QString rpcUrl, QString hash) { return statusOnly(query, std::move(rpcUrl), std::move(hash)); };
}

void ReceiptPoller::setReceiptQuery(ReceiptQuery query)
{
    m_query = query ? std::move(query) : ReceiptQuery(&nodeReceipt);
}

void ReceiptPoller::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(&monotonicNow);
}

int ReceiptPoller::openCount() const
{
    return int(m_entries.size());
}

QCoro::Task<ReceiptEnd> ReceiptPoller::wait(QString rpcUrl, QString hash, QObject *owner)
{
    if (run_end::isEnding())
        co_return ReceiptEnd{ReceiptOutcome::Stopped};
    auto entry = std::make_shared<Entry>();
    entry->rpcUrl = std::move(rpcUrl);
    entry->hash = std::move(hash);
    entry->started = m_clock();
    if (owner) {
        entry->owned = true;
        entry->owner = owner;
        // Weak, so that the connection does not keep an ended entry alive for as long as the owner
        // lives.
        std::weak_ptr<Entry> weak = entry;
        entry->ownerGone = connect(owner, &QObject::destroyed, this, [this, weak] {
            if (const std::shared_ptr<Entry> gone = weak.lock())
                finish(gone, ReceiptOutcome::Stopped);
        });
    }
    m_entries.append(entry);
    // A running round schedules the next one itself when it finds entries left, so a second loop
    // never starts beside it.
    if (!m_roundScheduled && !m_roundRunning)
        scheduleRound(std::chrono::milliseconds(0));
    // Named before awaiting: the poller may be gone when this resumes.
    auto finished = entry->done.wait();
    co_return co_await finished;
}

void ReceiptPoller::finish(const std::shared_ptr<Entry> &entry, ReceiptOutcome outcome, std::optional<BigInt> block)
{
    // The owner's end, stopAll() and a receipt can meet on one entry while a query is awaited; the
    // first to resolve it wins.
    if (entry->done.isResolved())
        return;
    QObject::disconnect(entry->ownerGone);
    m_entries.removeOne(entry);
    entry->done.resolve(ReceiptEnd{outcome, std::move(block)});
}

void ReceiptPoller::scheduleRound(std::chrono::milliseconds delay)
{
    m_roundScheduled = true;
    // With `this` as context, Qt drops the call if the poller is destroyed before the timer fires.
    QTimer::singleShot(delay, this, [this] { async::startDetached(round(), QStringLiteral("Receipt Poll")); });
}

QCoro::Task<void> ReceiptPoller::round()
{
    QPointer<ReceiptPoller> self(this);
    m_roundScheduled = false;
    m_roundRunning = true;
    // A copy, because waits may be added or removed during each await below; new ones are asked in
    // the next round.
    const QList<std::shared_ptr<Entry>> snapshot = m_entries;
    for (const std::shared_ptr<Entry> &entry : snapshot) {
        if (entry->done.isResolved())
            continue;
        if (entry->owned && !entry->owner) {
            finish(entry, ReceiptOutcome::Stopped);
            continue;
        }
        // Checked before asking: with a limit of 600000 ms, a wait started at 1000 ends in the
        // first round that reaches it at 601000 or later, without another query.
        if (m_clock() - entry->started >= m_timings.limit) {
            finish(entry, ReceiptOutcome::StillPending);
            continue;
        }
        ReceiptRead read;
        try {
            read = co_await m_query(entry->rpcUrl, entry->hash);
        } catch (const std::exception &e) {
            Log::write(QStringLiteral("Fetching Status Error = ") + errorText(e));
        } catch (...) {
            Log::write(QStringLiteral("Fetching Status Error = unknown error"));
        }
        // Placed after the try block so that it also covers a query that threw; no member may be
        // touched once the poller is gone.
        if (!self)
            co_return;
        // Recorded even if the wait ended during the query: the receipt still matters to the nonce
        // group, and finish() then does nothing.
        if (read.status != ReceiptStatus::Pending) {
            // A receipt the wallet read: its nonce was mined, in its block.
            if (const std::optional<SignedTransaction> tx = SentBytes::bytesOf(entry->hash))
                MinedNonces::sawReceipt(MinedReceipt{tx->chainId, tx->from.toHex(), tx->nonce, entry->hash, read.block});
            // The chain ended its nonce group: what follows any member of it
            // reads now, so that all its rows end at once.
            QStringList group = SentBytes::members(entry->hash);
            // Added by hand so that the hash is nudged even when SentBytes lists no members for
            // it.
            group << entry->hash;
            SentBytes::endGroup(entry->hash);
            for (const QString &member : std::as_const(group))
                nudgeFollow(member);
            finish(entry, read.status == ReceiptStatus::Success ? ReceiptOutcome::Success : ReceiptOutcome::Failed,
                   read.block);
        } else if (!entry->done.isResolved()) {
            // Not mined: sent again when no node knows it (in its turn); the
            // answer ends nothing.
            (void)co_await resendIfLost(JsonRpcClient(QUrl(entry->rpcUrl)), entry->hash, false);
            if (!self)
                co_return;
        }
    }
    m_roundRunning = false;
    if (!m_entries.isEmpty())
        scheduleRound(m_timings.pause);
}

} // namespace eth
