#pragma once
// The one signed-write pipeline of the wallet: coin transfers, replacements,
// token transfers and contract writes all go through send(). Every write is
// made for the chain of the chain row the caller holds; the node is never
// asked which chain to sign for, only checked against it.
#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/Address.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/NonceTurns.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/SignedTransaction.h"

namespace eth {

// What the one who asked for a write learns of its transaction between
// signing and sending, so that it can keep a record that outlives the wallet
// being stopped right then.
struct BroadcastHooks
{
    // Awaited after signing, before "eth_sendRawTransaction"; when it throws,
    // nothing is sent and the write fails with its error. What remembers the
    // transaction keeps its signed bytes (`raw`) with it, so that they can be
    // sent again.
    std::function<QCoro::Task<void>(SignedTransaction)> beforeSend;
    // The node refused the first broadcast (TxSender::broadcast): it never
    // left. (Any other end may have sent it; this is not called for it.)
    std::function<void(const SignedTransaction &, const QString &error)> refused;
    // Its signed bytes are those of a transaction the wallet follows (the
    // same write asked again): it is that transaction, remembered already.
    // Neither beforeSend nor refused is called for it.
    std::function<void(const SignedTransaction &)> followed;
    // Awaited after signing, for bytes the run does not follow: true when the
    // caller keeps a record of this very hash already (a stored row of an
    // earlier write, kept without its bytes): it is that write, as for
    // `followed` (told then; beforeSend and refused are not), and the record
    // keeps the bytes where it had none. When it throws, nothing is sent.
    std::function<QCoro::Task<bool>(SignedTransaction)> known;
    // Told when the write waits for its turn to take a nonce (the write
    // before it has no first broadcast's answer yet: eth::awaitNonceTurn).
    // Without one, the first TurnListenerRegistration of its account not
    // taken yet is told (eth::takeTurnListener).
    TurnListener waitsForTurn;
};

// What to send. Fields left empty are asked of the node.
struct TxRequest
{
    std::optional<Address> to; // none: contract creation
    BigInt value = 0;          // in chain units
    QByteArray data;           // call data; empty for a plain transfer
    std::optional<BigInt> gasPrice;
    std::optional<BigInt> nonce;
    std::optional<BigInt> gasLimit;
    BroadcastHooks hooks;
};

// A complete unsigned transaction and the chain it is for.
struct PreparedTx
{
    Address from;
    BigInt chainId;
    LegacyTransaction tx;
};

// The chain id of a chain row ("9898"): decimal digits, above 0. Throws
// FormatError for anything else.
[[nodiscard]] BigInt chainIdFromText(const QString &text);

class TxSender
{
public:
    // How long a preparation, and a first broadcast (its sends and the
    // lookup after them), take at most, waits at the node's rate gate
    // included (JsonRpcClient::until): whatever a node's rate limit asks,
    // the one who waits learns within about a minute. A re-send's calls
    // (eth::resendIfLost) and a follow's reads of one round (eth::followSent)
    // end within it too. Tests make it shorter.
    static constexpr std::chrono::milliseconds kWaitBound{60000};
    static std::chrono::milliseconds waitBound();
    static void setWaitBound(std::chrono::milliseconds bound);

    // Asks "eth_chainId" and throws WrongChainError when the node serves
    // another chain than `chainId`; then fills what `request` leaves open, in
    // this order: "eth_gasPrice", "eth_getTransactionCount" [from, "pending"],
    // "eth_estimateGas" with {from, to, gasPrice, value, data} (to and data
    // only when present; the estimate, read by eth::estimateGas, is taken as
    // the gas limit, no margin).
    // Throws RpcError (and FormatError for out-of-range values); one saying
    // the node kept asking to wait, and that nothing was sent, when its rate
    // limit outlasts the client's tries or waitBound().
    [[nodiscard]] static QCoro::Task<PreparedTx> prepare(JsonRpcClient client, Address from, BigInt chainId,
                                                         TxRequest request);

    // prepare() for the key's address, sign (legacy EIP-155 for `chainId`),
    // remember the signed bytes for the run (eth::SentBytes), run the hooks'
    // beforeSend and broadcast(); answers the transaction's hash. Before the
    // broadcast: WrongChainError (nothing signed), RpcError, FormatError.
    // The key never appears in an error.
    // Without a nonce in `request` it waits for its account's turn on that
    // chain (eth::awaitNonceTurn: the write before it has its first
    // broadcast's answer, at most waitBound()), then reads the node's pending
    // count (after the turn, so that it holds the write before it) and takes
    // the lowest nonce at or above the larger of that count and one past the
    // highest nonce the wallet saw mined (lowered first where the chain no
    // longer holds it: eth::lowerFloorIfChainWentBack), that no followed
    // write with signed bytes holds (eth::chooseNonce); the followed groups from the node's
    // count up to it are sent again before it (eth::resendBehind). A count
    // or a nonce at or above 2^64-1 throws FormatError: nothing is signed.
    // Bytes that are a followed transaction's, or a record's the hooks know
    // (BroadcastHooks::known), are that transaction: the hooks' `followed`
    // is told, nothing is stored or forgotten by its answer (a re-send's,
    // eth::resendNow), and it throws UnconfirmedBroadcastError with its
    // hash, so that it is followed.
    [[nodiscard]] static QCoro::Task<QString> send(JsonRpcClient client, PrivateKey key, BigInt chainId, TxRequest request);

    // The first "eth_sendRawTransaction" of a signed transaction (a re-send
    // is eth::resendIfLost's, whose answer ends nothing), ended within
    // waitBound(), the waits at the node's gate included. A broadcast has
    // three ends, decided by what the chain holds rather than by the shape
    // of the answer:
    //  - refused: an error object whose message names a rejection
    //    (eth::namesRejection), or a rate limit that outlasted the client's
    //    tries at the node's gate, that came without a server error status
    //    (5xx), for a transaction that the node, asked right after
    //    (eth::holdsTransaction), does not hold. Throws that RpcError; send()
    //    then forgets the bytes (SentBytes::forget: it never left);
    //  - answered with the transaction's own hash: answers it;
    //  - anything else (no answer, a lost connection, an HTTP error, a
    //    malformed answer, another hash, a message the list does not name, a
    //    time-out or internal error, "already known", "nonce too low", a
    //    lookup that fails or that the bound leaves no time for):
    //    UnconfirmedBroadcastError, since the transaction may have been
    //    taken. The chain then settles it by the follows' one
    //    rule (eth::followSent): its receipt, or its nonce taken on reads
    //    some time apart.
    [[nodiscard]] static QCoro::Task<QString> broadcast(JsonRpcClient client, SignedTransaction tx);
};

} // namespace eth
