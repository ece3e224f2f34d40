#include "app/modules/home/detail/TransactionDetail.h"

#include "app/flows/FollowedWait.h"
#include "core/common/DecimalText.h"
#include "core/utils/Web3Utils.h"

namespace home_detail {

TransactionDetail transactionDetail(const TransactionModel &trx, TrXType type, const std::optional<AssetsModel> &asset,
                                    const std::optional<Chain> &chain, const OpenPrices &prices, const QString &explorerBase)
{
    std::optional<AssetsModel> priced = asset;
    if (priced)
        priced->usdValue = prices.asset;
    TransactionDetail detail;
    // Opened as a send, it is the wallet's own (a cancellation included).
    detail.row = home_rows::transactionRow(trx, type == TrXType::Send ? trx.from : QString(), priced, explorerBase);
    detail.row.type = type;
    detail.row.showActions = false;
    using web3_wallet_backend::Utils;
    detail.fromShort = Utils::shortForm(trx.from, 7);
    detail.toShort = Utils::shortForm(trx.to, 7);
    if (plainCount(trx.nonce))
        detail.nonce = trx.nonce;
    // Decided from the row as stored: a failed send without a transaction
    // hash never reached the chain.
    detail.refused = detail.row.status == Status::Failed && !isTransactionHash(trx.hash);
    if (detail.refused) {
        detail.reason = trx.hash;
        return detail;
    }
    detail.hashShort = Utils::shortForm(trx.hash, 8);
    // A member of a nonce group that was not mined paid nothing (a Cancel
    // row settled at a start keeps the fee it was stored with); a row
    // without a fee shows none either.
    if (home_rows::neverMined(trx) || trx.fee.trimmed().isEmpty())
        return detail;
    detail.fee = trx.fee;
    detail.feeTicker = chain ? chain->chainTicker : QStringLiteral("BRV");
    detail.feeFiat = home_rows::timesFixed18(trx.fee, prices.coin);
    return detail;
}

void addLastWord(TransactionDetail &detail, const flows::Waits &waits, std::chrono::steady_clock::time_point now)
{
    const bool pending = detail.row.status == Status::Pending && isTransactionHash(detail.row.trx.hash);
    detail.lastWord = pending ? flows::followedWords(waits, now) : QString();
}

} // namespace home_detail
