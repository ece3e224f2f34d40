#pragma once
// Reads of sent transactions: their receipt status and the transaction itself.
#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/Address.h"
#include "core/eth/JsonRpcClient.h"

namespace eth {

// The codes are the ones the wallet stores and compares.
enum class ReceiptStatus { Pending = 0, Success = 1, Failed = 2 };

// No receipt (null): Pending; status "0x1": Success; any other status:
// Failed. A receipt without a status field (the pre-Byzantium form, which no
// chain in use sends) counts as Success: it was mined and nothing says
// otherwise.
ReceiptStatus receiptStatusOf(const QJsonValue &receipt);

// "eth_getTransactionReceipt" [hash]. Throws RpcError.
QCoro::Task<ReceiptStatus> receiptStatus(JsonRpcClient client, QString hash);

// A transaction as "eth_getTransactionByHash" describes it.
struct TransactionInfo {
    QString hash;
    Address from;
    std::optional<Address> to; // none: contract creation
    std::optional<BigInt> nonce;
    std::optional<BigInt> gasPrice;
    BigInt gas = 0;
    BigInt value = 0;
    QByteArray input;
    bool mined = false; // it has a block number

    // Throws FormatError when a present field cannot be read or "from" is
    // missing.
    static TransactionInfo fromJson(const QJsonObject &object);
};

// "eth_getTransactionByHash" [hash]; nothing when the node does not know it.
// Throws RpcError, or RpcError(Malformed) for an unreadable answer.
QCoro::Task<std::optional<TransactionInfo>> transactionByHash(JsonRpcClient client, QString hash);

} // namespace eth
