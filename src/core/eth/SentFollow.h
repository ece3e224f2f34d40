#pragma once
// Following a transaction of the wallet's own whose end is not known (a send
// an earlier run left pending, one whose broadcast answer was lost, one whose
// receipt wait gave up): its receipt decides, whenever it comes. It
// is called failed without a receipt only once the chain shows that it can
// no longer be mined: the account's mined transaction count has passed its
// nonce (another transaction took it) while there is no receipt for it, seen
// on several reads some time apart. One node's single answer never decides:
// a lagging node, or an endpoint served by several nodes, may not know a
// transaction that is pooled or mined elsewhere.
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

// Follows `hash`, sent from `from` with `nonce`, on the node at `rpcUrl`
// until it ends; Stopped once `owner` is gone (never when none is given) or
// the run ends. A read that fails tells nothing: the next one asks again.
[[nodiscard]] QCoro::Task<SentEnd> followSent(QString rpcUrl, QString hash, QString from, BigInt nonce,
                                              QPointer<QObject> owner);

// How transactions that share one nonce ended: Success or Failed by the
// receipt of `mined` (one of them), NonceTaken when none has a receipt and
// another transaction took the nonce, Stopped.
struct SharedNonceEnd
{
    SentEnd end = SentEnd::Stopped;
    QString mined; // the hash whose receipt decided; "" otherwise
};

// followSent for several transactions of one account at one nonce (a send
// and the replacements asked for it): only one of them can be mined, and the
// first receipt found decides.
[[nodiscard]] QCoro::Task<SharedNonceEnd> followSharedNonce(QString rpcUrl, QStringList hashes, QString from, BigInt nonce,
                                                            QPointer<QObject> owner);

} // namespace eth
