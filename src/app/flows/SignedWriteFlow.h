#pragma once
// The one signed-write pipeline. Every module that signs (send, swap, bridge,
// staking, NFT, node keys, cancel and speed-up) runs its writes through it
// and gives only what is its own as callables: the fee estimate, the
// confirmation dialog and the write itself. In order:
//
//   1. fee      the module's estimate under a wait in words that the user
//               may leave and that ends within about a minute (ReadWait.h),
//               or a fee already known (a retry shows the fee of the failed
//               attempt). A fee that could not be estimated is told and
//               offers no confirmation: it is never shown as 0;
//   2. confirm  the module's confirmation for that fee; its confirm button
//               asks for the PIN. A wrong PIN keeps the sheet, a closed sheet
//               keeps the dialog, the right PIN closes the dialog. Taps while
//               the PIN is asked, or after it was given, do nothing: one
//               confirmation is at most one write. Closing the dialog
//               declines (nothing is signed, sent or stored);
//   3. key      the module's step before the write (awaited), then the
//               wallet row's private key, decrypted off the UI thread;
//   4. write    the module's signed write for the chain row's chain id: a
//               transaction hash or an error text (a failed decryption
//               gives its message instead). A broadcast has three ends: the
//               node refused it (an error answer that names a rejection,
//               for a transaction it does not hold, eth::TxSender: the
//               write failed), it answered the transaction's own hash
//               (sent), or anything else (no answer, a lost connection, an
//               HTTP error, another hash, a time-out or any error the list
//               of rejections does not name): the transaction may have been
//               sent, so it counts as sent under its own hash, is followed
//               like an answered one and a toast says so. A write that
//               shows the pipeline its transaction between signing and
//               sending (`recordedWrite`) has its row stored then, Pending
//               under the transaction's own hash with the nonce it was
//               signed with and its signed bytes, before it leaves: a wallet
//               stopped at any moment keeps a row for every transaction that
//               may have been sent, which the next run follows and sends
//               again while no node knows it (followPendingSends). A
//               broadcast the node refused turns that row into the failed
//               one (or removes it, for a module that stores no failure);
//   5. outcome  the toast, the module's reaction, then the transaction row
//               (status Pending for a hash, Failed with the error text,
//               unless the module stores no row for a failure), unless it
//               was stored before the broadcast;
//   6. receipt  for a hash, the shared receipt poller, which sends the
//               transaction again while no node knows it (what the node
//               answers to that ends nothing: only the chain ends a write
//               that has left); its end sets the stored row's status
//               (Confirm or Failed), says when the wait
//               gave up while the transaction is still pending, and is then
//               handed to the module. A stored row whose wait gave up is
//               followed on with spaced reads until the chain settles it
//               (SentFollows.h).
//
// The module's callables run only while its controller (`owner`) lives.
// Once a write has been sent, its row and the receipt poll go on without
// the screen: a stored row's poll lasts as long as the store, and a write
// without a row is followed for the run (FollowedWrites.h).
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "app/flows/ReadWait.h"
#include "app/flows/SentFollows.h"
#include "core/common/BigInt.h"
#include "core/eth/ReceiptPoller.h"
#include "core/eth/TxSender.h"
#include "store/rows/Chain.h"
#include "store/rows/Wallet.h"

namespace ui {
class OverlayEntry;
}

namespace flows {

// The toast that carries a write's error text.
enum class ToastKind { Plain, Error };

// What a write answered: a hash or an error text.
struct WriteAnswer
{
    QString result;      // the hash or the error text
    QString unconfirmed; // see WriteOutcome::unconfirmed
};

// The transaction row a write stores (through DBController::addTransaction).
struct TrxRecord
{
    QString assetId;
    bool isToken = false;
    QString fromAddress;
    QString toAddress;
    QString value;                             // the amount as the user gave it
    std::optional<QString> fee = std::nullopt; // stored as given; the fee shown when none
    // A recorded write that shows no fee of its own (cancel, speed-up): the
    // row stores, when `fee` is none, the most its signed transaction may
    // pay (gas price x gas limit) instead of the fee shown.
    bool feeOfSigned = false;
    // Stored as given; when none, a sent write's row holds the nonce it was
    // signed with, as the node tells it by the hash ("0" when it cannot), and
    // a failure stored after its answer (never signed) holds none ("").
    std::optional<QString> nonce = std::nullopt;
    bool storeFailure = true; // false: a failed write stores no row
};

// What a write without a stored entry is (FollowedWrites.h): the form it holds
// while it is followed, and its name in the notices and toasts.
struct WriteLabel
{
    // The form that waits for it ("swap", "bridge", "stake"): a screen of
    // this kind offers no new write while one is followed.
    QString kind;
    // What it is, as the user reads it: "Swap", "Approval", "Bridge deposit".
    QString name = QStringLiteral("Transaction");
};

// Opens the module's confirmation dialog for `fee`; its confirm button calls
// `confirm`. Answers the dialog's layer, or null when it could not open.
using Confirmation = std::function<ui::OverlayEntry *(double fee, std::function<void()> confirm)>;
// Signs and sends with the decrypted private-key text, for `chainId` (the
// chain row's, which core signing checks the node against); a transaction
// hash or an error text. A plain lambda that passes its values to a
// coroutine.
using Write = std::function<QCoro::Task<QString>(QString privateKey, BigInt chainId)>;
// A Write that passes `hooks` to the core's signing call
// (WalletUtil::transferCoin, Token::transferToken, ...), so the pipeline
// sees the transaction between signing and sending.
using RecordedWrite = std::function<QCoro::Task<QString>(QString privateKey, BigInt chainId, eth::BroadcastHooks hooks)>;

struct SignedWrite
{
    QPointer<QObject> owner;   // the module's controller
    QPointer<QWidget> context; // its screen: PIN sheet and toasts
    Wallet wallet;             // whose key signs
    Chain chain;               // its node is written to and polled; writes are signed for its chain id

