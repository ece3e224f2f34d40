#include "core/eth/Resend.h"

#include <QJsonArray>
#include <QScopeGuard>

#include <optional>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/OutsideText.h"
#include "core/eth/BroadcastRejections.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/FollowWord.h"
#include "core/eth/RateLimit.h"
#include "core/eth/SentBytes.h"
#include "core/eth/TxSender.h"
#include "core/eth/WaitsBehind.h"

namespace eth {

std::chrono::milliseconds &resendGap()
{
    static std::chrono::milliseconds gap = std::chrono::minutes(1);
    return gap;
}

namespace {
// The longest node text a last word quotes.
constexpr qsizetype kMaxWord = 120;

// A rate limit's answer (an HTTP 429, or an error object naming one).
bool saysRateLimit(const RpcError &e)
{
    return e.kind() == RpcError::Kind::Http ? isRateLimitStatus(e.code(), false)
                                            : e.kind() == RpcError::Kind::Node && saysRateLimited(e.code(), e.nodeMessage());
}

// What a re-send met, in short, and whose word it is.
struct Heard
{
    QString answer; // "" when the node took the bytes
    FollowWord::Heard heard = FollowWord::Heard::Answer;
};

// What a re-send's failure (its send, or a read before it: `ofTheBytes`
// false) says as its last word. Only the node's answer to the bytes that
// names a rejection refuses them. A rate limit, a call that waited at the
// node's closed gate and ended otherwise (its time ran out there, or it was
// never sent), an HTTP error status (a gateway's, with or without an error
// object), a failed connection and no answer in time never reached the node:
// they say so, and refuse nothing. Never "": nothing was taken.
Heard heardOf(const JsonRpcClient &node, const std::exception &failure, bool ofTheBytes)
{
    const auto *e = dynamic_cast<const RpcError *>(&failure);
    if (!e)
        return {outside_text::bounded(errorText(failure), kMaxWord), FollowWord::Heard::Answer};
    const QString message = outside_text::bounded(e->nodeMessage().trimmed(), kMaxWord);
    if (saysRateLimit(*e) || node.heldBack()) {
        const QString said = e->kind() == RpcError::Kind::Http ? QStringLiteral("HTTP status %1").arg(e->code())
                             : message.isEmpty()               ? outside_text::bounded(errorText(*e), kMaxWord)
                                                               : message;
        return {QStringLiteral("rate limited (%1)").arg(said), FollowWord::Heard::Unreached};
    }
    switch (e->kind()) {
    case RpcError::Kind::Http:
        return {QStringLiteral("HTTP status %1").arg(e->code()), FollowWord::Heard::Unreached};
    case RpcError::Kind::Timeout:
        return {QStringLiteral("no answer in time"), FollowWord::Heard::Unreached};
    case RpcError::Kind::Network:
        return {outside_text::bounded(errorText(*e), kMaxWord), FollowWord::Heard::Unreached};
    case RpcError::Kind::Malformed:
        return {QStringLiteral("an answer that is no JSON-RPC answer"), FollowWord::Heard::Answer};
    case RpcError::Kind::Node:
        break;
    }
    const QString said = message.isEmpty() ? outside_text::bounded(errorText(*e), kMaxWord) : message;
    if (e->httpStatus() >= 500)
        return {QStringLiteral("HTTP status %1 (%2)").arg(e->httpStatus()).arg(said), FollowWord::Heard::Unreached};
    const bool refusal = ofTheBytes && namesRejection(e->code(), e->nodeMessage());
    return {said, refusal ? FollowWord::Heard::Refusal : FollowWord::Heard::Answer};
}

// Sends the bytes; the node's answer in short.
QCoro::Task<Heard> sendAgain(JsonRpcClient node, SignedTransaction tx)
{
    SentBytes::startSending(tx);
    const auto done = qScopeGuard([tx] { SentBytes::doneSending(tx); });
    try {
        const QJsonArray params{tx.rawText()};
        const QJsonValue hash = co_await node.call(QStringLiteral("eth_sendRawTransaction"), params);
        if (hash.isString() && hash.toString().compare(tx.hash, Qt::CaseInsensitive) == 0)
            co_return Heard{};
        co_return Heard{QStringLiteral("an answer that is not its hash"), FollowWord::Heard::Answer};
    } catch (const RpcError &e) {
        if (e.kind() == RpcError::Kind::Node && saysKnown(e.nodeMessage()))
            co_return Heard{}; // it holds the bytes already
        co_return heardOf(node, e, true);
    } catch (const std::exception &e) {
        co_return heardOf(node, e, true);
    }
}

void sayWord(const SignedTransaction &tx, const Heard &word)
{
    const std::optional<std::chrono::steady_clock::time_point> next = SentBytes::nextTurn(tx.hash, resendGap());
    FollowWords::instance().say(
        SentBytes::members(tx.hash),
        FollowWord{word.answer, next.value_or(std::chrono::steady_clock::now() + resendGap()), word.heard});
}
} // namespace

namespace {
enum class Turn { Due, Forced, Now };

QCoro::Task<ResendAnswer> resendInTurn(JsonRpcClient unbounded, QString hash, Turn turn)
{
    const std::optional<SignedTransaction> tx = SentBytes::newest(hash);
    if (!tx)
        co_return ResendAnswer{};
    if (!(turn == Turn::Now ? SentBytes::takeTurnNow(hash) : SentBytes::takeTurn(hash, turn == Turn::Forced, resendGap())))
        co_return ResendAnswer{};
    // Asked of a node of the bytes' own chain only, and sent only while no
    // node holds it and its nonce is open. Whatever a rate limit asks, its
    // word comes within the wait bound (the next turn tries again).
    const JsonRpcClient node = unbounded.until(std::chrono::steady_clock::now() + TxSender::waitBound());
    try {
        const BigInt served = co_await servedChainId(node);
        if (served != tx->chainId) {
            const QString why = QStringLiteral("the node serves chain %1, not chain %2")
                                    .arg(QString::fromStdString(served.str()), QString::fromStdString(tx->chainId.str()));
            Log::write(QStringLiteral("Resend Transaction == ") + tx->hash + QStringLiteral(": not sent: ") + why);
            sayWord(*tx, Heard{why, FollowWord::Heard::Answer});
            co_return ResendAnswer{ResendAnswer::End::OtherChain, why};
        }
        // The count first: what it says (an empty nonce below) is told
        // whether or not the node holds the transaction.
        const BigInt mined = co_await minedCount(node, tx->from.toHex());
        ReadCounts::read(tx->chainId, tx->from.toHex(), mined);
        if (mined > tx->nonce)
            co_return ResendAnswer{};
        if (co_await holdsTransaction(node, tx->hash))
            co_return ResendAnswer{};
    } catch (const std::exception &e) {
        // Not sent, and for the same reasons a sending fails (a rate limit
        // above all): the write's last word says so, and refuses nothing.
        const Heard word = heardOf(node, e, false);
        Log::write(QStringLiteral("Resend Transaction Error == ") + tx->hash + QStringLiteral(": not sent: ") + word.answer);
        sayWord(*tx, word);
        co_return ResendAnswer{};
    }
    Log::write(QStringLiteral("Resend Transaction == ") + tx->hash + QStringLiteral(": no node knows it; sent again"));
    const Heard word = co_await sendAgain(node, *tx);
    if (!word.answer.isEmpty())
        Log::write(QStringLiteral("Resend Transaction Answer == ") + tx->hash + QStringLiteral(": ") + word.answer
                   + QStringLiteral("; followed, sent again later"));
    sayWord(*tx, word);
    co_return ResendAnswer{ResendAnswer::End::Sent, word.answer};
}
} // namespace

QCoro::Task<ResendAnswer> resendIfLost(JsonRpcClient node, QString hash, bool force)
{
    return resendInTurn(std::move(node), std::move(hash), force ? Turn::Forced : Turn::Due);
}

QCoro::Task<ResendAnswer> resendNow(JsonRpcClient node, QString hash)
{
    return resendInTurn(std::move(node), std::move(hash), Turn::Now);
}

QCoro::Task<void> resendBehind(JsonRpcClient node, SignedTransaction next, BigInt counted)
{
    const QList<SignedTransaction> behind = SentBytes::newestOfAccount(next.chainId, next.from.toHex(), counted, next.nonce);
    for (const SignedTransaction &tx : behind)
        (void)co_await resendNow(node, tx.hash);
}

} // namespace eth
