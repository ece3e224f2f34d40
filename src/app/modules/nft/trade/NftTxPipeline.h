#pragma once
// The steps every NFT write of the NFT screen runs, on top of the one
// signed-write flow's steps: the fee (with or without the loading overlay;
// a failed estimate shows fee 0 unless the flow refuses it), the
// affordability computed once, the flow's confirmation dialog, the PIN, the
// wait in words (flows::WriteWait) while the write is sent and its receipt
// awaited, which the user may leave, and the outcome: on success the detail
// panel closes when it still shows the token (the lists reload) and the
// success toast shows; a failed receipt shows the failure toast and leaves
// the panel open; a refused write shows its own text. The write is followed
// for the run under `label` (flows::sendFollowed), and nothing runs while a
// write of the token is followed.
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

#include "app/flows/SignedWriteFlow.h"
#include "core/decimal/Big.h"

class NftController;
namespace ui {
class OverlayEntry;
}

namespace nft_trade {

// What the confirmation dialog is opened with.
struct ConfirmInput
{
    Big fee = Big::zero(); // whole coins
    bool affordable = false;
    std::function<void()> confirm; // the action button (asks for the PIN)
};

struct NftTx
{
    QString name;                                  // for log lines ("Buy", "Sell" ...)
    QString tokenId;                               // the token it writes on
    QString what;                                  // its wait's name ("NFT purchase")
    QString labelName;                             // its name in toasts and notes ("NFT purchase")
    bool overlayDuringFee = true;                  // the selling fee step shows none
    std::function<QCoro::Task<Big>()> estimateFee; // whole coins; throws its failure
    // The text of the error toast that ends the flow for a failed estimate,
    // or none to go on with fee 0.
    std::function<std::optional<QString>(const QString &error)> refuseFee;
    // Balance and fee in whole coins.
    std::function<bool(const Big &balance, const Big &fee)> affordable;
    // Opens the flow's confirmation dialog; its layer, or null.
    std::function<ui::OverlayEntry *(const ConfirmInput &input)> openDialog;
    flows::Write write;
    QString successText;
    QString failureText;
};

struct NftTxOutcome
{
    enum class End { NotStarted, FeeRefused, Declined, Refused, Confirmed, Failed, Pending };
    End end = End::NotStarted;
    Big fee = Big::zero();
    QString result; // the hash or the refusal's text
};

// Runs the steps for `tx` on the NFT screen's controller.
[[nodiscard]] QCoro::Task<NftTxOutcome> run(NftController *controller, NftTx tx);

} // namespace nft_trade
