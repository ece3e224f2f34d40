// Selling an NFT of the owned tab: the marketplace's approval (asked for and
// awaited to its receipt when missing, under a wait in words the user may
// leave), the price keypad and the listing.
#include "app/flows/FollowedWrites.h"
#include "app/flows/ReadWait.h"
#include "app/flows/WriteWait.h"
#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftLogTag.h"
#include "app/modules/nft/trade/NftConfirmDialog.h"
#include "app/modules/nft/trade/NftSellPriceDialog.h"
#include "app/modules/nft/trade/NftTradeRules.h"
#include "app/modules/nft/trade/NftTxPipeline.h"

#include <QAbstractButton>
#include <QPushButton>

#include "core/common/Async.h"
#include "core/common/Log.h"
#include "core/utils/Web3Utils.h"
#include "ui/dialogs/D.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"

namespace {
// The QPointer is null once the layer has been deleted, so a late call does nothing.
void closeLayer(QPointer<ui::OverlayEntry> layer)
{
    if (layer)
        layer->close();
}
} // namespace

// First step of a sale. It turns away a missing service, a held trade, a listing state not yet
// known and a token already listed, then reads the approval. An approved NFT goes straight to the
// price keypad, any other to the approval question.
QCoro::Task<void> NftController::checkSellApproval()
{
    auto alive = guard();
    if (!m_nftDaoService || m_heldTrade->isHeld())
        co_return;
    // One listing per token: a second would leave the first active on chain
    // while the wallet shows only the new one.
    if (!isForSellKnown()) {
        // Until the listings are known, "not listed" could simply mean "not loaded", so the sale
        // is refused instead of relying on isListed.
        BrevaneToast::showError(m_context, kListingsLoading);
        co_return;
    }
    if (isListed(m_nftId)) {
        BrevaneToast::showError(m_context, QStringLiteral("This NFT is already listed for sale"));
        co_return;
    }
    // A read before the write: in words, a wait the user may leave.
    const NftDaoService dao = *m_nftDaoService;
    const QString tokenId = m_nftId;
    // The wait can disappear while the read is running. The QPointer then turns null, and the
    // delete after the read is harmless.
    QPointer<flows::ReadWait> reading = new flows::ReadWait(this, m_context);
    flows::ReadLabel label{QStringLiteral("Reading whether the marketplace may sell this NFT."),
                           QStringLiteral("The marketplace's approval of this NFT")};
    flows::Read<bool> read = [dao, tokenId](eth::Deadline by) {
        return flows::valueOf(nft_trade::until(dao, by).isApproved(tokenId));
    };
    const std::optional<bool> approved = co_await flows::readUnder<bool>(reading, label, read);
    if (!alive)
        co_return;
    delete reading.data();
    if (!approved)
        co_return; // told, or left
    // There are three outcomes: no value has ended the method above, true leads to the price, and
    // false means the read succeeded but the approval is missing.
    if (*approved)
        onGetNFTPrice();
    else
        co_await onApprovalSellDialog();
}

// Asks two things in turn, the question and then the PIN, and sends the approval only when both
// are given. It does nothing when there is no host or another dialog is on top.
QCoro::Task<void> NftController::onApprovalSellDialog()
{
    auto alive = guard();
    ui::OverlayHost *host = m_context ? ui::OverlayHost::of(m_context) : ui::OverlayHost::primary();
    if (!host || host->isDialogOnTop())
        co_return;
    // The button callbacks are made before push returns the layer. They share this slot, which is
    // filled right after the push, and so find the layer when they are clicked.
    auto layer = std::make_shared<QPointer<ui::OverlayEntry>>();
    auto *view = new ui::DView(
        true, QStringLiteral("Approve for Sale"),
        QStringLiteral("Are you sure you want to sell this NFT? Before selling, we need approval for this process, and "
                       "you will need some BRV for this process gas fees."),
        true, QStringLiteral("Cancel"), QStringLiteral("Ok"), [layer] { closeLayer(*layer); },
        [layer] {
            if (*layer)
                (*layer)->close(true);
        });
    view->setObjectName(QStringLiteral("nftApproveQuestion"));
    *layer = host->push(view, ui::OverlayOptions::dialog(false, false, true));
    auto closed = (*layer)->result();
    const QVariant answer = co_await closed;
    // Only a closing value that reads as true goes on, which is what the "Ok" button passes.
    if (!alive || !answer.toBool())
        co_return;
    const bool authorised = co_await flows::confirmWithPin({}, m_context);
    if (!alive || !authorised)
        co_return;
    co_await getApprovalForSell();
}

