#include "core/eth/NonceTurns.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimer>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/common/Completion.h"

namespace eth {

namespace detail {
struct TurnSlot
{
    std::pair<BigInt, QString> account;
    QString hash;       // once signed
    bool taken = false; // it has its turn: the write before it ended, or its bound passed
    bool ended = false;
    std::weak_ptr<TurnSlot> before;
    // Woken with true when it takes its turn or ends; false: a waiter's bound passed.
    std::vector<async::Completion<bool>> waiters;
};

struct RegisteredListener
{
    std::pair<BigInt, QString> account;
    TurnListener listener;
    bool taken = false;
};
} // namespace detail

namespace {
using detail::TurnSlot;

// The last write in line of each (chain id, lower-case account).
std::map<std::pair<BigInt, QString>, std::weak_ptr<TurnSlot>> &lines()
{
    static std::map<std::pair<BigInt, QString>, std::weak_ptr<TurnSlot>> last;
    return last;
}

using detail::RegisteredListener;

// The listeners registered for each (chain id, lower-case account), in order.
std::map<std::pair<BigInt, QString>, std::vector<std::shared_ptr<RegisteredListener>>> &registered()
{
    static std::map<std::pair<BigInt, QString>, std::vector<std::shared_ptr<RegisteredListener>>> listeners;
    return listeners;
}

// The write that holds the turn `slot` waits for: the nearest one before it
// that was signed (one still waiting itself has no hash yet).
QString holderBefore(const std::shared_ptr<TurnSlot> &slot)
{
    for (std::shared_ptr<TurnSlot> at = slot; at; at = at->before.lock())
        if (!at->hash.isEmpty() && !at->ended)
            return at->hash;
    return QString();
}
} // namespace

void NonceTurn::signedAs(const QString &hash) const
{
    if (m_slot)
        m_slot->hash = hash.toLower();
}

namespace {
// The write `slot` has its turn: the one behind it waits for its answer from
// now, its bound counted again.
void takeTurn(const std::shared_ptr<TurnSlot> &slot)
{
    slot->taken = true;
    for (async::Completion<bool> &waiter : std::exchange(slot->waiters, {}))
        waiter.resolve(true);
}
} // namespace

void NonceTurn::end() const
{
    if (!m_slot || m_slot->ended)
        return;
    m_slot->ended = true;
    takeTurn(m_slot);
    auto &all = lines();
    if (const auto line = all.find(m_slot->account); line != all.end() && line->second.lock() == m_slot)
        all.erase(line);
}

QCoro::Task<NonceTurn> awaitNonceTurn(BigInt chainId, QString from, std::chrono::milliseconds bound, TurnListener listener)
{
    auto slot = std::make_shared<TurnSlot>();
    slot->account = {std::move(chainId), from.toLower()};
    std::weak_ptr<TurnSlot> &last = lines()[slot->account];
    const std::shared_ptr<TurnSlot> before = last.lock();
    slot->before = before;
    last = slot;
    // A wait that is dropped (its write gone) holds up no write behind it.
    const auto dropped = qScopeGuard([slot] {
        if (!slot->taken)
            NonceTurn(slot).end();
    });
    // The bound runs once the write just before it has its own turn, and
    // from then: a write never chooses while that one's first broadcast is
    // out, whoever waited longer. (That write's own wait is bounded so.)
    std::optional<std::chrono::steady_clock::time_point> deadline;
    QString told;
    while (before && !before->ended) {
        const auto now = std::chrono::steady_clock::now();
        if (before->taken && !deadline)
            deadline = now + bound;
        const auto left = deadline ? std::chrono::ceil<std::chrono::milliseconds>(*deadline - now)
                                   : std::chrono::milliseconds::max();
        if (left.count() <= 0)
            break; // its bound passed: this write goes on
        if (const QString holder = holderBefore(before); listener && !holder.isEmpty() && holder != told)
            listener(told = holder);
        // Woken when the write before it takes its turn or ends, or when this
        // write's bound may have passed (read again above).
        async::Completion<bool> woken;
        before->waiters.push_back(woken);
        if (deadline)
            QTimer::singleShot(left, QCoreApplication::instance(), [woken]() mutable { woken.resolve(false); });
        (void)co_await woken.wait();
    }
    if (listener && !told.isEmpty())
        listener(QString());
    takeTurn(slot);
    co_return NonceTurn(slot);
}

TurnListenerRegistration::TurnListenerRegistration(BigInt chainId, const QString &from, TurnListener listener)
    : m_entry(std::make_shared<RegisteredListener>())
{
    m_entry->account = {std::move(chainId), from.toLower()};
    m_entry->listener = std::move(listener);
    registered()[m_entry->account].push_back(m_entry);
}

TurnListenerRegistration::~TurnListenerRegistration()
{
    auto &all = registered();
    const auto line = all.find(m_entry->account);
    if (line == all.end())
        return;
    std::erase(line->second, m_entry);
    if (line->second.empty())
        all.erase(line);
}

TurnListener takeTurnListener(const BigInt &chainId, const QString &from)
{
    auto &all = registered();
    const auto line = all.find({chainId, from});
    if (line == all.end())
        return {};
    for (const std::shared_ptr<RegisteredListener> &entry : line->second)
        if (!entry->taken) {
            entry->taken = true;
            return entry->listener;
        }
    return {};
}

} // namespace eth
