#pragma once
// The signed bytes of the wallet's own transactions that may have to be sent
// again, for the run: every transaction eth::TxSender signs (before it is
// sent), and those the follows read back from the stores. Of several
// transactions at one account's nonce on one chain (a send and the
// replacements asked for it) only the newest is ever sent again, and a
// group is sent again at most once per turn (eth::resendIfLost decides when).
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

#include "core/eth/SignedTransaction.h"

namespace eth {

class SentBytes
{
public:
    // Remembers `tx` as the newest of its group unless it is remembered
    // already. `sentNow`: it is being sent, so its group's next turn is a
    // gap away; otherwise (read back from a store) its turn is due.
    static void remember(const SignedTransaction &tx, bool sentNow);
    // Settled or refused: it is sent no more (the one before it in its
    // group, if any, is the newest again).
    static void forget(const QString &hash);
    // The bytes of `hash`, when they are the newest of their group.
    [[nodiscard]] static std::optional<SignedTransaction> newest(const QString &hash);
    // The one of `hashes` (one group) whose bytes are the newest of the
    // group; nothing when the group's newest is none of them.
    [[nodiscard]] static std::optional<SignedTransaction> newestOf(const QStringList &hashes);
    // Takes the turn of `hash`'s group when its last turn is `gap` or more
    // ago (`force`: a twelfth of it, about 5 s) and no member of it is being
    // sent; false otherwise.
    [[nodiscard]] static bool takeTurn(const QString &hash, bool force, std::chrono::milliseconds gap);
    // `tx` is being sent from now until the matching doneSending
    // (TxSender::broadcast): its group takes no turn meanwhile, so a follow
    // that starts while the first broadcast is on its way does not send it
    // twice.
    static void startSending(const SignedTransaction &tx);
    static void doneSending(const SignedTransaction &tx);
    // Forgets everything (tests).
    static void clear();
};

} // namespace eth
