/*
 * Keeps an in-memory copy of a chain's blocks, transactions and receipts and answers lookups from
 * it without asking the node. A refresh first finds how many stored blocks the chain still has,
 * cuts the rest, then reads the missing blocks in windows and appends them in block order. The
 * lookups see only what earlier refreshes stored. All state sits in one shared State object, and
 * since refreshes can interleave at a co_await, the code looks at the stored size again after
 * waiting.
 */
#include "support/ChainIndex.h"

#include <QHash>
#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <vector>

#include "core/eth/Hex.h"
#include "core/eth/JsonRpcClient.h"

namespace testing_support {

namespace {
// keccak256("Transfer(address,address,uint256)")
const QString kTransferTopic = QStringLiteral("0xddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef");

qint64 numberOf(const QJsonValue &quantity)
{
    return eth::fromQuantity(quantity.toString()).convert_to<qint64>();
}

// The address in the last 20 bytes of a topic word.
QString topicAddress(const QJsonValue &topic)
{
    // A topic is 0x and 64 hex digits, of which an address takes the last 40; the 24 before them
    // are padding.
    return QStringLiteral("0x") + topic.toString().right(40).toLower();
}
} // namespace

// Shared by the copies of the index and by running coroutines. Three things must stay in step:
// blockHashes has no gaps from block 0 on, transactions is ordered by block, and byHash holds
// positions in transactions.
struct ChainIndex::State
{
    explicit State(QString url) : client(QUrl(url)) {}

    eth::JsonRpcClient client;
    QStringList blockHashes; // index = block number
    QList<Transaction> transactions;
    QHash<QString, qsizetype> byHash; // lower-case hash -> index in transactions