// Sends the approval, then waits for its receipt, and opens the price only if it succeeded, the
// wait was not left and the same NFT is still shown.
QCoro::Task<void> NftController::getApprovalForSell()
{
    auto alive = guard();
    // Checked again although checkSellApproval did so: the question and the PIN took time, and a
    // trade may have begun to be held meanwhile.
    if (!m_nftDaoService || m_heldTrade->isHeld())
        co_return;
    const NftDaoService dao = *m_nftDaoService;
    // Kept for the comparison at the end. If the approval was for token 7 and the screen now shows
    // token 9, the price keypad must not open, as it would sell token 9.
    const QString tokenId = m_nftId;
    const flows::WriteLabel label{tokenKind(tokenId), QStringLiteral("Approval")};
    QPointer<flows::WriteWait> wait = new flows::WriteWait(QStringLiteral("approval"), this);
    wait->sending();
    flows::Write write = [dao, tokenId](QString key, BigInt chainId) { return dao.approvedNFT(key, tokenId, chainId); };
    const flows::WriteAnswer answer = co_await flows::sendFollowed(label, m_wallet, m_chain, std::move(write), m_context,
                                                                   this);
    if (!alive)
        co_return;
    Log::write(kNftLogTag + QStringLiteral("Approval Hash == ") + answer.result);
    // `result` holds either the transaction hash or a text for the user. Anything that is not a
    // hash means there is no receipt to await, so it is shown as the error.
    if (!isTransactionHash(answer.result)) {
        delete wait.data();
        BrevaneToast::showError(m_context, answer.result);
        co_return;
    }
    // The listing needs the approval mined: its receipt is awaited.
    if (wait)
        wait->sent(answer.result, !answer.unconfirmed.isEmpty());
    const eth::ReceiptEnd end = co_await checkMintTrx(answer.result);
    if (!alive)
        co_return;
    // Must be read before the delete, which sets the QPointer to null: afterwards `!wait` would be
    // true in every case and the price would never open. A wait that has already vanished counts
    // as left.
    const bool left = !wait || wait->isLeft();
    delete wait.data();
    // A wait the user left opens no price later on: the approval's end is
    // told, and Sell asks for the price from then on.
    if (left || m_nftId != tokenId)
        flows::tellWriteEnd(label, answer.result, end.outcome, m_context);
    else if (end.outcome == eth::ReceiptOutcome::Success)
        onGetNFTPrice();
    else if (end.outcome == eth::ReceiptOutcome::Failed)
        BrevaneToast::showError(m_context, QStringLiteral("Approval Failed"));
    else
        BrevaneToast::show(m_context, flows::stillPendingText(answer.result));
}

void NftController::onGetNFTPrice()
{
    nft_trade::openSellPriceDialog(this);
}

// Each keypad handler ends here, so the validity flag follows every change of the text. A price of
// "0" is not positive and stays invalid.
void NftController::onEnterSellPrice()
{
    m_isSellPriceValid = nft_trade_rules::isPositive(m_sellPrice);
    update();
}

void NftController::onKeyTap(const QString &digit)
{
    // The price is kept as text and not as a number, so an unfinished entry such as "12." survives
    // between two taps.
    m_sellPrice = nft_trade_rules::keyTap(m_sellPrice, digit);
    onEnterSellPrice();
}

void NftController::leftButtonFunc()
{
    m_sellPrice = nft_trade_rules::dot(m_sellPrice);
    onEnterSellPrice();
}

void NftController::rightButtonFunc()
{
    m_sellPrice = nft_trade_rules::backspace(m_sellPrice);
    onEnterSellPrice();
}

void NftController::rightLongPressFunc()
{
    // The cleared state is "0" and not an empty text, the same start value that resetSellPrice
    // sets.
    m_sellPrice = QStringLiteral("0");
    onEnterSellPrice();
}

void NftController::resetSellPrice()
{
    m_sellPrice = QStringLiteral("0");
    m_isSellPriceValid = false;
    update();
}

// The price is taken by value, so the coroutine keeps its own copy while suspended, even if
// resetSellPrice clears the keypad's text meanwhile. The same copy serves the estimate, the dialog
// and the listing.
QCoro::Task<void> NftController::onSellConfirmationDialog(QString price)
{
    auto alive = guard();
    if (!m_nftMarketPlaceService)
        co_return;
    // A price whose wei do not fit the contract's uint256 is never offered.
    if (!nft_trade_rules::fitsUint256(price)) {
        BrevaneToast::showError(m_context, QStringLiteral("The price is too large."));
        co_return;
    }
    const NftMarketPlaceService market = *m_nftMarketPlaceService;
    const QString tokenId = m_nftId;
    const QString from = m_wallet.walletAddress;

    nft_trade::NftTx tx;
    tx.name = QStringLiteral("Sell");
    tx.tokenId = tokenId;
    tx.what = QStringLiteral("NFT listing");
    tx.labelName = QStringLiteral("NFT listing");
    tx.estimateFee = [market, price, tokenId, from](eth::Deadline by) {
        return nft_trade::until(market, by).sellNFTGasFee(price, tokenId, from);
    };
    // Only the fee must be covered. Neither the asking price nor the community fee is counted
    // against the balance.
    tx.affordable = [](const Big &balance, const Big &fee) { return balance.gte(fee); };
    tx.openDialog = [this, price](const nft_trade::ConfirmInput &input) {
        nft_trade::ConfirmContent content;
        content.title = QStringLiteral("Sell NFT");
        content.summary = true;
        // A price may end in a bare dot from the keypad. It is cut off before parsing, so "12." is
        // shown as 12.
        content.rows = {{QStringLiteral("NFT Price"), Big(price.endsWith(u'.') ? price.chopped(1) : price).toString()}};
        // The amount stays empty because the plain text replaces it, which also keeps " BRV" from
        // following the percentage.
        content.rowsAfterFee = {{QStringLiteral("Community Fee"), {}, QStringLiteral("5%")}};
        content.warning = QStringLiteral("You don't have sufficient BRV for Fee");
        content.action = QStringLiteral("Sell Now");
        return nft_trade::openConfirmDialog(this, content, input);
    };
    // Holds copies of the service, token and price, so the listing uses what was confirmed even if
    // the screen has moved on. Key and chain id are passed in only when the write is made.
    tx.write = [market, tokenId, price](QString key, BigInt chainId) {
        return market.sellNFT(tokenId, price, key, chainId);
    };
    tx.successText = QStringLiteral("Successfully! Your NFT is listed for sale");
    tx.failureText = QStringLiteral("Sale Failed");
    (void)co_await nft_trade::run(this, std::move(tx)); // the outcome is shown by the pipeline
    if (!alive)
        co_return;
}