    // Whole coins, its calls ended by the deadline (eth::boundedClient);
    // throws its failure.
    std::function<QCoro::Task<double>(eth::Deadline)> estimateFee;
    std::optional<double> knownFee; // shown instead of a new estimate

    Confirmation confirmation;          // none: the PIN is asked at once
    std::function<void()> onAuthorised; // after the right PIN, before the key is decrypted
    // Told while the write waits for its turn to take a nonce: the hash of
    // the write of the same account and chain before it, whose first
    // broadcast has no answer yet; "" once its turn came (eth::awaitNonceTurn).
    eth::TurnListener onTurnWait;
    // Awaited after onAuthorised, before the key is decrypted (a replacement
    // marks the row it replaces here).
    std::function<QCoro::Task<void>()> beforeWrite;
    Write write;
    // Used instead of `write` when given: the row (`record`) is stored before
    // the transaction is sent.
    RecordedWrite recordedWrite;

    QString sentToast; // plain toast for a hash ("" for none)
    ToastKind errorToast = ToastKind::Plain;
    // Before the row is stored: the hash (followed when `unconfirmed` is
    // given: a success is told by its receipt) or the error text.
    std::function<void(const WriteAnswer &answer)> onResult;
    std::optional<TrxRecord> record;

    // A write without a stored row: followed for the run under this label
    // (FollowedWrites.h), its end told by a toast once `owner` is gone.
    WriteLabel label;

    bool pollReceipt = true;
    std::function<void(eth::ReceiptOutcome)> onReceipt; // after the row's status was set
};

struct WriteOutcome
{
    // Declined: the estimate's wait was left or the dialog closed (nothing
    // signed); FeeRefused: the fee could not be estimated (told).
    enum class End { Declined, FeeRefused, Sent, Failed };
    End end = End::Declined;
    double fee = 0; // the fee shown (0 when none was)
    QString result; // the hash or the error text, once written
    // Sent, but the node's answer was lost or was another hash: what the
    // toast said. `result` is then the transaction's own hash.
    QString unconfirmed;
    // The account and nonce it was signed with, for a write that showed the
    // pipeline its transaction (`recordedWrite` with a record).
    std::optional<SignedAt> signedAt;
};

// Runs the steps above; completes once the row is stored (the receipt poll
// goes on after it).
[[nodiscard]] QCoro::Task<WriteOutcome> runSignedWrite(SignedWrite write);

// The steps alone, for modules that chain several writes (an approval, then
// the write that needs it). 1, the estimate and every other read before a
// confirmation: flows::readUnder with feeLabel() (ReadWait.h).
// 2. True once the right PIN was given on the dialog that `open` opened
// (which is then closed), false when the dialog was closed otherwise or did
// not open. Without `open`, the PIN sheet alone.
[[nodiscard]] QCoro::Task<bool> confirmWithPin(std::function<ui::OverlayEntry *(std::function<void()> confirm)> open,
                                               QPointer<QWidget> context);
// 3 and 4. Decrypts the wallet's key off the UI thread and runs `write` for
// the chain row's chain id; every failure becomes its text in `result`. A
// broadcast that may have been sent answers the transaction's own hash, with
// `unconfirmed` saying why, and the toast on `context` tells the user that
// it is followed: the caller follows it exactly as an answered one.
// `onTurnWait` hears the write's wait for its turn to take a nonce
// (SignedWrite::onTurnWait).
[[nodiscard]] QCoro::Task<WriteAnswer> signAndWrite(Wallet wallet, Chain chain, Write write, QPointer<QWidget> context,
                                                    eth::TurnListener onTurnWait = {});
// The toast of a write whose broadcast answer was lost (`cause`): it may have
// been sent and is followed as `hash`.
QString followedText(const QString &cause, const QString &hash);
// 6. The shared poller's wait; Stopped when `owner` goes first. (A re-send
// the wait makes ends nothing, whatever the node answers.)
[[nodiscard]] QCoro::Task<eth::ReceiptEnd> awaitReceipt(QString rpcUrl, QString hash, QObject *owner);

// Where a recorded write stands, for tests that stop the wallet there.
enum class WriteStep {
    Signed,   // signed, its row not yet stored
    Recorded, // its row stored, not yet sent
    Answered, // the node answered the broadcast (or the write ended)
};
void setStepProbe(std::function<void(WriteStep)> probe);

} // namespace flows
