#pragma once
// The one signed-write pipeline of the wallet: coin transfers, replacements,
// token transfers and contract writes all go through send().
#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/Address.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/PrivateKey.h"

namespace eth {

// What to send. Fields left empty are asked of the node.
struct TxRequest {
    std::optional<Address> to; // none: contract creation
    BigInt value = 0;          // in chain units
    QByteArray data;           // call data; empty for a plain transfer
    std::optional<BigInt> gasPrice;
    std::optional<BigInt> nonce;
    std::optional<BigInt> gasLimit;
    std::optional<BigInt> chainId;
};

// A complete unsigned transaction and the chain it is for.
struct PreparedTx {
    Address from;
    BigInt chainId;
    LegacyTransaction tx;
};

class TxSender
{
public:
    // Fills what `request` leaves open, in this order: "eth_chainId",
    // "eth_gasPrice", "eth_getTransactionCount" [from, "pending"], then
    // "eth_estimateGas" with {from, to, gasPrice, value, data} (to and data
    // only when present; the estimate is taken as the gas limit, no margin).
    // Throws RpcError (and FormatError for out-of-range values).
    [[nodiscard]] static QCoro::Task<PreparedTx> prepare(JsonRpcClient client, Address from, TxRequest request);

    // prepare() for the key's address, sign (legacy EIP-155) and
    // "eth_sendRawTransaction"; answers the node's transaction hash. Throws
    // RpcError, FormatError; the key never appears in an error.
    [[nodiscard]] static QCoro::Task<QString> send(JsonRpcClient client, PrivateKey key, TxRequest request);

    // Signs a prepared transaction and sends it raw.
    [[nodiscard]] static QCoro::Task<QString> sendPrepared(JsonRpcClient client, PrivateKey key, PreparedTx prepared);
};

} // namespace eth
