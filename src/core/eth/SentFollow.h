#pragma once
// Following a transaction of the wallet's own whose end is not known (a send
// an earlier run left pending, one whose broadcast answer was lost, one whose
// receipt wait gave up): only the chain ends it. Its receipt decides,
// whenever it comes. Without a receipt it ends only once the chain shows
// that it can no longer be mined: the account's mined transaction count has
// passed its nonce (another transaction took it) while there is no receipt
// for any of the transactions followed, seen on several reads some time
// apart (TakenNonce, the wallet's one rule for it). One node's single answer
// never decides: a lagging node, or an endpoint served by several nodes, may
// not know a transaction that is pooled or mined elsewhere. While no node
// knows it and its nonce is open, the newest signed bytes of its nonce group
// (eth::SentBytes) are sent again: at the follow's first read, at each nudge
// (an opening that waits for it) and then at a growing gap
// (eth::resendIfLost). What a node answers to a re-send ends nothing.
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/SentBytes.h"

namespace eth {

enum class SentEnd {
    Success,    // its receipt says it succeeded
    Failed,     // its receipt says it failed
    NonceTaken, // no receipt, and its nonce was taken by another transaction
    Stopped,    // the owner went first, or the run ended (run_end)
    // Never followed: no node of the wallet serves the chain it was signed
    // for (a remembered entry's, flows::followRemembered); its entry goes
    Unfollowable,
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

// The one rule for "its nonce was taken": the account's mined count past
// the nonce with no receipt for any transaction followed, on
// sentFollowTimings().settleReads reads in a row whose first and last are
// settleSpan or more apart. A read that shows the nonce open starts over; a
// read that failed is no read.
class TakenNonce
{
public:
    // One read of the chain; true once the rule holds.
    bool seen(bool taken, std::chrono::steady_clock::time_point at);

private:
    int m_reads = 0;
    std::chrono::steady_clock::time_point m_first;
};

// How a follow ended: Success or Failed by the receipt of `mined`,
// NonceTaken when none has a receipt and another transaction took the nonce,
// Stopped. Every end the chain made (Success, Failed, NonceTaken) ends the
// nonce group in SentBytes (its bytes and its last words go); only a receipt
// the follow read tells MinedNonces that its nonce was mined.
struct FollowEnd
{
    SentEnd end = SentEnd::Stopped;
    QString mined;                              // the hash whose receipt decided; "" otherwise
    std::optional<BigInt> block = std::nullopt; // the block that receipt names, when it names one
};

// Follows `hash`, signed `at`, on the node at `rpcUrl` until the chain ends
// it; Stopped once `owner` is gone (never when none is given) or the run
// ends. A read that fails tells nothing: the next one asks again. A node
// that serves another chain than `at.chainId` tells nothing either (nor is it
// read at a watching screen's pace); without a chain id (0) nothing is
// followed: Stopped at once.
[[nodiscard]] QCoro::Task<FollowEnd> followSent(QString rpcUrl, QString hash, NonceGroup at, QPointer<QObject> owner);

// followSent for several transactions of one nonce group (a send and the
// replacements asked for it): only one of them can be mined, the first
// receipt found decides, and only the newest of the group is sent again.
[[nodiscard]] QCoro::Task<FollowEnd> followSharedNonce(QString rpcUrl, QStringList hashes, NonceGroup at,
                                                       QPointer<QObject> owner);

// Wakes the follows of `hash` for a read now, with a re-send when no node
// knows it (an opening that waits for it).
void nudgeFollow(const QString &hash);

// `replacement`, a cancel of the held write `hash` sent at its nonce, joined
// its group: a follow of `hash` reads the cancel's receipt too and, once it
// is mined, ends NonceTaken at once (another transaction took the nonce),
// without the reads some time apart. Wakes those follows for a read now.
void joinFollow(const QString &hash, const QString &replacement);

} // namespace eth
