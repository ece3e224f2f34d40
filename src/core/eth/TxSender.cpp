#include "core/eth/TxSender.h"

#include <QJsonObject>

#include "core/eth/Hex.h"

namespace eth {

QCoro::Task<PreparedTx> TxSender::prepare(JsonRpcClient client, Address from, TxRequest request)
{
    PreparedTx out;
    out.from = from;
    if (request.chainId)
        out.chainId = *request.chainId;
    else
        out.chainId = co_await client.callQuantity(QStringLiteral("eth_chainId"));
    if (request.gasPrice)
        out.tx.gasPrice = *request.gasPrice;
    else
        out.tx.gasPrice = co_await client.callQuantity(QStringLiteral("eth_gasPrice"));
    if (request.nonce)
        out.tx.nonce = *request.nonce;
    else {
        const QJsonArray params{from.toHex(), QStringLiteral("pending")};
        out.tx.nonce = co_await client.callQuantity(QStringLiteral("eth_getTransactionCount"), params);
    }
    out.tx.to = request.to;
    out.tx.value = request.value;
    out.tx.data = request.data;
    if (request.gasLimit) {
        out.tx.gasLimit = *request.gasLimit;
    } else {
        QJsonObject call{{QStringLiteral("from"), from.toHex()},
                         {QStringLiteral("gasPrice"), toQuantity(out.tx.gasPrice)},
                         {QStringLiteral("value"), toQuantity(out.tx.value)}};
        if (out.tx.to)
            call.insert(QStringLiteral("to"), out.tx.to->toHex());
        if (!out.tx.data.isEmpty())
            call.insert(QStringLiteral("data"), toHex(out.tx.data));
        const QJsonArray params{call};
        out.tx.gasLimit = co_await client.callQuantity(QStringLiteral("eth_estimateGas"), params);
    }
    co_return out;
}

QCoro::Task<QString> TxSender::send(JsonRpcClient client, PrivateKey key, TxRequest request)
{
    PreparedTx prepared = co_await prepare(client, key.address(), std::move(request));
    co_return co_await sendPrepared(client, key, std::move(prepared));
}

QCoro::Task<QString> TxSender::sendPrepared(JsonRpcClient client, PrivateKey key, PreparedTx prepared)
{
    const QByteArray raw = prepared.tx.sign(key, prepared.chainId);
    const QJsonArray params{toHex(raw)};
    const QJsonValue hash = co_await client.call(QStringLiteral("eth_sendRawTransaction"), params);
    if (!hash.isString() || hash.toString().isEmpty())
        throw RpcError::malformed(QStringLiteral("eth_sendRawTransaction answered no hash"));
    co_return hash.toString();
}

} // namespace eth
