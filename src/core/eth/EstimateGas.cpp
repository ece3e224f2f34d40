#include "core/eth/EstimateGas.h"

#include <QHash>
#include <QJsonArray>
#include <QMutex>

#include <chrono>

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

// A block's gas limit moves by at most 1/1024 a block: the one a node's
// latest block named a moment ago accepts an estimate below it without
// another round trip. An estimate above it is checked against the latest
// block again before it is refused.
constexpr std::chrono::seconds kLimitKeptFor{60};

struct KeptLimit
{
    BigInt limit;
    std::chrono::steady_clock::time_point readAt;
};

QMutex &keptLimitsLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, KeptLimit> &keptLimits() // by node URL
{
    static QHash<QString, KeptLimit> kept;
    return kept;
}

std::optional<BigInt> keptLimitOf(const QString &node)
{
    const QMutexLocker locker(&keptLimitsLock());
    const auto it = keptLimits().constFind(node);
    if (it == keptLimits().cend() || std::chrono::steady_clock::now() - it->readAt > kLimitKeptFor)
        return std::nullopt;
    return it->limit;
}

void keepLimit(const QString &node, const BigInt &limit)
{
    const QMutexLocker locker(&keptLimitsLock());
    keptLimits().insert(node, KeptLimit{limit, std::chrono::steady_clock::now()});
}
} // namespace

void forgetGasLimits()
{
    const QMutexLocker locker(&keptLimitsLock());
    keptLimits().clear();
}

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
    const QString node = client.url().toString();
    if (const std::optional<BigInt> kept = keptLimitOf(node); kept && gas <= *kept)
        co_return gas;
    const BigInt limit = co_await latestBlockGasLimit(client);
    keepLimit(node, limit);
    if (const std::optional<RpcError> beyond = gasBeyondBlock(gas, limit))
        throw *beyond;
    co_return gas;
}

} // namespace eth
