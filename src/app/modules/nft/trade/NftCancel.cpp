// Cancelling a sale of the for-sale tab. The contract decides whether the
// listing can still be cancelled.
#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftMintRules.h"
#include "app/modules/nft/trade/NftConfirmDialog.h"
#include "app/modules/nft/trade/NftTradeRules.h"
#include "app/modules/nft/trade/NftTxPipeline.h"

// Fills an NftTx with the fee estimate, the affordability rule, the dialog and the write, and
// leaves running them to nft_trade::run. The service, listing id, wallet address and price are
// copied first, so that a change of the selected listing while the coroutine is suspended cannot
// redirect the fee estimate or the write to another sale.
QCoro::Task<void> NftController::onCancelDialog()
{
    auto alive = guard();
    if (!m_nftMarketPlaceService || !m_selectedListing)
        co_return;
    const NftMarketPlaceService market = *m_nftMarketPlaceService;
    const QString listingId = m_listingId;
    const QString from = m_wallet.walletAddress;
    const Big price = nft_mint_rules::coins(m_selectedListing->price);

    nft_trade::NftTx tx;
    tx.name = QStringLiteral("Cancel");
    tx.tokenId = m_nftId;
    tx.what = QStringLiteral("sale cancellation");
    tx.labelName = QStringLiteral("Sale cancellation");
    tx.estimateFee = [market, listingId, from](eth::Deadline by) {
        return nft_trade::until(market, by).cancelSellGasFee(listingId, from);
    };
    // Cancelling costs only the fee, so the sale price plays no part. A balance equal to the fee
    // is enough: with a fee of 0.01, a balance of 0.01 passes and 0.009 does not.
    tx.affordable = [](const Big &balance, const Big &fee) { return balance.gte(fee); };
    tx.openDialog = [this, price](const nft_trade::ConfirmInput &input) {
        nft_trade::ConfirmContent content;
        content.title = QStringLiteral("Cancel Sale");
        content.summary = true;
        // The price goes in as a plain text of 18 decimals, 1.5 as 1.500000000000000000; the row
        // adds " BRV" because no plain text is given.
        content.rows = {{QStringLiteral("NFT Price"), price.toStringAsFixed(18)}};
        content.warning = QStringLiteral("You don't have sufficient BRV for Fee");
        content.action = QStringLiteral("Cancel Now");
        return nft_trade::openConfirmDialog(this, content, input);
    };
    tx.write = [market, listingId](QString key, BigInt chainId) { return market.cancelListing(listingId, key, chainId); };
    tx.successText = QStringLiteral("Sale successfully cancelled: You can now see your NFT in the \u201cOwned\u201d tab");
    tx.failureText = QStringLiteral("Cancel Failed");
    (void)co_await nft_trade::run(this, std::move(tx)); // the outcome is shown by the pipeline
    if (!alive)
        co_return;
}
