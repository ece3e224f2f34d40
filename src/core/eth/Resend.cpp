#include "core/eth/Resend.h"

#include <QJsonArray>

#include <optional>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/EthErrors.h"
#include "core/eth/SentBytes.h"
#include "core/eth/TxSender.h"

namespace eth {

std::chrono::milliseconds &resendGap()
{
    static std::chrono::milliseconds gap = std::chrono::minutes(1);
    return gap;
}

namespace {
// Whether the transaction is to be sent again: the node does not know it and
// its nonce is still open. A read that fails answers false.
QCoro::Task<bool> lostOnNode(JsonRpcClient node, SignedTransaction tx)
{
    try {
        const std::optional<TransactionInfo> known = co_await transactionByHash(node, tx.hash);
        if (known && (known->hash.isEmpty() || known->hash.compare(tx.hash, Qt::CaseInsensitive) == 0))
            co_return false;
        const QJsonArray params{tx.from.toHex(), QStringLiteral("latest")};
        const BigInt mined = co_await node.callQuantity(QStringLiteral("eth_getTransactionCount"), params);
        co_return mined <= tx.nonce;
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Resend Transaction Error == ") + errorText(e));
    }
    co_return false;
}
} // namespace

QCoro::Task<ResendAnswer> resendIfLost(JsonRpcClient node, QString hash, bool force)
{
    const std::optional<SignedTransaction> tx = SentBytes::newest(hash);
    if (!tx || !SentBytes::takeTurn(hash, force, resendGap()))
        co_return ResendAnswer{};
    if (!co_await lostOnNode(node, *tx))
        co_return ResendAnswer{};
    Log::write(QStringLiteral("Resend Transaction == ") + tx->hash + QStringLiteral(": no node knows it; sent again"));
    try {
        (void)co_await TxSender::broadcast(node, *tx); // its own hash
    } catch (const RpcError &e) {
        Log::write(QStringLiteral("Resend Transaction Refused == ") + tx->hash + QStringLiteral(": ") + errorText(e));
        co_return ResendAnswer{ResendAnswer::End::Refused, errorText(e)};
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Resend Transaction Error == ") + errorText(e));
    }
    co_return ResendAnswer{ResendAnswer::End::Sent, QString()};
}

} // namespace eth
