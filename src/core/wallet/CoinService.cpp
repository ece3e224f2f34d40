/*
 * Turns native-coin requests into JSON-RPC queries and signed transactions on one client. Reading
 * methods pass their query straight on, while a transfer fills an eth::TxRequest for
 * eth::TxSender. Cancel and speed-up share one coroutine, which prices the replacement, holds it
 * against the caller's limit and only then builds a request at the pending nonce. Nothing is
 * caught here, so a failure reaches whoever awaits the task.
 */
#include "core/wallet/CoinService.h"

#include <QJsonObject>

#include "core/decimal/Big.h"
#include "core/eth/EstimateGas.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"
#include "core/eth/TxSender.h"
#include "core/eth/Units.h"

namespace {
// Used for the limit message below; 1500000000 wei is 1.5 gwei.
QString gweiText(const BigInt &wei)
{
    return Big(eth::formatUnits(wei, 9)).toString();
}

// The coroutines take the client by value, so a call never depends on the
// CoinService object that started it.
QCoro::Task<BigInt> estimateFee(eth::JsonRpcClient client, BigInt value, eth::Address from, eth::Address to)
{
    const BigInt gasPrice = co_await client.callQuantity(QStringLiteral("eth_gasPrice"));
    const QJsonObject call{{QStringLiteral("from"), from.toHex()},
                           {QStringLiteral("to"), to.toHex()},
                           {QStringLiteral("value"), eth::toQuantity(value)}};
    // The same call object carries the value as a hex quantity, since JSON-RPC takes no decimal
    // amounts. With 21000 gas at 2000000000 wei the product is a fee of 42000000000000 wei.
    const BigInt gas = co_await eth::estimateGas(client, call);
    co_return gas *gasPrice;
}

QCoro::Task<QString> replace(eth::JsonRpcClient client, eth::PrivateKey key, eth::DecodedLegacyTransaction pending,
                             BigInt maxGasPrice, bool cancel, eth::BroadcastHooks hooks)
{
    const BigInt current = co_await client.callQuantity(QStringLiteral("eth_gasPrice"));
    eth::TxRequest request;
    // The pending price may already have been raised by WalletUtil to the highest one it holds for
    // this nonce, so the result outbids that one too.
    request.gasPrice = CoinService::replacementGasPrice(current, pending.tx.gasPrice);
    // Checked before the request reaches TxSender, so nothing is signed above the limit; a price
    // equal to it passes.
    if (*request.gasPrice > maxGasPrice)
        throw eth::FormatError(QStringLiteral("the replacement would pay %1 gwei per gas, above the limit of %2 gwei")
                                   .arg(gweiText(*request.gasPrice), gweiText(maxGasPrice))
                                   .toStdString());
    // Reusing the nonce is what makes this a replacement: an account can have only one transaction
    // mined per nonce.
    request.nonce = pending.tx.nonce;
    request.hooks = std::move(hooks);
    if (cancel) {
        // Nothing to anyone: 0 to the wallet itself, no data.
        request.to = pending.sender;
    } else {
        request.to = pending.tx.to;
        request.value = pending.tx.value;
        request.data = pending.tx.data;
        // Its own limit: what it does is unchanged, and an estimate made now
        // may fail where the original's limit holds.
        if (pending.tx.gasLimit > 0)
            request.gasLimit = pending.tx.gasLimit;
    }
    co_return co_await eth::TxSender::send(client, key, pending.chainId, std::move(request));
}
} // namespace

CoinService::CoinService(eth::JsonRpcClient client) : m_client(std::move(client)) {}

QCoro::Task<BigInt> CoinService::getBalance(eth::Address address) const
{
    return m_client.callQuantity(QStringLiteral("eth_getBalance"), {address.toHex(), QStringLiteral("latest")});
}

QCoro::Task<BigInt> CoinService::getTransaction(eth::Address address) const
{
    // The count is also the lowest nonce not yet mined: with nonces 0 to 4 mined it is 5.
    // WalletUtil relies on this to tell whether a row's nonce is still open.
    return m_client.callQuantity(QStringLiteral("eth_getTransactionCount"), {address.toHex(), QStringLiteral("latest")});
}

QCoro::Task<BigInt> CoinService::getEstGasFee(BigInt value, eth::Address from, eth::Address to) const
{
    return estimateFee(m_client, std::move(value), from, to);
}

QCoro::Task<QString> CoinService::transfer(BigInt value, eth::PrivateKey key, eth::Address to, BigInt chainId,
                                           eth::BroadcastHooks hooks) const
{
    eth::TxRequest request;
    request.hooks = std::move(hooks);
    request.to = to;
    request.value = std::move(value);
    return eth::TxSender::send(m_client, std::move(key), std::move(chainId), std::move(request));
}

QCoro::Task<eth::ReceiptStatus> CoinService::checkStatusTransaction(QString hash) const
{
    return eth::receiptStatus(m_client, std::move(hash));
}

QCoro::Task<std::optional<eth::TransactionInfo>> CoinService::getTransactionByHash(QString hash) const
{
    return eth::transactionByHash(m_client, std::move(hash));
}

QCoro::Task<QString> CoinService::cancel(eth::PrivateKey key, eth::DecodedLegacyTransaction pending, BigInt maxGasPrice,
                                         eth::BroadcastHooks hooks) const
{
    return replace(m_client, std::move(key), std::move(pending), std::move(maxGasPrice), true, std::move(hooks));
}

QCoro::Task<QString> CoinService::speedUp(eth::PrivateKey key, eth::DecodedLegacyTransaction pending, BigInt maxGasPrice,
                                          eth::BroadcastHooks hooks) const
{
    return replace(m_client, std::move(key), std::move(pending), std::move(maxGasPrice), false, std::move(hooks));
}

BigInt CoinService::replacementGasPrice(const BigInt &current, const BigInt &original)
{
    const BigInt quadruple = current * 4;
    // Multiplying before dividing keeps the tenth, and the added 1 makes up for truncation: an
    // original of 5 gives 55 / 10 = 5, then 6. With current 10 and original 50 the candidates are
    // 40 and 56, so 56 is paid; with current 20 it is 80.
    const BigInt bumped = original * 11 / 10 + 1;
    return bumped > quadruple ? bumped : quadruple;
}
