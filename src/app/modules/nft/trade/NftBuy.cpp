// Buying a listed NFT of the store tab: the listing is read again for the
// fee and again at the write, and the price shown is the price paid.
#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftLogTag.h"
#include "app/modules/nft/NftMintRules.h"
#include "app/modules/nft/trade/NftConfirmDialog.h"
#include "app/modules/nft/trade/NftTradeRules.h"
#include "app/modules/nft/trade/NftTxPipeline.h"

#include "core/common/Async.h"
#include "ui/toast/BrevaneToast.h"

namespace {
const QString kAlreadyGone = QStringLiteral("NFT is already Buy or Cancel");
}

// Judges by the listing the controller already holds, without a new read, so a listing known to be
// inactive is refused before any dialog opens.
void NftController::checkListingNFTStatus()
{
    if (!m_selectedListing || !m_selectedListing->isActive) {
        BrevaneToast::showError(m_context, kAlreadyGone);
        return;
    }
    async::startDetached(onBuyNFTDialog(), kNftLogTag + QStringLiteral("Buy"));
}

QCoro::Task<void> NftController::onBuyNFTDialog()
{
    auto alive = guard();
    if (!m_nftMarketPlaceService || !m_selectedListing)
        co_return;
    // Copies are taken before the first wait, because the fee and write steps run later, when
    // another NFT may be selected. Of the steps below only openDialog captures this.
    const NftMarketPlaceService market = *m_nftMarketPlaceService;
    const QString listingId = m_listingId;
    const QString from = m_wallet.walletAddress;
    // What the dialog shows is what is paid.
    const BigInt shownPrice = m_selectedListing->price;
    // The same amount in two forms: shownPrice goes to the contract calls, price to the balance
    // test and the dialog.
    const Big price = nft_mint_rules::coins(shownPrice);

    nft_trade::NftTx tx;
    tx.name = QStringLiteral("Buy");
    tx.tokenId = m_nftId;
    tx.what = QStringLiteral("NFT purchase");
    tx.labelName = QStringLiteral("NFT purchase");
    tx.estimateFee = [market, listingId, from, shownPrice](eth::Deadline by) {
        return nft_trade::until(market, by).buyNFTGasFee(listingId, from, shownPrice);
    };
    // These two errors get their own message. The price error is matched by its beginning and
    // passed on whole; for others, none is returned.
    tx.refuseFee = [](const QString &error) -> std::optional<QString> {
        if (error == NftMarketPlaceService::kListingGone)
            return kAlreadyGone;
        if (error.startsWith(NftMarketPlaceService::kPriceChanged))
            return error;
        return std::nullopt;
    };
    // The balance must cover price and fee together, and an exact match is enough: a price of 2
    // with a fee of 0.01 needs 2.01.
    tx.affordable = [price](const Big &balance, const Big &fee) { return balance.gte(price + fee); };
    tx.openDialog = [this, price](const nft_trade::ConfirmInput &input) {
        nft_trade::ConfirmContent content;
        content.title = QStringLiteral("Buy NFT");
        content.headline = nft_trade_rules::priceHeadline(price);
        content.headlineCaption = QStringLiteral("Buy Price");
        content.rows = {{QStringLiteral("Price"), price.toString()}};
        // The same sum that the balance test uses, so the total shown is the amount required.
        content.rowsAfterFee = {{QStringLiteral("Total Amount"), nft_trade::feeText(price + input.fee)}};
        content.warning = QStringLiteral("You don't have sufficient BRV");
        content.action = QStringLiteral("Buy Now");
        return nft_trade::openConfirmDialog(this, content, input);
    };
    // Hands over the price from the dialog and not one read since; key and chain id come from the
    // pipeline at the time of the write.
    tx.write = [market, listingId, shownPrice](QString key, BigInt chainId) {
        return market.buyNFT(listingId, key, chainId, shownPrice);
    };
    tx.successText = QStringLiteral("NFT successfully buy");
    tx.failureText = QStringLiteral("Buy Failed");
    (void)co_await nft_trade::run(this, std::move(tx)); // the outcome is shown by the pipeline
    if (!alive)
        co_return;
}
