#pragma once
// The steps every NFT write of the NFT screen runs, on top of the one
// signed-write flow's steps: the fee, under a wait in words that the user
// may leave and that ends within the bound (flows::ReadWait; a fee that
// could not be estimated is told and ends the flow: never a fee of 0), the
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
#include "core/eth/BoundedRead.h"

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
    QString name;      // for log lines ("Buy", "Sell" ...)
    QString tokenId;   // the token it writes on
    QString what;      // its wait's name ("NFT purchase")
    QString labelName; // its name in toasts and notes ("NFT purchase")
    // Whole coins, its calls ended by the deadline (nft_trade::until); throws its failure.
    std::function<QCoro::Task<Big>(eth::Deadline)> estimateFee;
    // The text of the error toast for a failed estimate that says why the
    // write is not offered (the listing is gone), or none to tell it as a
    // fee that could not be read.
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

// A copy of the NFT screen's `service` (its marketplace or NFT contract)
// whose calls end by `deadline`; a read of the copy copies it.
template <typename Service>
[[nodiscard]] Service until(const Service &service, eth::Deadline deadline)
{
    return Service(service.client().until(deadline), service.chainId());
}

// Runs the steps for `tx` on the NFT screen's controller.
[[nodiscard]] QCoro::Task<NftTxOutcome> run(NftController *controller, NftTx tx);

} // namespace nft_trade
