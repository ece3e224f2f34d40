#include "core/eth/NonceTurns.h"

#include <QCoreApplication>
#include <QTimer>

#include <map>
#include <utility>
#include <vector>

#include "core/common/Completion.h"

namespace eth {

namespace detail {
struct TurnSlot
{
    std::pair<BigInt, QString> account;
    QString hash; // once signed
    bool ended = false;
    std::weak_ptr<TurnSlot> before;
    std::vector<async::Completion<bool>> waiters; // true: it ended; false: a waiter's bound passed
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

void NonceTurn::end() const
{
    if (!m_slot || m_slot->ended)
        return;
    m_slot->ended = true;
    for (async::Completion<bool> &waiter : std::exchange(m_slot->waiters, {}))
        waiter.resolve(true);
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
    if (!before || before->ended)
        co_return NonceTurn(slot);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    QString told;
    while (!before->ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        if (const QString holder = holderBefore(before); listener && !holder.isEmpty() && holder != told)
            listener(told = holder);
        async::Completion<bool> woken;
        before->waiters.push_back(woken);
        QTimer::singleShot(left, QCoreApplication::instance(), [woken]() mutable { woken.resolve(false); });
        if (!co_await woken.wait())
            break; // its bound passed: this write goes on
    }
    if (listener && !told.isEmpty())
        listener(QString());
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
