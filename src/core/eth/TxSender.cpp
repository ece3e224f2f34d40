#include "core/eth/TxSender.h"

#include <QJsonObject>
#include <QScopeGuard>

#include <optional>

#include "core/common/DecimalText.h"
#include "core/common/ErrorText.h"
#include "core/common/OutsideText.h"
#include "core/crypto/Digest.h"
#include "core/eth/BroadcastRejections.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"
#include "core/eth/SentBytes.h"

namespace eth {

namespace {
QString decimal(const BigInt &n)
{
    return QString::fromStdString(n.str());
}

QCoro::Task<void> requireChain(JsonRpcClient client, BigInt chainId)
{
    const BigInt served = co_await client.callQuantity(QStringLiteral("eth_chainId"));
    if (served != chainId)
        throw WrongChainError(QStringLiteral("The node serves chain %1, not chain %2 of this network; nothing was signed")
                                  .arg(decimal(served), decimal(chainId))
                                  .toStdString());
}

// A "nonce too low" is settled by the chain at once: why it may still be
// (or have been) this transaction, or nothing when it cannot be: no receipt
// of its own while the account's mined count has passed its nonce.
QCoro::Task<std::optional<QString>> nonceNotTaken(JsonRpcClient client, SignedTransaction tx)
{
    try {
        const QJsonArray params{tx.from.toHex(), QStringLiteral("latest")};
        const BigInt mined = co_await client.callQuantity(QStringLiteral("eth_getTransactionCount"), params);
        if (co_await receiptStatus(client, tx.hash) != ReceiptStatus::Pending)
            co_return QStringLiteral("it was mined");
        if (mined <= tx.nonce)
            co_return QString();
    } catch (const std::exception &e) {
        co_return QStringLiteral("the chain could not be asked whether its nonce was taken: %1").arg(errorText(e));
    }
    co_return std::nullopt;
}

// Why an error answer to a broadcast does not show that the node refused the
// transaction ("" when the answer says so itself), or nothing when it does.
// Refused is only an error object that names a rejection, came without a
// server error status, and whose transaction the node, asked right after,
// does not hold. A lookup that fails cannot tell, so it does not refuse.
QCoro::Task<std::optional<QString>> notRefusedBecause(JsonRpcClient client, RpcError error, SignedTransaction tx)
{
    if (error.httpStatus() >= 500)
        co_return QStringLiteral("HTTP %1 from the node's gateway").arg(error.httpStatus());
    if (saysKnown(error.nodeMessage()))
        co_return QString();
    if (saysNonceTooLow(error.nodeMessage()))
        co_return co_await nonceNotTaken(client, tx);
    if (!namesRejection(error.code(), error.nodeMessage()))
        co_return QString();
    try {
        const std::optional<TransactionInfo> held = co_await transactionByHash(client, tx.hash);
        // (A description of another transaction is not this one.)
        if (held && (held->hash.isEmpty() || held->hash.compare(tx.hash, Qt::CaseInsensitive) == 0))
            co_return QStringLiteral("the node holds the transaction");
    } catch (const std::exception &e) {
        co_return QStringLiteral("the node could not be asked whether it holds the transaction: %1").arg(errorText(e));
    }
    co_return std::nullopt;
}

// Signs a prepared transaction and remembers its bytes for the run.
SignedTransaction signPrepared(const PrivateKey &key, const PreparedTx &prepared)
{
    const QByteArray raw = prepared.tx.sign(key, prepared.chainId);
    const SignedTransaction signedTx{toHex(crypto::keccak256(raw)), prepared.tx.nonce, prepared.from, prepared.chainId, raw};
    SentBytes::remember(signedTx, true);
    return signedTx;
}
} // namespace

BigInt chainIdFromText(const QString &text)
{
    const std::optional<BigInt> id = plainCount(text);
    if (!id || *id == 0)
        throw FormatError(QStringLiteral("the network's chain id \"%1\" is not a chain id")
                              .arg(outside_text::excerpt(text))
                              .toStdString());
    return *id;
}

QCoro::Task<PreparedTx> TxSender::prepare(JsonRpcClient client, Address from, BigInt chainId, TxRequest request)
{
    co_await requireChain(client, chainId);
    PreparedTx out;
    out.from = from;
    out.chainId = std::move(chainId);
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

QCoro::Task<QString> TxSender::send(JsonRpcClient client, PrivateKey key, BigInt chainId, TxRequest request)
{
    BroadcastHooks hooks = std::exchange(request.hooks, {});
    PreparedTx prepared = co_await prepare(client, key.address(), std::move(chainId), std::move(request));
    const SignedTransaction signedTx = signPrepared(key, prepared);
    // Being sent from here: what remembers it may start following it now,
    // and must not send it meanwhile.
    SentBytes::startSending(signedTx);
    const auto sent = qScopeGuard([signedTx] { SentBytes::doneSending(signedTx); });
    if (hooks.beforeSend) {
        try {
            co_await hooks.beforeSend(signedTx);
        } catch (...) {
            SentBytes::forget(signedTx.hash); // never sent
            throw;
        }
    }
    try {
        co_return co_await broadcast(client, signedTx);
    } catch (const RpcError &e) {
        // The node refused it (any other RpcError is an UnconfirmedBroadcastError).
        if (hooks.refused)
            hooks.refused(signedTx, errorText(e));
        throw;
    }
}

QCoro::Task<QString> TxSender::broadcast(JsonRpcClient client, SignedTransaction tx)
{
    SentBytes::startSending(tx);
    const auto sent = qScopeGuard([tx] { SentBytes::doneSending(tx); });
    const QJsonArray params{tx.rawText()};
    QJsonValue hash;
    std::optional<RpcError> errorAnswer;
    try {
        hash = co_await client.call(QStringLiteral("eth_sendRawTransaction"), params);
    } catch (const RpcError &e) {
        if (e.kind() != RpcError::Kind::Node)
            throw UnconfirmedBroadcastError(errorText(e), tx.hash);
        errorAnswer = e; // looked into below (no co_await in a handler)
    } catch (const std::exception &e) {
        throw UnconfirmedBroadcastError(errorText(e), tx.hash);
    }
    if (errorAnswer) {
        const std::optional<QString> followed = co_await notRefusedBecause(client, *errorAnswer, tx);
        if (followed)
            throw UnconfirmedBroadcastError(followed->isEmpty()
                                                ? errorText(*errorAnswer)
                                                : QStringLiteral("%1 (%2)").arg(errorText(*errorAnswer), *followed),
                                            tx.hash);
        // Refused: it never left, and is sent no more.
        SentBytes::forget(tx.hash);
        throw *errorAnswer;
    }
    if (!hash.isString() || hash.toString().isEmpty())
        throw UnconfirmedBroadcastError(QStringLiteral("The node answered the transaction with no hash"), tx.hash);
    if (hash.toString().compare(tx.hash, Qt::CaseInsensitive) != 0)
        throw UnconfirmedBroadcastError(QStringLiteral("The node answered the hash %1, not the transaction's own")
                                            .arg(outside_text::bounded(hash.toString(), 70)),
                                        tx.hash);
    co_return tx.hash;
}

} // namespace eth
