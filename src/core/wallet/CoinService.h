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
#include "core/eth/TxSender.h"

class CoinService
{
public:
    explicit CoinService(eth::JsonRpcClient client);

    // "eth_getBalance" [address, "latest"], in chain units.
    [[nodiscard]] QCoro::Task<BigInt> getBalance(eth::Address address) const;
    // "eth_getTransactionCount" [address, "latest"]: mined transactions only.
    [[nodiscard]] QCoro::Task<BigInt> getTransaction(eth::Address address) const;
    // "eth_gasPrice", then "eth_estimateGas" {from, to, value} (eth::estimateGas);
    // the fee in units.
    [[nodiscard]] QCoro::Task<BigInt> getEstGasFee(BigInt value, eth::Address from, eth::Address to) const;
    // A signed transfer of `value` units from the key's address, for the
    // chain `chainId`; the hash.
    [[nodiscard]] QCoro::Task<QString> transfer(BigInt value, eth::PrivateKey key, eth::Address to, BigInt chainId,
                                                eth::BroadcastHooks hooks = {}) const;
    // The receipt state of a sent transaction.
    [[nodiscard]] QCoro::Task<eth::ReceiptStatus> checkStatusTransaction(QString hash) const;
    // The transaction as the node knows it; nothing for an unknown hash.
    [[nodiscard]] QCoro::Task<std::optional<eth::TransactionInfo>> getTransactionByHash(QString hash) const;

    // Replacements of a pending transaction that authenticatedTransaction()
    // vouched for, at its own nonce, signed for the chain the pending one was
    // signed for with EIP-155 (which the node must serve). A cancel sends 0
    // with no data to the sender itself, so that it calls no contract; a
    // speed-up resends its recipient, value and data with its gas limit
    // (estimated when it gives none). Both pay replacementGasPrice()
    // and throw FormatError, signing nothing, when that is above
    // `maxGasPrice`.
    [[nodiscard]] QCoro::Task<QString> cancel(eth::PrivateKey key, eth::DecodedLegacyTransaction pending, BigInt maxGasPrice,
                                              eth::BroadcastHooks hooks = {}) const;
    [[nodiscard]] QCoro::Task<QString> speedUp(eth::PrivateKey key, eth::DecodedLegacyTransaction pending,
                                               BigInt maxGasPrice, eth::BroadcastHooks hooks = {}) const;

    // max(4 x current, 1.1 x original + 1), in integers.
    static BigInt replacementGasPrice(const BigInt &current, const BigInt &original);

private:
    eth::JsonRpcClient m_client;
};
