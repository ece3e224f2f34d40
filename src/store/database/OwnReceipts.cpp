/*
 * Gathers the hashes, nonces and blocks of stored transactions that were mined or left the chain,
 * and hands them to eth::MinedNonces. loadInBackground runs read() on a worker, which fills a
 * shared ReadOutcome; handOver awaits that work before it touches the outcome, so the two sides
 * never use it at the same time.
 */
#include "store/database/OwnReceipts.h"

#include <QSqlError>
#include <QSqlQuery>

#include <memory>

#include "core/common/Async.h"
#include "core/common/DecimalText.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/utils/Web3Utils.h"
#include "store/database/OffThreadWatch.h"
#include "store/database/StoreError.h"

namespace own_receipts {

namespace {
// Past the last nonce a chain takes, or a block no chain reaches: not read.
const BigInt &kPastNonces()
{
    static const BigInt limit = BigInt(1) << 64;
    return limit;
}

// What the read on the work pool produced.
struct ReadOutcome
{
    eth::MinedNonces::Known known;
    QString error;
};

QCoro::Task<void> handOver(QFuture<void> reading, std::shared_ptr<ReadOutcome> outcome, quint64 token)
{
    co_await reading;
    if (!outcome->error.isEmpty())
        Log::write(QStringLiteral("Mined Nonces Error == ") + outcome->error);
    // Reached after a failed read too, with `known` still empty, so that each beginLoad gets its
    // endLoad.
    eth::MinedNonces::endLoad(token, std::move(outcome->known));
}
} // namespace

QString readSql()
{
    const QString ended = QStringLiteral(" WHERE t.\"minedBlock\" IS NOT NULL OR t.\"leftChain\" = 1");
    // read() takes these by position: the chain id is 0, then address 1, nonce 2, hash 3, block 4
    // and leftChain 5.
    const QString columns = QStringLiteral("t.\"fromAddress\", t.\"nonce\", t.\"hash\", t.\"minedBlock\", t.\"leftChain\"");
    // assetId is text holding a row id of chain or token. The token join compares twice: the
    // integer cast allows a lookup by id, and the text comparison rejects "7abc", which would cast
    // to 7.
    return QStringLiteral("SELECT c.\"chainId\", ") + columns
           + QStringLiteral(" FROM \"coinTrx\" t JOIN \"chain\" c ON CAST(c.\"id\" AS TEXT) = t.\"assetId\"") + ended
           + QStringLiteral(" UNION ALL SELECT k.\"tokenChainId\", ") + columns
           + QStringLiteral(" FROM \"tokenTrx\" t JOIN \"token\" k ON k.\"id\" = CAST(t.\"assetId\" AS INTEGER)"
                            " AND CAST(k.\"id\" AS TEXT) = t.\"assetId\"")
           + ended;
}

eth::MinedNonces::Known read(const QString &path)
{
    off_thread_read::ReadConnection reader(path);
    QSqlQuery query(reader.connection());
    query.setForwardOnly(true);
    if (!query.exec(readSql()))
        throw StoreError(QStringLiteral("Could not read the mined rows: ") + query.lastError().text());
    eth::MinedNonces::Known known;
    while (query.next()) {
        const QString hash = query.value(3).toString();
        // A send refused before it left keeps its error text as its hash.
        if (!isTransactionHash(hash))
            continue;
        // Tested before the numbers are parsed, since an off-chain row needs only its hash and
        // counts even when its nonce is unreadable.
        if (query.value(5).toLongLong() == 1) {
            known.addOffChain(hash);
            continue;
        }
        const std::optional<BigInt> chainId = plainCount(query.value(0).toString());
        const std::optional<BigInt> nonce = plainCount(query.value(2).toString());
        if (!chainId || !nonce || *nonce >= kPastNonces())
            continue;
        std::optional<BigInt> block = plainCount(query.value(4).toString());
        // An impossible block is dropped but the receipt is kept without one, whereas an
        // impossible nonce skips the whole row.
        if (block && *block >= kPastNonces())
            block.reset();
        known.add(eth::MinedReceipt{*chainId, query.value(1).toString(), *nonce, hash, block});
    }
    return known;
}

QFuture<void> loadInBackground(QString path)
{
    auto outcome = std::make_shared<ReadOutcome>();
    QFuture<void> reading = async::detail::submit([path, outcome] {
        try {
            outcome->known = read(path);
        } catch (const std::exception &e) {
            outcome->error = errorText(e);
        }
    });
    async::startDetached(handOver(reading, outcome, eth::MinedNonces::beginLoad()), QStringLiteral("Mined Nonces"));
    // This future ends with the read itself; MinedNonces may receive the result only later, when
    // handOver resumes.
    return reading;
}

} // namespace own_receipts
