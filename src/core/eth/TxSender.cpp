#include "core/eth/TxSender.h"

#include <QJsonObject>
#include <QScopeGuard>

#include <optional>

#include "core/common/DecimalText.h"
#include "core/common/ErrorText.h"
#include "core/common/OutsideText.h"
#include "core/crypto/Digest.h"
#include "core/eth/BoundedRead.h"
#include "core/eth/BroadcastRejections.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/ChainWentBack.h"
#include "core/eth/EstimateGas.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"
#include "core/eth/NonceChoice.h"
#include "core/eth/NonceTurns.h"
#include "core/eth/RateLimit.h"
#include "core/eth/Resend.h"
#include "core/eth/SentBytes.h"

namespace eth {

namespace {
std::chrono::milliseconds g_waitBound = TxSender::kWaitBound;

// The client whose calls end within the wait bound from now, gate waits included.
JsonRpcClient boundedFromNow(const JsonRpcClient &client)
{
    return client.until(std::chrono::steady_clock::now() + g_waitBound);
}

QString decimal(const BigInt &n)
{
    return QString::fromStdString(n.str());
}

QCoro::Task<void> requireChain(JsonRpcClient client, BigInt chainId)
{
    const BigInt served = co_await servedChainId(client);
    if (served != chainId)
        throw WrongChainError(QStringLiteral("The node serves chain %1, not chain %2 of this network; nothing was signed")
                                  .arg(decimal(served), decimal(chainId))
                                  .toStdString());
}

// How an error answer to a first broadcast is read.
struct ErrorReading
{
    enum class End {
        Refused,  // the node refused the transaction before taking it
        Followed, // it may have been sent: followed under its own hash
    };
    End end = End::Followed;
    QString because; // Followed: why the answer does not show a refusal ("" when the answer says so itself)
};

// A rate limit that outlasted the client's tries at the node's gate: the
// request never reached the node.
bool rateLimited(const RpcError &error)
{
    return isRateLimitError(error);
}

// Refused is only an answer that names a rejection (an error object on the
// one list, or a rate limit), came without a server error status, and whose
// transaction the node, asked right after, does not hold. A lookup that
// fails cannot tell, so it does not refuse. "nonce too low" is followed: the
// chain settles it, by the one rule of the follows.
QCoro::Task<ErrorReading> readErrorAnswer(JsonRpcClient client, RpcError error, SignedTransaction tx)
{
    if (error.httpStatus() >= 500)
        co_return ErrorReading{ErrorReading::End::Followed,
                               QStringLiteral("HTTP %1 from the node's gateway").arg(error.httpStatus())};
    if (error.kind() == RpcError::Kind::Node && saysKnown(error.nodeMessage()))
        co_return ErrorReading{};
    if (error.kind() == RpcError::Kind::Node && saysNonceTooLow(error.nodeMessage()))
        co_return ErrorReading{ErrorReading::End::Followed, QStringLiteral("the chain tells whether it was mined")};
    const bool named = error.kind() == RpcError::Kind::Node ? namesRejection(error.code(), error.nodeMessage())
                                                            : rateLimited(error);
    if (!named)
        co_return ErrorReading{};
    try {
        if (co_await holdsTransaction(client, tx.hash))
            co_return ErrorReading{ErrorReading::End::Followed, QStringLiteral("the node holds the transaction")};
    } catch (const std::exception &e) {
        co_return ErrorReading{
            ErrorReading::End::Followed,
            QStringLiteral("the node could not be asked whether it holds the transaction: %1").arg(errorText(e))};
    }
    co_return ErrorReading{ErrorReading::End::Refused, QString()};
}

SignedTransaction signPrepared(const PrivateKey &key, const PreparedTx &prepared)
{
    const QByteArray raw = prepared.tx.sign(key, prepared.chainId);
    return SignedTransaction{toHex(crypto::keccak256(raw)), prepared.tx.nonce, prepared.from, prepared.chainId, raw};
}

// Bytes the wallet follows already (the same write asked again): that
// write. Nothing of it is stored again, and no answer ends it: it goes as a
// re-send (only while it is its group's newest and no node knows it) and is
// followed as the write it is.
QCoro::Task<QString> sendFollowed(JsonRpcClient client, SignedTransaction tx, BroadcastHooks hooks)
{
    if (hooks.followed)
        hooks.followed(tx);
    const ResendAnswer answer = co_await resendNow(client, tx.hash);
    QString text = QStringLiteral("It is the very transaction already waiting to be mined (the same signed bytes)");
    if (answer.end == ResendAnswer::End::Sent && !answer.word.isEmpty())
        text += QStringLiteral("; sent again, the node answered: %1").arg(answer.word);
    throw UnconfirmedBroadcastError(text, tx.hash);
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

namespace {
// Fills in what the request leaves open (TxSender::prepare).
QCoro::Task<PreparedTx> prepareOn(JsonRpcClient client, Address from, BigInt chainId, TxRequest request)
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
        out.tx.gasLimit = co_await estimateGas(client, call);
    }
    co_return out;
}

// A rate limit that outlasted a preparation call's tries or the wait bound.
[[noreturn]] void throwKeptWaiting(const RpcError &limit)
{
    throw RpcError(limit.kind(), QStringLiteral("The node kept asking to wait (%1); nothing was sent").arg(errorText(limit)),
                   limit.code(), limit.nodeMessage())
        .withHttpStatus(limit.httpStatus());
}

// The node's pending count of `from`, which a write reads once it has its
// turn, within the wait bound from now.
QCoro::Task<BigInt> countAfterTurn(JsonRpcClient client, Address from)
{
    std::optional<RpcError> limit;
    try {
        const QJsonArray params{from.toHex(), QStringLiteral("pending")};
        co_return co_await boundedFromNow(client).callQuantity(QStringLiteral("eth_getTransactionCount"), params);
    } catch (const RpcError &e) {
        if (!rateLimited(e))
            throw;
        limit = e; // told below (no co_await in a handler)
    }
    throwKeptWaiting(*limit);
}
} // namespace

std::chrono::milliseconds TxSender::waitBound()
{
    return g_waitBound;
}

void TxSender::setWaitBound(std::chrono::milliseconds bound)
{
    g_waitBound = bound;
}

QCoro::Task<PreparedTx> TxSender::prepare(JsonRpcClient client, Address from, BigInt chainId, TxRequest request)
{
    std::optional<RpcError> limit;
    try {
        co_return co_await prepareOn(boundedFromNow(client), std::move(from), std::move(chainId), std::move(request));
    } catch (const RpcError &e) {
        if (!rateLimited(e))
            throw;
        limit = e; // told below (no co_await in a handler)
    }
    throwKeptWaiting(*limit);
}

QCoro::Task<QString> TxSender::send(JsonRpcClient client, PrivateKey key, BigInt chainId, TxRequest request)
{
    BroadcastHooks hooks = std::exchange(request.hooks, {});
    const bool ownNonce = !request.nonce;
    if (ownNonce)
        request.nonce = BigInt(0); // chosen after its turn, from the count read then (below)
    PreparedTx prepared = co_await prepare(client, key.address(), std::move(chainId), std::move(request));
    NonceTurn turn;
    if (ownNonce) {
        // One write of the account at a time chooses: the one before it has
        // its first broadcast's answer, so a refusal there leaves no hole.
        const QString from = prepared.from.toHex();
        TurnListener listener = hooks.waitsForTurn ? hooks.waitsForTurn : takeTurnListener(prepared.chainId, from);
        turn = co_await awaitNonceTurn(prepared.chainId, from, g_waitBound, std::move(listener));
    }
    const auto turnEnds = qScopeGuard([turn] { turn.end(); });
    // Read after the turn, the count holds the write before it, which then
    // needs no second look (resendBehind).
    // (Awaited apart: GCC 12 mishandles a co_await inside a conditional expression.)
    BigInt counted = prepared.tx.nonce;
    if (ownNonce)
        counted = co_await countAfterTurn(client, prepared.from);
    if (ownNonce) // a count below what the wallet saw mined: does the chain still hold it?
        co_await lowerFloorIfChainWentBack(client, prepared.chainId, prepared.from.toHex(), counted);
    if (ownNonce)
        prepared.tx.nonce = chooseNonce(prepared.chainId, prepared.from.toHex(), counted);
    else
        requireSignableNonce(prepared.tx.nonce, QStringLiteral("The nonce given"));
    const SignedTransaction signedTx = signPrepared(key, prepared);
    turn.signedAs(signedTx.hash);
    // What goes out before its answer (the followed writes behind it, then
    // its own broadcast) ends within the one bound, gate waits included.
    const JsonRpcClient bounded = boundedFromNow(client);
    if (!SentBytes::remember(signedTx, true))
        co_return co_await sendFollowed(bounded, signedTx, std::move(hooks));
    // Bytes of a write the caller keeps a record of (one the run does not
    // follow: a stored row without its bytes) are that write too.
    bool known = false;
    if (hooks.known) {
        std::exception_ptr failure;
        try {
            known = co_await hooks.known(signedTx);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            SentBytes::forget(signedTx.hash); // never sent
            std::rethrow_exception(failure);
        }
    }
    if (known)
        co_return co_await sendFollowed(bounded, signedTx, std::move(hooks));
    // Being sent from here: what remembers it may start following it now,
    // and must not send it meanwhile.
    SentBytes::startSending(signedTx);
    const auto sent = qScopeGuard([signedTx] { SentBytes::doneSending(signedTx); });
    // The followed writes it goes behind first, so that a node that forgot
    // one of them mines them all, in order.
    if (ownNonce)
        co_await resendBehind(bounded, signedTx, counted);
    if (hooks.beforeSend) {
        try {
            co_await hooks.beforeSend(signedTx);
        } catch (...) {
            SentBytes::forget(signedTx.hash); // never sent
            throw;
        }
    }
    try {
        co_return co_await broadcast(bounded, signedTx);
    } catch (const RpcError &e) {
        // The node refused it (any other RpcError is an UnconfirmedBroadcastError):
        // it never left, and is no member of its nonce group.
        SentBytes::forget(signedTx.hash);
        if (hooks.refused)
            hooks.refused(signedTx, errorText(e));
        throw;
    }
}

QCoro::Task<QString> TxSender::broadcast(JsonRpcClient node, SignedTransaction tx)
{
    const JsonRpcClient client = boundedFromNow(node); // the sends and the lookup after them
    SentBytes::startSending(tx);
    const auto sent = qScopeGuard([tx] { SentBytes::doneSending(tx); });
    const QJsonArray params{tx.rawText()};
    QJsonValue hash;
    std::optional<RpcError> errorAnswer;
    try {
        hash = co_await client.call(QStringLiteral("eth_sendRawTransaction"), params);
    } catch (const RpcError &e) {
        if (e.kind() != RpcError::Kind::Node && !rateLimited(e))
            throw UnconfirmedBroadcastError(errorText(e), tx.hash);
        errorAnswer = e; // looked into below (no co_await in a handler)
    } catch (const std::exception &e) {
        throw UnconfirmedBroadcastError(errorText(e), tx.hash);
    }
    if (errorAnswer) {
        const ErrorReading reading = co_await readErrorAnswer(client, *errorAnswer, tx);
        if (reading.end == ErrorReading::End::Refused)
            throw *errorAnswer;
        throw UnconfirmedBroadcastError(reading.because.isEmpty()
                                            ? errorText(*errorAnswer)
                                            : QStringLiteral("%1 (%2)").arg(errorText(*errorAnswer), reading.because),
                                        tx.hash);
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