    // Drops the blocks from number `count` on, with their transactions.
    void keepBlocks(qint64 count)
    {
        if (count >= blockHashes.size())
            return;
        blockHashes.resize(count);
        qsizetype keptTransactions = 0;
        // Transactions lie in block order, so those to keep form a prefix, and the positions
        // byHash holds for them stay right after the cut. With count 7, blocks 0 to 6 stay and the
        // scan ends at the first transaction of block 7 or later.
        while (keptTransactions < transactions.size() && blockOf(transactions.at(keptTransactions)) < count)
            ++keptTransactions;
        // The hashes go before the resize, while the dropped transactions can still be read.
        for (qsizetype i = keptTransactions; i < transactions.size(); ++i)
            byHash.remove(transactions.at(i).tx.value(QLatin1String("hash")).toString().toLower());
        transactions.resize(keptTransactions);
    }
    static qint64 blockOf(const Transaction &t)
    {
        return eth::fromQuantity(t.tx.value(QLatin1String("blockNumber")).toString()).convert_to<qint64>();
    }
};

namespace {

constexpr qint64 kReadWindow = 32;

struct BlockRead
{
    qint64 number = 0;
    QString hash;
    QList<ChainIndex::Transaction> transactions;
};

QCoro::Task<BlockRead> readBlock(std::shared_ptr<ChainIndex::State> state, qint64 number)
{
    const QJsonArray params{eth::toQuantity(BigInt(number)), true};
    const QJsonObject block = (co_await state->client.call(QStringLiteral("eth_getBlockByNumber"), params)).toObject();
    BlockRead read{number, block.value(QLatin1String("hash")).toString(), {}};
    for (const QJsonValue tx : block.value(QLatin1String("transactions")).toArray()) {
        const QJsonArray hash{tx.toObject().value(QLatin1String("hash"))};
        const QJsonValue receipt = co_await state->client.call(QStringLiteral("eth_getTransactionReceipt"), hash);
        read.transactions.append({tx.toObject(), receipt.toObject(), numberOf(block.value(QLatin1String("timestamp")))});
    }
    co_return read;
}

QCoro::Task<void> readNewBlocks(std::shared_ptr<ChainIndex::State> state)
{
    const QString blockByNumber = QStringLiteral("eth_getBlockByNumber");
    const QString blockNumber = QStringLiteral("eth_blockNumber");
    const QJsonArray noParams;
    // Fixed for this call: blocks mined while it runs wait for the next refresh.
    const qint64 latest = (co_await state->client.callQuantity(blockNumber, noParams)).convert_to<qint64>();

    // A chain that went back (evm_revert) keeps what it still has: the blocks
    // up to the newest one whose hash is unchanged. Reading the whole chain
    // again after each revert made every explorer answer slower as the chain grew.
    qint64 kept = std::min<qint64>(state->blockHashes.size(), latest + 1);
    // With 12 blocks stored and latest 9, kept starts at 10 and block 9 is compared first. A match
    // ends the search, since a block's hash covers its parent's and so vouches for the blocks
    // below; a mismatch steps down by one.
    while (kept > 0) {
        const QJsonArray params{eth::toQuantity(BigInt(kept - 1)), false};
        const QJsonValue block = co_await state->client.call(blockByNumber, params);
        if (kept > state->blockHashes.size())
            kept = state->blockHashes.size(); // another refresh dropped blocks meanwhile
        else if (block.toObject().value(QLatin1String("hash")).toString() == state->blockHashes.at(kept - 1))
            break;
        else
            --kept;
    }
    state->keepBlocks(kept);

    // Blocks are read kReadWindow at a time, side by side: one after the
    // other, a hundred blocks took over a minute on a loaded machine.
    while (state->blockHashes.size() <= latest) {
        const qint64 first = state->blockHashes.size();
        const qint64 last = std::min(latest, first + kReadWindow - 1);
        // A QCoro task starts running when it is created, so the whole window is under way before
        // the first await below. With 40 blocks stored and latest 100, the windows are 40 to 71
        // and 72 to 100.
        std::vector<QCoro::Task<BlockRead>> reads;
        for (qint64 number = first; number <= last; ++number)
            reads.push_back(readBlock(state, number));
        // Every read is awaited, also after one failed: none outlives this frame.
        std::vector<BlockRead> done;
        std::exception_ptr error;
        for (QCoro::Task<BlockRead> &read : reads) {
            try {
                done.push_back(co_await std::move(read));
            } catch (...) {
                if (!error)
                    error = std::current_exception();
            }
        }
        // One failed read discards its whole window, as nothing of it has been appended yet;
        // earlier windows stay, and the next refresh goes on from there.
        if (error)
            std::rethrow_exception(error);
        for (const BlockRead &read : done) {
            // Another refresh may have read this block meanwhile.
            if (state->blockHashes.size() != read.number)
                continue;
            state->blockHashes.append(read.hash);
            for (const ChainIndex::Transaction &t : read.transactions) {
                state->byHash.insert(t.tx.value(QLatin1String("hash")).toString().toLower(), state->transactions.size());
                state->transactions.append(t);
            }
        }
    }
}

} // namespace

ChainIndex::ChainIndex(QString rpcUrl) : d(std::make_shared<State>(std::move(rpcUrl))) {}

QCoro::Task<void> ChainIndex::refresh() const
{
    return readNewBlocks(d);
}

QList<ChainIndex::Transaction> ChainIndex::transactions() const
{
    return d->transactions;
}

std::optional<ChainIndex::Transaction> ChainIndex::transaction(const QString &hash) const
{
    const auto it = d->byHash.constFind(hash.toLower());
    if (it == d->byHash.cend())
        return std::nullopt;
    return d->transactions.at(*it);
}

QList<ChainIndex::TokenTransfer> ChainIndex::tokenTransfers() const
{
    QList<TokenTransfer> out;
    for (const Transaction &t : std::as_const(d->transactions)) {
        for (const QJsonValue log : t.receipt.value(QLatin1String("logs")).toArray()) {
            const QJsonObject entry = log.toObject();
            const QJsonArray topics = entry.value(QLatin1String("topics")).toArray();
            const QByteArray data = eth::fromHex(entry.value(QLatin1String("data")).toString());
            // The size test comes first because topics.at(0) needs an entry; the data must be
            // exactly one 32-byte word to be read as the amount.
            if (topics.size() != 3 || topics.at(0).toString().toLower() != kTransferTopic || data.size() != 32)
                continue;
            out.append({t, entry.value(QLatin1String("address")).toString().toLower(), topicAddress(topics.at(1)),
                        topicAddress(topics.at(2)), eth::fromBigEndian(data),
                        int(numberOf(entry.value(QLatin1String("logIndex"))))});
        }
    }
    return out;
}

qint64 ChainIndex::blockCount() const
{
    return d->blockHashes.size();
}

} // namespace testing_support
