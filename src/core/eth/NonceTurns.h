#pragma once
// Nonces of one account on one chain are handed out one at a time: a new
// write's nonce is chosen only once the write before it (the same account,
// the same chain) has its first broadcast's answer, so that a write the node
// refuses there leaves no hole under a later one. A write holds its turn from
// the choice of its nonce to that answer (TxSender::send). The wait for it is
// bounded (TxSender::waitBound()), counted from when the write just before
// it takes its own turn, so that a write never chooses while that one's
// first broadcast is out; past it the write goes on and chooses (what it then
// goes past is followed, and a hole a later refusal leaves is filled by the
// next write: eth::chooseNonce). A write that gives its own nonce (a
// speed-up, a cancel) takes no turn.
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "core/common/BigInt.h"

namespace eth {

// Told when a write has to wait for its turn, with the hash of the write
// before it that holds it, and with "" once its turn came.
using TurnListener = std::function<void(const QString &before)>;

namespace detail {
struct TurnSlot;
struct RegisteredListener;
} // namespace detail

// A write's place in its account's line. Copies share it.
class NonceTurn
{
public:
    NonceTurn() = default;
    explicit NonceTurn(std::shared_ptr<detail::TurnSlot> slot) : m_slot(std::move(slot)) {}
    // The write holding the turn was signed as `hash` (what a write behind
    // it is told it waits for).
    void signedAs(const QString &hash) const;
    // Its first broadcast was answered (or it ended before): the next write
    // of the account chooses now.
    void end() const;

private:
    std::shared_ptr<detail::TurnSlot> m_slot;
};

// Waits until the write before this one of `from` (lower case) on
// `chainId` has ended its turn, at most `bound` from when that write took its
// own turn (from now when it has it already), telling `listener` (when given)
// what it waits for; answers this write's turn, which it holds until
// NonceTurn::end.
[[nodiscard]] QCoro::Task<NonceTurn> awaitNonceTurn(BigInt chainId, QString from, std::chrono::milliseconds bound,
                                                    TurnListener listener);

// While it lives, the next write of `from` (any case) on `chainId` that
// takes its turn without a listener of its own (BroadcastHooks::waitsForTurn)
// tells `listener`: the flows register the screen's listener as a write
// starts, before the core call that signs it (which may read the chain
// first). The registrations of one account are taken in the order they
// were made, each by one write.
class TurnListenerRegistration
{
public:
    TurnListenerRegistration(BigInt chainId, const QString &from, TurnListener listener);
    ~TurnListenerRegistration();
    TurnListenerRegistration(const TurnListenerRegistration &) = delete;
    TurnListenerRegistration &operator=(const TurnListenerRegistration &) = delete;

private:
    std::shared_ptr<detail::RegisteredListener> m_entry;
};

// The listener registered first for `from` (lower case) on `chainId` that no
// write took yet, which this write takes; none when there is none.
[[nodiscard]] TurnListener takeTurnListener(const BigInt &chainId, const QString &from);

} // namespace eth
