/*
 * Asks a node about sent transactions and turns its JSON into typed values. Receipts go through
 * receiptStatusOf and receiptReadOf, transactions through TransactionInfo::fromJson, whose format
 * errors transactionByHash rethrows as RpcError::malformed. authenticatedTransaction works on an
 * already fetched description without asking the node. The coroutines take client and hash by
 * value, so both live in the coroutine's frame while it is suspended.
 */
#include "core/eth/ChainQueries.h"

#include <QJsonArray>

#include "core/common/ErrorText.h"
#include "core/crypto/Digest.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"

namespace eth {

namespace {
std::optional<BigInt> optionalQuantity(const QJsonObject &o, const char *key)
{
    // A missing or null field is none, but a present one goes to fromQuantity: a JSON number, for
    // instance, becomes an empty text in toString() and is handed on as that.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return fromQuantity(v.toString());
}
} // namespace

ReceiptStatus receiptStatusOf(const QJsonValue &receipt)
{
    if (!receipt.isObject())
        return ReceiptStatus::Pending;
    const QJsonValue status = receipt.toObject().value(QLatin1String("status"));
    if (status.isUndefined() || status.isNull())
        return ReceiptStatus::Success;
    try {
        return fromQuantity(status.toString()) == 1 ? ReceiptStatus::Success : ReceiptStatus::Failed;
    } catch (const FormatError &) {
        // An unreadable status still belongs to a receipt that exists, so it is reported as Failed
        // and not as Pending.
        return ReceiptStatus::Failed;
    }
}

QCoro::Task<ReceiptStatus> receiptStatus(JsonRpcClient client, QString hash)
{
    const ReceiptRead read = co_await readReceipt(std::move(client), std::move(hash));
    co_return read.status;
}

ReceiptRead receiptReadOf(const QJsonValue &receipt)
{
    ReceiptRead read{receiptStatusOf(receipt), std::nullopt};
    if (read.status == ReceiptStatus::Pending)
        return read;
    try {
        const std::optional<BigInt> block = optionalQuantity(receipt.toObject(), "blockNumber");
        // 2^64 itself is already too large. The shift is done on a BigInt because shifting a plain
        // int by 64 is undefined.
        if (block && *block < (BigInt(1) << 64))
            read.block = block;
    } catch (const FormatError &) {
        // mined all the same; only its block is not known
    }
    return read;
}

QCoro::Task<ReceiptRead> readReceipt(JsonRpcClient client, QString hash)
{
    const QJsonArray params{hash};
    const QJsonValue receipt = co_await client.call(QStringLiteral("eth_getTransactionReceipt"), params);
    // Without this check a malformed answer such as a string would pass through receiptStatusOf as
    // Pending.
    if (!receipt.isNull() && !receipt.isObject())
        throw RpcError::malformed(QStringLiteral("the receipt is not an object"));
    co_return receiptReadOf(receipt);
}

QCoro::Task<std::optional<BigInt>> chargedFee(JsonRpcClient client, QString hash)
{
    const QJsonArray params{hash};
    const QJsonValue receipt = co_await client.call(QStringLiteral("eth_getTransactionReceipt"), params);
    if (!receipt.isObject())
        co_return std::nullopt;
    try {
        const std::optional<BigInt> used = optionalQuantity(receipt.toObject(), "gasUsed");
        std::optional<BigInt> price = optionalQuantity(receipt.toObject(), "effectiveGasPrice");
        if (!used)
            co_return std::nullopt;
        if (!price) {
            // A second request is made only when the receipt names no price.
            const std::optional<TransactionInfo> tx = co_await transactionByHash(client, hash);
            price = tx ? tx->gasPrice : std::nullopt;
        }
        if (!price)
            co_return std::nullopt;
        // The second star dereferences price: 21000 gas at 20000000000 wei gives 420000000000000
        // wei.
        co_return *used **price;
    } catch (const FormatError &e) {
        throw RpcError::malformed(QStringLiteral("unreadable receipt (%1)").arg(errorText(e)));
    }
}

TransactionInfo TransactionInfo::fromJson(const QJsonObject &o)
{
    TransactionInfo t;
    t.hash = o.value(QLatin1String("hash")).toString();
    // Lower-casing first makes parse accept any letter case, so a wrong checksum from a node is no
    // error; a missing "from" is an empty text and throws.
    t.from = Address::parse(o.value(QLatin1String("from")).toString().toLower());
    const QString to = o.value(QLatin1String("to")).toString();
    if (!to.isEmpty())
        t.to = Address::parse(to.toLower());
    t.nonce = optionalQuantity(o, "nonce");
    t.gasPrice = optionalQuantity(o, "gasPrice");
    // Gas and value fall back to 0, while nonce, price and signature stay empty so that
    // authenticatedTransaction can see they are absent.
    t.gas = optionalQuantity(o, "gas").value_or(0);
    t.value = optionalQuantity(o, "value").value_or(0);
    const QString input = o.value(QLatin1String("input")).toString();
    t.input = input.isEmpty() ? QByteArray() : fromHex(input);
    const QJsonValue block = o.value(QLatin1String("blockNumber"));
    t.mined = !(block.isUndefined() || block.isNull());
    t.type = optionalQuantity(o, "type");
    t.v = optionalQuantity(o, "v");
    t.r = optionalQuantity(o, "r");
    t.s = optionalQuantity(o, "s");
    return t;
}

DecodedLegacyTransaction authenticatedTransaction(const TransactionInfo &info, const QString &hash)
{
    if (info.type && *info.type != 0)
        throw FormatError("the pending transaction is not a legacy transaction");
    if (!info.nonce || !info.gasPrice || !info.v || !info.r || !info.s)
        throw FormatError("the node's answer lacks fields of the signed transaction");
    LegacyTransaction tx;
    tx.nonce = *info.nonce;
    tx.gasPrice = *info.gasPrice;
    tx.gasLimit = info.gas;
    tx.to = info.to;
    tx.value = info.value;
    tx.data = info.input;
    const QByteArray raw = tx.encodeSigned(*info.v, *info.r, *info.s);
    // The hash covers every encoded field and the signature, so one altered value, even a gas that
    // fell back to 0, gives another hash. Decoding must wait for this match.
    if (crypto::keccak256(raw) != fromHex(hash))
        throw FormatError("the node's answer does not match the transaction hash");
    return decodeLegacyTransaction(raw);
}

QCoro::Task<std::optional<TransactionInfo>> transactionByHash(JsonRpcClient client, QString hash)
{
    const QJsonArray params{hash};
    const QJsonValue answer = co_await client.call(QStringLiteral("eth_getTransactionByHash"), params);
    if (answer.isNull())
        co_return std::nullopt;
    if (!answer.isObject())
        throw RpcError::malformed(QStringLiteral("the transaction is not an object"));
    try {
        co_return TransactionInfo::fromJson(answer.toObject());
    } catch (const FormatError &e) {
        throw RpcError::malformed(QStringLiteral("unreadable transaction (%1)").arg(errorText(e)));
    }
}

QCoro::Task<bool> holdsTransaction(JsonRpcClient client, QString hash)
{
    const std::optional<TransactionInfo> held = co_await transactionByHash(client, hash);
    // A description that carries no hash is accepted; otherwise the hashes are compared without
    // regard to hex letter case.
    co_return held && (held->hash.isEmpty() || held->hash.compare(hash, Qt::CaseInsensitive) == 0);
}

QCoro::Task<BigInt> minedCount(JsonRpcClient client, QString from)
{
    // "latest" leaves pending transactions out: with nonces 0 to 4 mined the count is 5.
    const QJsonArray params{from, QStringLiteral("latest")};
    co_return co_await client.callQuantity(QStringLiteral("eth_getTransactionCount"), params);
}

QCoro::Task<BigInt> servedChainId(JsonRpcClient client)
{
    co_return co_await client.callQuantity(QStringLiteral("eth_chainId"));
}

} // namespace eth
