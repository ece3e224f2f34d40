/*
 * Carries one NFT write from fee estimate to receipt, with the differences between writes supplied
 * as callbacks in NftTx. The order is fixed: estimate, affordability, confirmation with PIN,
 * sending, receipt, then toasts and list updates. The controller may be destroyed during any wait,
 * so it is tracked and checked after each one before it is used again. The outcome is filled in
 * step by step, and an early return hands back what is known by then.
 */
#include "app/modules/nft/trade/NftTxPipeline.h"

#include <QPointer>

#include "app/flows/FollowedWrites.h"
#include "app/flows/ReadWait.h"
#include "app/flows/WriteWait.h"
#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftLogTag.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/utils/Web3Utils.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"

namespace nft_trade {

namespace {

// The estimate; a failure that says why the write is not offered is told as
// it is (flows::ReadRefusal).
QCoro::Task<Big> estimated(std::function<QCoro::Task<Big>(eth::Deadline)> estimate,
                           std::function<std::optional<QString>(const QString &error)> refuse, eth::Deadline by)
{
    std::optional<QString> refusal;
    try {
        co_return co_await estimate(by);
    } catch (const std::exception &e) {
        // Without a refuse callback, or when it has no text for this error, the original exception
        // goes on unchanged. Otherwise its text leaves as a ReadRefusal.
        refusal = refuse ? refuse(errorText(e)) : std::nullopt;
        if (!refusal)
            throw;
    }
    throw flows::ReadRefusal(*refusal);
}

} // namespace

QCoro::Task<NftTxOutcome> run(NftController *owner, NftTx tx)
{
    NftTxOutcome out;
    QPointer<NftController> controller = owner;
    // A write of the token followed now is not written again.
    if (!controller || controller->heldTrade())
        co_return out;
    QPointer<flows::ReadWait> reading = new flows::ReadWait(controller, controller->context());
    flows::ReadLabel feeLabel = flows::feeLabel();
    flows::Read<Big> read = [estimate = tx.estimateFee, refuse = tx.refuseFee](eth::Deadline by) {
        return estimated(estimate, refuse, by);
    };
    const std::optional<Big> fee = co_await flows::readUnder<Big>(reading, feeLabel, read);
    // Asked before the wait is deleted. A missing fee alone does not tell a user who left from an
    // estimate that failed, and the two end differently below.
    const bool left = reading && reading->isLeft();
    delete reading.data();
    if (!controller)
        co_return out;
    if (!fee) {
        out.end = left ? NftTxOutcome::End::Declined : NftTxOutcome::End::FeeRefused;
        co_return out;
    }
    out.fee = *fee;
    // Stands as the outcome if the dialog is closed or the PIN is not given.
    out.end = NftTxOutcome::End::Declined;
    // Computed once: a balance that rises later does not enable the button.
    const bool affordable = tx.affordable(controller->coinBalance(), *fee);
    const Big shownFee = *fee;
    auto open = [openDialog = tx.openDialog, shownFee, affordable](std::function<void()> confirm) {
        return openDialog(ConfirmInput{shownFee, affordable, std::move(confirm)});
    };
    const bool authorised = co_await flows::confirmWithPin(std::move(open), controller->context());
    // heldTrade is asked a second time because the dialog and the PIN can stay open for long, and
    // another write of the token may have begun to be followed meanwhile.
    if (!authorised || !controller || controller->heldTrade())
        co_return out;

    // Goes with the controller (its dialog too).
    QPointer<flows::WriteWait> wait = new flows::WriteWait(tx.what, controller);
    wait->sending();
    const flows::WriteLabel label{NftController::tokenKind(tx.tokenId), tx.labelName};
    const flows::WriteAnswer answer = co_await flows::sendFollowed(label, controller->wallet(), controller->chain(),
                                                                   tx.write, controller->context(), controller.data());
    if (!controller)
        co_return out;
    out.result = answer.result;
    Log::write(kNftLogTag + tx.name + QStringLiteral(" Result == ") + answer.result + QStringLiteral(" wallet ")
               + controller->wallet().walletAddress);
    // Tracked, as the screen may go away while the receipt is awaited.
    QPointer<QWidget> context = controller->context();
    // The result is either a transaction hash or the text of a refusal. Only a hash has a receipt
    // to wait for, so a refusal is shown and the run ends here.
    if (!isTransactionHash(answer.result)) {
        delete wait.data();
        out.end = NftTxOutcome::End::Refused;
        BrevaneToast::showError(context, answer.result);
        co_return out;
    }
    // The wait may already be gone, as the user can leave it. The receipt is awaited all the same.
    if (wait)
        wait->sent(answer.result, !answer.unconfirmed.isEmpty());
    const eth::ReceiptEnd end = co_await controller->checkMintTrx(answer.result);
    if (!controller)
        co_return out;
    delete wait.data();
    if (end.outcome == eth::ReceiptOutcome::Success) {
        out.end = NftTxOutcome::End::Confirmed;
        // A wait left meanwhile may have let the user choose another token:
        // its panel stays.
        if (controller->nftId() == tx.tokenId) {
            controller->hideDetailNFT();
        } else {
            // The open panel belongs to another token here, so the lists are reloaded without
            // closing it.
            controller->handleGetOwnedNFT();
            controller->handleGetSellNFT();
            controller->handleGetStoreNFT();
        }
        BrevaneToast::show(context, tx.successText);
    } else if (end.outcome == eth::ReceiptOutcome::Failed) {
        out.end = NftTxOutcome::End::Failed;
        BrevaneToast::showError(context, tx.failureText);
    } else {
        // The shared poller gave up: neither success nor failure.
        out.end = NftTxOutcome::End::Pending;
        BrevaneToast::show(context, flows::stillPendingText(answer.result));
    }
    co_return out;
}

} // namespace nft_trade
