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

// What the node's answer says, in short, whatever the call was.
QString answerOf(const RpcError &e)
{
    switch (e.kind()) {
    case RpcError::Kind::Node:
        return outside_text::bounded(e.nodeMessage().isEmpty() ? errorText(e) : e.nodeMessage().trimmed(), kMaxWord);
    case RpcError::Kind::Http:
        return QStringLiteral("HTTP status %1").arg(e.code());
    case RpcError::Kind::Timeout:
        return QStringLiteral("no answer in time");
    case RpcError::Kind::Network:
        return QStringLiteral("the node could not be reached");
    case RpcError::Kind::Malformed:
        return QStringLiteral("an answer that is no JSON-RPC answer");
    }
    return outside_text::bounded(errorText(e), kMaxWord);
}

// What a re-send's failure (its send, or a read before it) says as its
// last word: a rate limit is named as one, and so is a call that waited at
// the node's closed gate and ended otherwise (its time ran out there, or it
// was never sent). Never "": nothing was taken.
QString wordOf(const JsonRpcClient &node, const std::exception &failure)
{
    const auto *e = dynamic_cast<const RpcError *>(&failure);
    const QString said = e ? answerOf(*e) : outside_text::bounded(errorText(failure), kMaxWord);
    if ((e && saysRateLimit(*e)) || node.heldBack())
        return QStringLiteral("rate limited by the node (%1)").arg(said);
    return said;
}

// Sends the bytes; the node's answer in short.
QCoro::Task<QString> sendAgain(JsonRpcClient node, SignedTransaction tx)
{
    SentBytes::startSending(tx);
    const auto done = qScopeGuard([tx] { SentBytes::doneSending(tx); });
    try {
        const QJsonArray params{tx.rawText()};
        const QJsonValue hash = co_await node.call(QStringLiteral("eth_sendRawTransaction"), params);
        if (hash.isString() && hash.toString().compare(tx.hash, Qt::CaseInsensitive) == 0)
            co_return QString();
        co_return QStringLiteral("an answer that is not its hash");
    } catch (const RpcError &e) {
        if (e.kind() == RpcError::Kind::Node && saysKnown(e.nodeMessage()))
            co_return QString(); // it holds the bytes already
        co_return wordOf(node, e);
    } catch (const std::exception &e) {
        co_return wordOf(node, e);
    }
}

void sayWord(const SignedTransaction &tx, const QString &word)
{
    const std::optional<std::chrono::steady_clock::time_point> next = SentBytes::nextTurn(tx.hash, resendGap());
    FollowWords::instance().say(SentBytes::members(tx.hash),
                                FollowWord{word, next.value_or(std::chrono::steady_clock::now() + resendGap())});
}
} // namespace

namespace {
enum class Turn { Due, Forced, Now };

QCoro::Task<ResendAnswer> resendInTurn(JsonRpcClient node, QString hash, Turn turn)
{
    const std::optional<SignedTransaction> tx = SentBytes::newest(hash);
    if (!tx)
        co_return ResendAnswer{};
    if (!(turn == Turn::Now ? SentBytes::takeTurnNow(hash) : SentBytes::takeTurn(hash, turn == Turn::Forced, resendGap())))
        co_return ResendAnswer{};
    // Asked of a node of the bytes' own chain only, and sent only while no
    // node holds it and its nonce is open.
    try {
        const BigInt served = co_await servedChainId(node);
        if (served != tx->chainId) {
            const QString why = QStringLiteral("the node serves chain %1, not chain %2")
                                    .arg(QString::fromStdString(served.str()), QString::fromStdString(tx->chainId.str()));
            Log::write(QStringLiteral("Resend Transaction == ") + tx->hash + QStringLiteral(": not sent: ") + why);
            sayWord(*tx, why);
            co_return ResendAnswer{ResendAnswer::End::OtherChain, why};
        }
        if (co_await holdsTransaction(node, tx->hash))
            co_return ResendAnswer{};
        if (co_await minedCount(node, tx->from.toHex()) > tx->nonce)
            co_return ResendAnswer{};
    } catch (const std::exception &e) {
        // Not sent, and for the same reasons a sending fails (a rate limit
        // above all): the write's last word says so.
        const QString word = wordOf(node, e);
        Log::write(QStringLiteral("Resend Transaction Error == ") + tx->hash + QStringLiteral(": not sent: ") + word);
        sayWord(*tx, word);
        co_return ResendAnswer{};
    }
    Log::write(QStringLiteral("Resend Transaction == ") + tx->hash + QStringLiteral(": no node knows it; sent again"));
    const QString word = co_await sendAgain(node, *tx);
    if (!word.isEmpty())
        Log::write(QStringLiteral("Resend Transaction Answer == ") + tx->hash + QStringLiteral(": ") + word
                   + QStringLiteral("; followed, sent again later"));
    sayWord(*tx, word);
    co_return ResendAnswer{ResendAnswer::End::Sent, word};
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
