#pragma once
// Reads of sent transactions: their receipt status, the transaction itself,
// whether a node holds it, the account's mined count and the node's chain.
#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/Address.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/LegacyTransaction.h"

namespace eth {

// The codes are the ones the wallet stores and compares.
enum class ReceiptStatus { Pending = 0, Success = 1, Failed = 2 };

// No receipt (null): Pending; status "0x1": Success; any other status:
// Failed. A receipt without a status field (the pre-Byzantium form, which no
// chain in use sends) counts as Success: it was mined and nothing says
// otherwise.
ReceiptStatus receiptStatusOf(const QJsonValue &receipt);

// "eth_getTransactionReceipt" [hash]. Throws RpcError.
[[nodiscard]] QCoro::Task<ReceiptStatus> receiptStatus(JsonRpcClient client, QString hash);

// A receipt as the wallet keeps it: its status and the block it was mined
// in (none without a receipt, or when its "blockNumber" does not read as a
// block number below 2^64).
struct ReceiptRead
{
    ReceiptStatus status = ReceiptStatus::Pending;
    std::optional<BigInt> block;
};
ReceiptRead receiptReadOf(const QJsonValue &receipt);

// receiptStatus with the block. Throws RpcError.
[[nodiscard]] QCoro::Task<ReceiptRead> readReceipt(JsonRpcClient client, QString hash);

// What a mined transaction cost, in wei: its receipt's gasUsed times the gas
// price it paid (the receipt's effectiveGasPrice, else the transaction's
// gasPrice from "eth_getTransactionByHash"). Nothing without a receipt or
// when neither says. Throws RpcError.
[[nodiscard]] QCoro::Task<std::optional<BigInt>> chargedFee(JsonRpcClient client, QString hash);

// A transaction as "eth_getTransactionByHash" describes it.
struct TransactionInfo
{
    QString hash;
    Address from;
    std::optional<Address> to; // none: contract creation
    std::optional<BigInt> nonce;
    std::optional<BigInt> gasPrice;
    BigInt gas = 0;
    BigInt value = 0;
    QByteArray input;
    bool mined = false;         // it has a block number
    std::optional<BigInt> type; // none: the node names no type (legacy)
    std::optional<BigInt> v;
    std::optional<BigInt> r;
    std::optional<BigInt> s;

    // Throws FormatError when a present field cannot be read or "from" is
    // missing.
    static TransactionInfo fromJson(const QJsonObject &object);
};

// What a node says about a transaction is believed only as far as the
// transaction's own signature goes: rebuilds the signed legacy transaction
// from the node's fields, requires its Keccak-256 to be `hash` and recovers
// the sender from its v, r, s (EIP-155 with the chain id in v, or the older
// 27 / 28, which the same key's signature authenticates just as well). The
// node's "from" is not used. Throws FormatError saying what does not hold.
DecodedLegacyTransaction authenticatedTransaction(const TransactionInfo &info, const QString &hash);

// "eth_getTransactionByHash" [hash]; nothing when the node does not know it.
// Throws RpcError, or RpcError(Malformed) for an unreadable answer.
[[nodiscard]] QCoro::Task<std::optional<TransactionInfo>> transactionByHash(JsonRpcClient client, QString hash);

// The one reading of "the node holds this transaction" (in its pool or
// mined): "eth_getTransactionByHash" [hash] describes it (a description of
// another hash is not it). Throws what transactionByHash throws: a lookup
// that fails cannot tell.
[[nodiscard]] QCoro::Task<bool> holdsTransaction(JsonRpcClient client, QString hash);

// The account's mined transaction count: "eth_getTransactionCount" [from,
// "latest"]. A nonce below it is taken. Throws RpcError.
[[nodiscard]] QCoro::Task<BigInt> minedCount(JsonRpcClient client, QString from);

// The chain the node serves: "eth_chainId". Throws RpcError.
[[nodiscard]] QCoro::Task<BigInt> servedChainId(JsonRpcClient client);

} // namespace eth
