#pragma once
// Sending a followed transaction again. A transaction that no node knows may
// never have left (a refused connection, a wallet stopped between the disk
// write and the broadcast) or may have been dropped from a node's pool; its
// signed bytes (eth::SentBytes) are sent again, the same bytes, which can be
// paid only once. Once a write has left, only the chain ends it: the answer
// to a re-send, whatever it says (a named rejection, a rate limit, a wrong
// chain, a time-out), ends nothing. It is logged and kept as the write's
// last word (eth::FollowWords), and the bytes are sent again later.
#include <QCoroTask>
#include <QString>

#include <chrono>

#include "core/common/BigInt.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/SignedTransaction.h"

namespace eth {

// The first gap between two sendings of one nonce group while it is
// followed (about a minute; tests shorten it). It doubles with each re-send
// up to SentBytes::kLongestGapFactor times it (about 15 minutes), and starts
// over at a start or an opening.
std::chrono::milliseconds &resendGap();

struct ResendAnswer
{
    enum class End {
        Skipped,    // not its turn, no bytes, not the newest, the node knows it, its nonce passed, or a read failed
        Sent,       // sent again; `word` is the node's answer
        OtherChain, // the node serves another chain than the bytes': nothing sent there
    };
    End end = End::Skipped;
    QString word; // Sent: the node's answer in short ("" when it took the bytes); OtherChain: why not sent
};

// Sends `hash` again on `node` when all of these hold: its bytes are the
// newest of its group (SentBytes::newest), it is its group's turn (`force`:
// at a start or an opening; otherwise SentBytes::takeTurn's growing gap),
// the node serves the bytes' chain ("eth_chainId"), it does not hold the
// transaction (eth::holdsTransaction), and the account's mined count has not
// passed its nonce (the count is kept for the words: eth::ReadCounts). A
// read that fails sends nothing. Its calls end within TxSender::waitBound(),
// waits at the node's rate gate included. After a sending, a read that
// failed and a node of another chain, every member of the group gets its
// last word (eth::FollowWords) and the next turn: a refusal when the node's
// answer to the bytes names a rejection (eth::namesRejection); "rate limited
// (...)", an HTTP status, a failed connection or no answer in time as a try
// that never reached the node, which refuses nothing; any other answer as
// it is. Never throws.
[[nodiscard]] QCoro::Task<ResendAnswer> resendIfLost(JsonRpcClient node, QString hash, bool force);
// resendIfLost whatever the turn of `hash`'s group (SentBytes::takeTurnNow).
[[nodiscard]] QCoro::Task<ResendAnswer> resendNow(JsonRpcClient node, QString hash);

// Before `next`, a new write of the wallet's own at a nonce it chose, leaves
// for `node`: the followed groups of its account on its chain that the node
// does not count (from `counted`, its pending count, up to below `next`'s
// nonce) are sent again first, each its newest member, at once (resendNow),
// so that the chain can mine them before it, in order, when a node forgot
// them. Never throws.
[[nodiscard]] QCoro::Task<void> resendBehind(JsonRpcClient node, SignedTransaction next, BigInt counted);

} // namespace eth
