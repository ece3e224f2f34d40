#pragma once
// Native-coin requests on one JSON-RPC client. Used by WalletUtil only; every
// method throws on failure and leaves texts and logging to WalletUtil.
#include <QCoroTask>
#include <QString>

#include "core/common/BigInt.h"
#include "core/eth/Address.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/PrivateKey.h"

class CoinService
{
public:
    explicit CoinService(eth::JsonRpcClient client);

    // "eth_getBalance" [address, "latest"], in chain units.
    QCoro::Task<BigInt> getBalance(eth::Address address) const;
    // "eth_getTransactionCount" [address, "latest"]: mined transactions only.
    QCoro::Task<BigInt> getTransaction(eth::Address address) const;
    // "eth_gasPrice", then "eth_estimateGas" {from, to, value}; the fee in units.
    QCoro::Task<BigInt> getEstGasFee(BigInt value, eth::Address from, eth::Address to) const;
    // A signed transfer of `value` units from the key's address; the hash.
    QCoro::Task<QString> transfer(BigInt value, eth::PrivateKey key, eth::Address to) const;
    // The receipt state of a sent transaction.
    QCoro::Task<eth::ReceiptStatus> checkStatusTransaction(QString hash) const;
    // The transaction as the node knows it; nothing for an unknown hash.
    QCoro::Task<std::optional<eth::TransactionInfo>> getTransactionByHash(QString hash) const;

    // Replacements of a pending transaction at its own nonce (`fallbackNonce`
    // only when the node gave none). A cancel sends 0 with no data to the
    // pending transaction's recipient (to the sender itself for a contract
    // creation); a speed-up resends its recipient, value and data. Both pay
    // replacementGasPrice().
    QCoro::Task<QString> cancel(eth::PrivateKey key, qint64 fallbackNonce, eth::TransactionInfo pending) const;
    QCoro::Task<QString> speedUp(eth::PrivateKey key, qint64 fallbackNonce, eth::TransactionInfo pending) const;

    // max(4 x current, 1.1 x original + 1), in integers; 4 x current when the
    // original price is unknown.
    static BigInt replacementGasPrice(const BigInt &current, const std::optional<BigInt> &original);

private:
    eth::JsonRpcClient m_client;
};
