#pragma once
// The one signed-write pipeline of the wallet: coin transfers, replacements,
// token transfers and contract writes all go through send(). Every write is
// made for the chain of the chain row the caller holds; the node is never
// asked which chain to sign for, only checked against it.
#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/Address.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/PrivateKey.h"

namespace eth {

// A transaction signed and about to be sent.
struct SignedTransaction
{
    QString hash; // its own: the Keccak-256 of the raw transaction
    BigInt nonce;
    Address from;
    BigInt chainId;
};

// What the one who asked for a write learns of its transaction between
// signing and sending, so that it can keep a record that outlives the wallet
// being stopped right then.
struct BroadcastHooks
{
    // Awaited after signing, before "eth_sendRawTransaction"; when it throws,
    // nothing is sent and the write fails with its error.
    std::function<QCoro::Task<void>(SignedTransaction)> beforeSend;
    // The node refused the broadcast: an error object, without a server
    // error status, that does not say the transaction is known, for a
    // transaction the node, asked right after, does not hold. (Any other end
    // may have sent it; this is not called for it.)
    std::function<void(const SignedTransaction &, const QString &error)> refused;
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
    // Asks "eth_chainId" and throws WrongChainError when the node serves
    // another chain than `chainId`; then fills what `request` leaves open, in
    // this order: "eth_gasPrice", "eth_getTransactionCount" [from, "pending"],
    // "eth_estimateGas" with {from, to, gasPrice, value, data} (to and data
    // only when present; the estimate is taken as the gas limit, no margin).
    // Throws RpcError (and FormatError for out-of-range values).
    [[nodiscard]] static QCoro::Task<PreparedTx> prepare(JsonRpcClient client, Address from, BigInt chainId,
                                                         TxRequest request);

    // prepare() for the key's address, sign (legacy EIP-155 for `chainId`)
    // and "eth_sendRawTransaction"; answers the transaction's hash. A
    // broadcast has three ends, decided by what the node holds rather than
    // by the shape of its answer: refused (an RpcError of kind Node: an error
    // object whose HTTP status is not 5xx, that does not say the transaction
    // is known ("already known", "known transaction", "already imported" and
    // the like), for a transaction that "eth_getTransactionByHash" of its own
    // hash, asked right after, does not find); answered with the
    // transaction's own hash; or anything else (no answer, a lost connection,
    // an HTTP error, a malformed answer, another hash, an error for a
    // transaction the node holds, a lookup that fails):
    // UnconfirmedBroadcastError, since the transaction may have been taken.
    // Before the broadcast: WrongChainError (nothing signed), RpcError,
    // FormatError. The key never appears in an error.
    [[nodiscard]] static QCoro::Task<QString> send(JsonRpcClient client, PrivateKey key, BigInt chainId, TxRequest request);
};

} // namespace eth
