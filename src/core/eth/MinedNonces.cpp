/*
 * Keeps one process-wide memory of the nonces seen mined per chain and account, from which the
 * next nonce is read. Receipts are added as they are seen, while a bulk set built elsewhere is
 * merged in between a begin and an end call tied by a token. When a chain is found to have gone
 * back, the nonces from a given point on are removed, their hashes marked off the chain and the
 * listeners told.
 */
#include "core/eth/MinedNonces.h"

#include <QPointer>

#include "core/common/Completion.h"

namespace eth {

namespace {
struct MinedListener
{
    QPointer<QObject> context;
    std::function<void(const QStringList &)> heard;
};

struct MinedMemory
{
    MinedNonces::Known known;
    quint64 generation = 1; // clear() starts a new one: loads of an older one are dropped
    int loading = 0;        // loads of this generation on their way
    std::optional<async::Completion<bool>> loadsDone;
    QList<MinedListener> listeners;
};

MinedMemory &minedMemory()
{
    static MinedMemory m;
    return m;
}

// The completion is taken out of the memory before it resolves, so a waiter that resumes and waits
// again gets a fresh one.
void endLoadWaits(MinedMemory &m)
{
    if (m.loadsDone)
        std::exchange(m.loadsDone, std::nullopt)->resolve(true);
}
} // namespace

void MinedNonces::Known::add(const MinedReceipt &receipt)
{
    // Receipts without a positive chain id, a non-negative nonce and a sender are ignored.
    if (receipt.chainId <= 0 || receipt.nonce < 0 || receipt.from.isEmpty())
        return;
    const QString hash = receipt.hash.toLower();
    m_accounts[{receipt.chainId, receipt.from.toLower()}][receipt.nonce] = Entry{hash, receipt.block};
    m_offChain.remove(hash);
}

void MinedNonces::Known::addOffChain(const QString &hash)
{
    m_offChain.insert(hash.toLower());
}

void MinedNonces::sawReceipt(const MinedReceipt &receipt)
{
    minedMemory().known.add(receipt);
}

std::optional<BigInt> MinedNonces::next(const BigInt &chainId, const QString &from)
{
    const auto &accounts = minedMemory().known.m_accounts;
    const auto it = accounts.find({chainId, from.toLower()});
    if (it == accounts.end() || it->second.empty())
        return std::nullopt;
    // The map is ordered, so its last key is the highest: nonces 3, 4 and 7 give 8, whatever the
    // gaps.
    return it->second.rbegin()->first + 1;
}

QList<MinedReceipt> MinedNonces::receiptsFrom(const BigInt &chainId, const QString &from, const BigInt &lowest)
{
    QList<MinedReceipt> out;
    const auto &accounts = minedMemory().known.m_accounts;
    const auto it = accounts.find({chainId, from.toLower()});
    if (it == accounts.end())
        return out;
    for (auto at = it->second.lower_bound(lowest); at != it->second.end(); ++at)
        out.append(MinedReceipt{chainId, it->first.second, at->first, at->second.hash, at->second.block});
    return out;
}

QStringList MinedNonces::wentBack(const BigInt &chainId, const QString &from, const BigInt &lowest)
{
    MinedMemory &m = minedMemory();
    QStringList hashes;
    auto &accounts = m.known.m_accounts;
    const auto it = accounts.find({chainId, from.toLower()});
    if (it == accounts.end())
        return hashes;
    auto &nonces = it->second;
    for (auto at = nonces.lower_bound(lowest); at != nonces.end(); at = nonces.erase(at)) {
        hashes << at->second.hash;
        m.known.m_offChain.insert(at->second.hash);
    }
    if (nonces.empty())
        accounts.erase(it);
    if (hashes.isEmpty())
        return hashes;
    // Iterates over a copy, since a listener may register another and change the list during the
    // loop.
    const QList<MinedListener> listeners = m.listeners;
    for (const MinedListener &listener : listeners)
        if (listener.context)
            listener.heard(hashes);
    return hashes;
}

bool MinedNonces::isOffChain(const QString &hash)
{
    return minedMemory().known.m_offChain.contains(hash.toLower());
}

void MinedNonces::onWentBack(QObject *context, std::function<void(const QStringList &)> listener)
{
    QList<MinedListener> &listeners = minedMemory().listeners;
    listeners.removeIf([](const MinedListener &l) { return !l.context; });
    listeners.append(MinedListener{context, std::move(listener)});
}

quint64 MinedNonces::beginLoad()
{
    MinedMemory &m = minedMemory();
    ++m.loading;
    return m.generation;
}

void MinedNonces::endLoad(quint64 token, Known known)
{
    MinedMemory &m = minedMemory();
    // clear() has moved the generation on and reset the count, so a stale load must not lower it:
    // token 1 against generation 2 returns here.
    if (token != m.generation)
        return;
    // What the run saw meanwhile (few) goes over what was loaded (many).
    Known &now = m.known;
    for (auto &[account, nonces] : now.m_accounts)
        for (auto &[nonce, entry] : nonces) {
            // A receipt seen in this run outranks an off-chain mark that came with the load.
            known.m_offChain.remove(entry.hash);
            known.m_accounts[account][nonce] = std::move(entry);
        }
    known.m_offChain.unite(now.m_offChain);
    std::swap(now, known);
    if (--m.loading <= 0) {
        m.loading = 0;
        endLoadWaits(m);
    }
}

QCoro::Task<void> MinedNonces::loaded()
{
    MinedMemory &m = minedMemory();
    if (m.loading == 0)
        co_return;
    if (!m.loadsDone)
        m.loadsDone.emplace();
    // Held as a copy because the memory drops its own before resolving; callers waiting on the
    // same loads share one completion.
    const async::Completion<bool> done = *m.loadsDone;
    (void)co_await done.wait();
}

void MinedNonces::clear()
{
    MinedMemory &m = minedMemory();
    m.known = Known();
    ++m.generation;
    m.loading = 0;
    // Waiters on the dropped loads are released here, as endLoad returns early for those.
    endLoadWaits(m);
}

} // namespace eth
