#pragma once
// Whether the chain still holds what the wallet saw mined. The floor of a
// new write's nonce (eth::chooseNonce) is one past the highest nonce whose
// receipt the wallet read (MinedNonces); a chain that went back (a reorg, a
// local network started afresh under the same chain id) no longer holds the
// newest of them, and a floor kept above it would sign every later write
// behind an empty nonce, for good. A node whose latest block is at or past
// the block a receipt named, and that has no receipt for it, shows that the
// chain went back; so does a chain whose latest block stands still below
// that block on reads some time apart (the follows' rule, TakenNonce:
// nothing is ahead of it to catch up with). A node that is only behind (its
// latest block below that block, and moving) changes nothing.
#include <QCoroTask>
#include <QString>

#include "core/common/BigInt.h"
#include "core/eth/JsonRpcClient.h"

namespace eth {

// Before a new write of `from` on `chainId` takes its nonce from the node's
// pending count `counted` (TxSender::send, then chooseNonce). Only when the
// count is below the floor (so an ordinary write asks nothing more): the
// receipts of the floor's nonces from `counted` on are looked up on the node
// (fewest lookups: a chain holds an account's nonces in order) and, from the
// lowest one it no longer holds, they are forgotten and told off the chain
// (MinedNonces::wentBack), so the floor falls to what the chain still
// holds. Waits for the store's knowledge first (MinedNonces::loaded), and
// at most TxSender::waitBound() for a node behind those blocks. A lookup
// that fails tells nothing: the floor stays. Never throws.
[[nodiscard]] QCoro::Task<void> lowerFloorIfChainWentBack(JsonRpcClient client, BigInt chainId, QString from,
                                                          BigInt counted);

} // namespace eth
