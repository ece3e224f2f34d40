#pragma once
// Following a transaction of the wallet's own whose end is not known (a send
// an earlier run left pending, one whose broadcast answer was lost, one whose
// receipt wait gave up): its receipt decides, whenever it comes. It
// is called failed without a receipt only once the chain shows that it can
// no longer be mined: the account's mined transaction count has passed its
// nonce (another transaction took it) while there is no receipt for it, seen
// on several reads some time apart. One node's single answer never decides:
// a lagging node, or an endpoint served by several nodes, may not know a
// transaction that is pooled or mined elsewhere. While no node knows it and
// its nonce is open, its signed bytes (eth::SentBytes) are sent again: at
// the follow's first read, at each nudge (an opening that waits for it) and
// about once a minute (eth::resendIfLost); a re-send the node refuses ends
// the follow.
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>

#include "core/common/BigInt.h"

namespace eth {

enum class SentEnd {
    Success,    // its receipt says it succeeded
    Failed,     // its receipt says it failed
    NonceTaken, // no receipt, and its nonce was taken by another transaction
    Stopped,    // the owner went first, or the run ended (run_end)
    Refused,    // sent again and refused by the node: it never reached the chain
};

struct SentFollowTimings
{
    std::chrono::milliseconds firstPause{1500};                      // between the first reads
    std::chrono::milliseconds longestPause{std::chrono::minutes(5)}; // each pause doubles up to this
    int settleReads = 3;                                             // reads in a row that see the nonce taken
    std::chrono::milliseconds settleSpan{std::chrono::seconds(30)};  // ... the first and last this far apart
};

// The timings every follow uses (tests shorten them).
SentFollowTimings &sentFollowTimings();

// How a follow ended: Success or Failed by the receipt of `mined`,
// NonceTaken when none has a receipt and another transaction took the nonce,
// Refused when the re-send of `refused` was refused (with the node's
// `refusal`), Stopped.
struct FollowEnd
{
    SentEnd end = SentEnd::Stopped;
    QString mined;   // the hash whose receipt decided; "" otherwise
    QString refused; // Refused: the hash the node refused
    QString refusal; // Refused: the node's error text
};

// Follows `hash`, sent from `from` with `nonce`, on the node at `rpcUrl`
// until it ends; Stopped once `owner` is gone (never when none is given) or
// the run ends. A read that fails tells nothing: the next one asks again.
[[nodiscard]] QCoro::Task<FollowEnd> followSent(QString rpcUrl, QString hash, QString from, BigInt nonce,
                                                QPointer<QObject> owner);

// followSent for several transactions of one account at one nonce (a send and
// the replacements asked for it): only one of them can be mined, the first
// receipt found decides, and only the newest of them is sent again.
[[nodiscard]] QCoro::Task<FollowEnd> followSharedNonce(QString rpcUrl, QStringList hashes, QString from, BigInt nonce,
                                                       QPointer<QObject> owner);

// Wakes the follows of `hash` for a read now, with a re-send when no node
// knows it (an opening that waits for it).
void nudgeFollow(const QString &hash);

} // namespace eth
