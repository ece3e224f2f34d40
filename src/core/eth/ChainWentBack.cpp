#include "core/eth/ChainWentBack.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <optional>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/RunEnd.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/Hex.h"
#include "core/eth/MinedNonces.h"
#include "core/eth/SentFollow.h"
#include "core/eth/TxSender.h"

namespace eth {

namespace {

// The node's latest block.
struct BlockHead
{
    BigInt number;
    QString hash;

    bool operator==(const BlockHead &) const = default;
};

QCoro::Task<BlockHead> readLatestHead(JsonRpcClient client)
{
    const QJsonArray params{QStringLiteral("latest"), false};
    const QJsonValue block = co_await client.call(QStringLiteral("eth_getBlockByNumber"), params);
    const QJsonObject o = block.toObject();
    const QString hash = o.value(QLatin1String("hash")).toString();
    std::optional<BigInt> number;
    try {
        number = fromQuantity(o.value(QLatin1String("number")).toString());
    } catch (const FormatError &) {
    }
    if (!number || hash.size() != 66)
        throw RpcError::malformed(QStringLiteral("the latest block names no number and hash"));
    co_return BlockHead{*number, hash.toLower()};
}

// A receipt the node can tell of: in a block at or below its head, or in a
// block the wallet did not keep.
bool receiptCheckable(const MinedReceipt &receipt, const BigInt &head)
{
    return !receipt.block || *receipt.block <= head;
}

// The index in `receipts` (by nonce) of the lowest one the node at `head`
// no longer holds, of those it can tell of; nothing when it holds them all.
// A chain holds an account's nonces in order: when it holds the highest of
// them it holds every one below (a node that keeps no old receipts answers
// none for those), and the held ones are a prefix, which halving finds in
// few lookups.
QCoro::Task<std::optional<qsizetype>> lowestReceiptGone(JsonRpcClient client, QList<MinedReceipt> receipts, BigInt head)
{
    QList<qsizetype> told;
    for (qsizetype i = 0; i < receipts.size(); ++i)
        if (receiptCheckable(receipts[i], head))
            told << i;
    qsizetype held = 0;
    qsizetype gone = told.size();
    bool topAsked = false;
    while (held < gone) {
        // The highest first: a count that only lags is settled by it.
        const qsizetype at = topAsked ? (held + gone) / 2 : gone - 1;
        topAsked = true;
        const MinedReceipt &receipt = receipts[told[at]];
        const ReceiptRead read = co_await readReceipt(client, receipt.hash);
        if (read.status == ReceiptStatus::Pending) {
            gone = at;
            continue;
        }
        held = at + 1;
        if (read.block && read.block != receipt.block) { // mined again in another block
            MinedReceipt moved = receipt;
            moved.block = read.block;
            MinedNonces::sawReceipt(moved);
        }
    }
    if (gone == told.size())
        co_return std::nullopt;
    co_return told[gone];
}

QString chainNumberText(const BigInt &n)
{
    return QString::fromStdString(n.str());
}
} // namespace

QCoro::Task<void> lowerFloorIfChainWentBack(JsonRpcClient client, BigInt chainId, QString from, BigInt counted)
{
    co_await MinedNonces::loaded();
    const std::optional<BigInt> floor = MinedNonces::next(chainId, from);
    if (!floor || counted >= *floor)
        co_return;
    const QList<MinedReceipt> receipts = MinedNonces::receiptsFrom(chainId, from, counted);
    if (receipts.isEmpty())
        co_return;
    const std::chrono::steady_clock::time_point bound = std::chrono::steady_clock::now() + TxSender::waitBound();
    const JsonRpcClient node = client.until(bound);
    const QString account = QStringLiteral("%1 on chain %2").arg(from.toLower(), chainNumberText(chainId));
    std::optional<qsizetype> gone;
    QString why;
    try {
        BlockHead head = co_await readLatestHead(node);
        gone = co_await lowestReceiptGone(node, receipts, head.number);
        // Receipts past the node's head: it is behind them and catches up,
        // or the chain went back and stands still below them.
        TakenNonce stands;
        (void)stands.seen(true, std::chrono::steady_clock::now());
        for (;;) {
            if (gone) {
                why = QStringLiteral("its latest block %1 is at or past their block and has no receipt for them")
                          .arg(chainNumberText(head.number));
                break;
            }
            const auto firstPast = std::find_if(receipts.cbegin(), receipts.cend(), [&head](const MinedReceipt &r) {
                return !receiptCheckable(r, head.number);
            });
            if (firstPast == receipts.cend())
                break; // it holds them all: the count lags
            if (std::chrono::steady_clock::now() >= bound) {
                Log::write(QStringLiteral("Mined Nonces == %1: the node is still behind block %2 (at %3); the floor stays")
                               .arg(account, chainNumberText(*firstPast->block), chainNumberText(head.number)));
                break;
            }
            if (!co_await run_end::pause(sentFollowTimings().firstPause))
                co_return;
            const BlockHead now = co_await readLatestHead(node);
            if (now.number >= *firstPast->block) {
                head = now;
                gone = co_await lowestReceiptGone(node, receipts, head.number);
                stands = TakenNonce();
                (void)stands.seen(true, std::chrono::steady_clock::now());
                continue;
            }
            if (now != head) { // moving: a node catching up
                head = now;
                stands = TakenNonce();
            }
            if (stands.seen(true, std::chrono::steady_clock::now())) {
                gone = firstPast - receipts.cbegin();
                why = QStringLiteral("its latest block %1 stands still below their block %2")
                          .arg(chainNumberText(head.number), chainNumberText(*firstPast->block));
                break;
            }
        }
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Mined Nonces Error == %1: %2; the floor stays").arg(account, errorText(e)));
        co_return;
    }
    if (!gone)
        co_return;
    const BigInt lowest = receipts[*gone].nonce;
    const QStringList hashes = MinedNonces::wentBack(chainId, from, lowest);
    // (The first and last of them: a local network started afresh may drop thousands.)
    const QString named = hashes.size() <= 2 ? hashes.join(QStringLiteral(", "))
                                             : QStringLiteral("%1 ... %2").arg(hashes.first(), hashes.last());
    Log::write(QStringLiteral("Mined Nonces == %1: the chain no longer holds nonces %2 to %3 (%4): %5")
                   .arg(account, chainNumberText(lowest), chainNumberText(receipts.last().nonce), why, named));
}

} // namespace eth
