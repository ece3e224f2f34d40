#include "core/eth/EstimateGas.h"

#include <QJsonArray>

#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"

namespace eth {

namespace {
// "gasLimit" of the latest block.
QCoro::Task<BigInt> latestBlockGasLimit(JsonRpcClient client)
{
    const QJsonArray params{QStringLiteral("latest"), false};
    const QJsonValue block = co_await client.call(QStringLiteral("eth_getBlockByNumber"), params);
    const QJsonValue limit = block.toObject().value(QLatin1String("gasLimit"));
    try {
        if (limit.isString())
            co_return fromQuantity(limit.toString());
    } catch (const FormatError &) {
    }
    throw RpcError::malformed(QStringLiteral("the latest block names no gas limit"));
}
} // namespace

std::optional<RpcError> gasBeyondBlock(const BigInt &gas, const BigInt &blockGasLimit)
{
    if (gas <= blockGasLimit)
        return std::nullopt;
    return RpcError(RpcError::Kind::Malformed,
                    QStringLiteral("The node estimated more gas than a block of this chain holds (%1): "
                                   "no transaction can use it")
                        .arg(QString::fromStdString(blockGasLimit.str())));
}

QCoro::Task<BigInt> estimateGas(JsonRpcClient client, QJsonObject call)
{
    const QJsonArray params{call};
    const BigInt gas = co_await client.callQuantity(QStringLiteral("eth_estimateGas"), params);
    const BigInt limit = co_await latestBlockGasLimit(client);
    if (const std::optional<RpcError> beyond = gasBeyondBlock(gas, limit))
        throw *beyond;
    co_return gas;
}

} // namespace eth
