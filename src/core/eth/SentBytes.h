#pragma once
// The signed bytes of the wallet's own transactions that may have to be sent
// again, for the run: every transaction eth::TxSender signs (before it is
// sent), and those the follows read back from the stores. Transactions at
// one account's nonce on one chain (a send and the replacements asked for
// it) are one nonce group, under one key everywhere (nonceGroupKey): only the
// newest member is ever sent again, so a cancel never brings back the
// payment it replaced. The newest is the one that outbids the others (the
// highest gas price: a replacement must outbid what it replaces), never the
// one with the latest clock; of members at one price, the one remembered
// last (a start remembers stored rows in the order they were stored). While
// a group is remembered its nonce is held: a new write of the account on
// that chain takes a nonce no group holds (lowestFree, eth::chooseNonce),
// since a node that answered a transaction and then dropped it no longer
// counts it; a group that sends nothing again (sendNothingAgain) holds
// nothing, since no write of the wallet's could have it mined. The groups are indexed by chain id and account, nonces in
// order, so a send looks up only its own account's. A member leaves the
// group only when it never left the wallet (refused at its first broadcast,
// or stopped before it); once the chain ends the group (a receipt of a
// member, or its nonce taken) the whole group goes. The group is sent again
// at most once per turn, and the turns grow apart (eth::resendIfLost
// decides when).
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/SignedTransaction.h"

namespace eth {

// The one key of a nonce group: (chain id, sender, nonce), the sender in
// lower case. Every follow, memory and settling of a group uses it.
[[nodiscard]] QString nonceGroupKey(const BigInt &chainId, const QString &from, const BigInt &nonce);
[[nodiscard]] QString nonceGroupKey(const SignedTransaction &tx);

// Where a transaction was signed: its account, its nonce and the chain it
// is for (a follow is always of a named chain: followSent follows nothing
// for 0).
struct NonceGroup
{
    QString from;
    BigInt nonce;
    BigInt chainId;

    [[nodiscard]] QString key() const { return nonceGroupKey(chainId, from, nonce); }
};

class SentBytes
{
public:
    // Remembers `tx` in its group, in its place by its gas price, unless it
    // is remembered already (false then: the same bytes are that write).
    // `sentNow`: it is being sent, so its group's next turn is a gap away;
    // otherwise (read back from a store) its turn is due. Signed now at the
    // nonce of a group that sends nothing again (a write that fills that
    // nonce, a cancel or speed-up signed anew), it starts the group over:
    // the members before it are members no more and never sent again.
    static bool remember(const SignedTransaction &tx, bool sentNow);
    // It never left the wallet (refused at its first broadcast, or stopped
    // before it): it is no member (the one before it in its group, if any,
    // is the newest again).
    static void forget(const QString &hash);
    // The chain ended the group of `hash` (a receipt of one of them, or its
    // nonce taken): every member goes, with its last word (FollowWords).
    // (What reads a receipt tells MinedNonces; a nonce taken tells nothing.)
    static void endGroup(const QString &hash);
    // The bytes of `hash`, when they are the newest of their group.
    [[nodiscard]] static std::optional<SignedTransaction> newest(const QString &hash);
    // The bytes of `hash`, whichever member it is.
    [[nodiscard]] static std::optional<SignedTransaction> bytesOf(const QString &hash);
    // The lowest nonce from `lowest` on that no group of `from` (lower case)
    // on `chainId` holds (a group that sends nothing again holds none).
    [[nodiscard]] static BigInt lowestFree(const BigInt &chainId, const QString &from, const BigInt &lowest);
    // The highest gas price a member of the group `key` (nonceGroupKey)
    // pays; nothing when none is remembered. A replacement signed anew at
    // that nonce outbids it, so it is the group's newest.
    [[nodiscard]] static std::optional<BigInt> highestGasPrice(const QString &key);
    // The newest member of each group of `from` (lower case) on `chainId` at
    // a nonce from `lowest` on and below `below`, by nonce.
    [[nodiscard]] static QList<SignedTransaction> newestOfAccount(const BigInt &chainId, const QString &from,
                                                                  const BigInt &lowest, const BigInt &below);
    // The newest member of the group of any of `hashes`; nothing when none
    // of them is remembered.
    [[nodiscard]] static std::optional<SignedTransaction> newestOf(const QStringList &hashes);
    // Every member of the group of `hash` (lower case, the newest last);
    // none when it is not remembered.
    [[nodiscard]] static QStringList members(const QString &hash);
    // Takes the turn of `hash`'s group when no member of it is being sent
    // and its last turn is far enough ago: `gap` after its first sending,
    // doubling with each turn taken since, up to kLongestGapFactor times it
    // (1, 2, 4, 8, 15, 15 ... minutes for a gap of one). `force` (a start or
    // an opening) waits only a twelfth of `gap` (about 5 s) and starts the
    // gaps over. False otherwise.
    [[nodiscard]] static bool takeTurn(const QString &hash, bool force, std::chrono::milliseconds gap);
    // Takes the turn of `hash`'s group whatever its gap (a new write of the
    // account goes out behind it) when no member of it is being sent; the
    // gaps start over.
    [[nodiscard]] static bool takeTurnNow(const QString &hash);
    // When the group of `hash` takes its next turn unforced; nothing when it
    // is not remembered.
    [[nodiscard]] static std::optional<std::chrono::steady_clock::time_point> nextTurn(const QString &hash,
                                                                                       std::chrono::milliseconds gap);
    // `tx` is being sent from now until the matching doneSending
    // (TxSender::send, a re-send): its group takes no turn meanwhile, so a
    // follow that starts while the first broadcast is on its way does not
    // send it twice.
    static void startSending(const SignedTransaction &tx);
    static void doneSending(const SignedTransaction &tx);
    // Forgets everything, and what the run saw mined (MinedNonces): a new run (tests).
    static void clear();

    // The group of `key` (nonceGroupKey) sends nothing again for the run:
    // its outbidding member has no bytes the wallet can send (a start read
    // them cut short, of another row, or none), so sending any member it
    // holds could bring back a payment the user replaced. newest() answers
    // none of it, so no path sends it, and it holds no nonce (lowestFree):
    // the next write of the account fills it, or a replacement signed anew
    // there (remember). The chain still ends it. Gone with the group.
    static void sendNothingAgain(const QString &key);

    // The longest gap between two turns, in gaps (about 15 min for a 1 min gap).
    static constexpr int kLongestGapFactor = 15;
};

} // namespace eth
