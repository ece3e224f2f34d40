#pragma once
// Sending a followed transaction again. A transaction that no node knows may
// never have left (a refused connection, a wallet stopped between the disk
// write and the broadcast) or may have been dropped from a node's pool; its
// signed bytes (eth::SentBytes) are sent again, the same bytes, which can be
// paid only once. So every write ends: mined, replaced (its nonce taken), or
// refused on a re-send.
#include <QCoroTask>
#include <QString>

#include <chrono>

#include "core/eth/JsonRpcClient.h"

namespace eth {

// The least time between two sendings of one transaction's group while it is
// followed (about a minute; tests shorten it).
std::chrono::milliseconds &resendGap();

struct ResendAnswer
{
    enum class End {
        Skipped, // not its turn, no bytes, the node knows it, or its nonce passed
        Sent,    // sent again (answered or not)
        Refused, // the node refused it (TxSender::broadcast): it is sent no more
    };
    End end = End::Skipped;
    QString refusal; // Refused: the node's error text
};

// Sends `hash` again on `node` when all of these hold: its bytes are the
// newest of its group (SentBytes::newest), it is its group's turn (`force`:
// at a start or an opening; otherwise resendGap() after the last one), the
// node does not know the hash ("eth_getTransactionByHash"), and the
// account's mined count ("eth_getTransactionCount" at "latest") has not
// passed its nonce. A read that fails sends nothing. Never throws.
[[nodiscard]] QCoro::Task<ResendAnswer> resendIfLost(JsonRpcClient node, QString hash, bool force);

} // namespace eth
