#include "app/flows/SignedWriteFlow.h"

#include <QDateTime>

#include <memory>
#include <stdexcept>

#include "app/flows/FollowedWrites.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "core/decimal/NumberText.h"
#include "core/eth/EthErrors.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/TxSender.h"
#include "core/utils/HeldAmount.h"
#include "core/utils/Web3Utils.h"
#include "store/DBController.h"
#include "store/wallet/WalletService.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/pin/PasswordManager.h"
#include "ui/toast/BrevaneToast.h"

namespace flows {

namespace {

// The confirmation's state shared by its confirm taps.
struct ConfirmState
{
    QPointer<ui::OverlayEntry> entry;
    bool asking = false;
};

QCoro::Task<void> askPin(std::shared_ptr<ConfirmState> state, QPointer<QWidget> context)
{
    if (state->asking || !state->entry || !state->entry->isOpen())
        co_return;
    state->asking = true;
    const bool right = co_await PasswordManager::instance().checkPin(context);
    state->asking = false;
    if (right && state->entry)
        state->entry->close(true);
}

std::function<void(WriteStep)> &stepProbe()
{
    static std::function<void(WriteStep)> probe;
    return probe;
}

void reach(WriteStep step)
{
    if (stepProbe())
        stepProbe()(step);
}

// The row of a write: Pending under a hash, Failed under an error text.
// Throws what the store throws.
QCoro::Task<void> addRow(TrxRecord record, QString result, double fee, QString signedBytes = {})
{
    DBController *store = Registry::find<DBController>();
    if (!store)
        throw std::runtime_error("the store is not open");
    const Status status = isTransactionHash(result) ? Status::Pending : Status::Failed;
    // A failure stored here was never signed with a nonce (a signed one's
    // row was stored before it left): it has none, and paid nothing.
    const bool failed = status == Status::Failed;
    const QString noNonce = failed ? QString() : QStringLiteral("0");
    const QString storedFee = failed ? QString() : record.fee.value_or(doubleText(fee));
    co_await store->addTransaction(record.assetId, record.isToken, result, record.fromAddress, record.toAddress,
                                   record.value, storedFee, record.nonce.value_or(noNonce), status, false,
                                   QString::number(QDateTime::currentMSecsSinceEpoch()), std::move(signedBytes));
}

QCoro::Task<void> storeRow(TrxRecord record, QString result, double fee)
{
    try {
        co_await addRow(std::move(record), std::move(result), fee);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Save Transaction Error == ") + errorText(e));
    }
}

// The most `tx` may pay, its gas price x gas limit, in whole coins; none
// when its bytes do not read.
std::optional<QString> maxFeeText(const eth::SignedTransaction &tx)
{
    try {
        const eth::DecodedLegacyTransaction decoded = eth::decodeLegacyTransaction(tx.raw);
        return held_amount::exactText(decoded.tx.gasPrice * decoded.tx.gasLimit, 18);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Transaction Fee Error == ") + errorText(e));
    }
    return std::nullopt;
}

// Step 6 of a write without a stored row, for its module while it lives (a
// wait that gave up is told here; the follow goes on, FollowedWrites).
QCoro::Task<void> tellReceipt(QString rpcUrl, QString hash, QPointer<QObject> owner, QPointer<QWidget> context,
                              std::function<void(eth::ReceiptOutcome)> onReceipt)
{
    const eth::ReceiptEnd end = co_await awaitFollowed(hash, owner, rpcUrl);
    if (!owner)
        co_return;
    if (end.outcome == eth::ReceiptOutcome::StillPending)
        BrevaneToast::show(context, stillPendingText(hash));
    if (onReceipt)
        onReceipt(end.outcome);
}

// What a recorded write's hooks learnt.
struct Broadcast
{
    std::optional<eth::SignedTransaction> recorded; // its row is stored
    bool refused = false;
};

// Between signing and sending: the row, Pending under the transaction's own
// hash with the nonce it was signed with and its signed bytes (sent again by
// a later run while no node knows it). A row that cannot be stored stops the
// transaction before it leaves.
QCoro::Task<void> recordBeforeSending(std::shared_ptr<Broadcast> broadcast, TrxRecord record, double fee,
                                      eth::SignedTransaction tx)
{
    reach(WriteStep::Signed);
    if (!record.nonce)
        record.nonce = QString::fromStdString(tx.nonce.str());
    if (record.feeOfSigned && !record.fee)
        record.fee = maxFeeText(tx);
    try {
        co_await addRow(std::move(record), tx.hash, fee, tx.rawText());
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Save Transaction Error == ") + errorText(e));
        throw std::runtime_error(QStringLiteral("The transaction was not sent: its record could not be stored (%1)")
                                     .arg(errorText(e))
                                     .toStdString());
    }
    broadcast->recorded = tx;
    reach(WriteStep::Recorded);
}

// A write whose hash is a stored row's is that row's write (a row of an
// earlier version, or whose bytes were dropped): no second row, nothing of it
// changes but its bytes, stored where it had none.
QCoro::Task<bool> adoptStoredRow(eth::SignedTransaction tx)
{
    QString failure;
    try {
        DBController *store = Registry::find<DBController>();
        if (!store)
            throw std::runtime_error("the store is not open");
        co_return co_await store->adoptSignedBytes(tx.hash, tx.rawText());
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    Log::write(QStringLiteral("Save Transaction Error == ") + failure);
    throw std::runtime_error(
        QStringLiteral("The transaction was not sent: its record could not be read (%1)").arg(failure).toStdString());
}

} // namespace

void setStepProbe(std::function<void(WriteStep)> probe)
{
    stepProbe() = std::move(probe);
}

QCoro::Task<bool> confirmWithPin(std::function<ui::OverlayEntry *(std::function<void()> confirm)> open,
                                 QPointer<QWidget> context)
{
    if (!open)
        co_return co_await PasswordManager::instance().checkPin(context);
    auto state = std::make_shared<ConfirmState>();
    auto confirm = [state, context] { async::startDetached(askPin(state, context), QStringLiteral("Confirm PIN")); };
    state->entry = open(std::move(confirm));
    if (!state->entry)
        co_return false;
    auto closed = state->entry->result();
    const QVariant result = co_await closed;
    co_return result.isValid() && result.toBool();
}

QString followedText(const QString &cause, const QString &hash)
{
    return QStringLiteral("%1. The transaction may have been sent all the same and is followed as %2: its outcome "
                          "is shown once it is mined.")
        .arg(cause, web3_wallet_backend::Utils::shortForm(hash, 8));
}

QCoro::Task<WriteAnswer> signAndWrite(Wallet wallet, Chain chain, Write write, QPointer<QWidget> context,
                                      eth::TurnListener onTurnWait)
{
    BigInt chainId;
    QString key;
    try {
        chainId = eth::chainIdFromText(chain.chainId);
        key = co_await WalletService::decryptPrivateKey(wallet);
    } catch (const std::exception &e) {
        co_return WriteAnswer{errorText(e), {}};
    }
    try {
        // The screen hears the write's wait for its turn to take a nonce.
        std::optional<eth::TurnListenerRegistration> turnWait;
        if (onTurnWait)
            turnWait.emplace(chainId, wallet.walletAddress, onTurnWait);
        // (Awaited apart: GCC mishandles initializer lists that span a suspension.)
        const QString result = co_await write(key, chainId);
        co_return WriteAnswer{result, {}};
    } catch (const eth::UnconfirmedBroadcastError &e) {
        // Neither refused nor answered with its hash: it may be on its way.
        const QString text = followedText(errorText(e), e.sentHash());
        Log::write(QStringLiteral("Broadcast Answer Lost == ") + text);
        BrevaneToast::show(context, text);
        co_return WriteAnswer{e.sentHash(), text};
    } catch (const std::exception &e) {
        co_return WriteAnswer{errorText(e), {}};
    }
}

QCoro::Task<eth::ReceiptEnd> awaitReceipt(QString rpcUrl, QString hash, QObject *owner)
{
    return eth::ReceiptPoller::shared().wait(std::move(rpcUrl), std::move(hash), owner);
}

QCoro::Task<WriteOutcome> runSignedWrite(SignedWrite w)
{
    WriteOutcome out;
    if (w.knownFee) {
        out.fee = *w.knownFee;
    } else if (w.estimateFee) {
        QPointer<ReadWait> wait = new ReadWait(w.owner.data(), w.context);
        ReadLabel label = feeLabel();
        const std::optional<double> fee = co_await readUnder<double>(wait, label, w.estimateFee);
        const bool left = wait && wait->isLeft();
        delete wait.data();
        if (!w.owner)
            co_return out;
        if (!fee) {
            out.end = left ? WriteOutcome::End::Declined : WriteOutcome::End::FeeRefused;
            co_return out;
        }
        out.fee = *fee;
    }
    if (!w.owner)
        co_return out;

    std::function<ui::OverlayEntry *(std::function<void()>)> open;
    if (w.confirmation) {
        const double fee = out.fee;
        open = [confirmation = w.confirmation, fee](std::function<void()> confirm) {
            return confirmation(fee, std::move(confirm));
        };
    }
    const bool authorised = co_await confirmWithPin(std::move(open), w.context);
    if (!authorised || !w.owner)
        co_return out;
    if (w.onAuthorised)
        w.onAuthorised();
    if (w.beforeWrite)
        co_await w.beforeWrite();

    auto broadcast = std::make_shared<Broadcast>();
    Write write = w.write;
    if (w.recordedWrite) {
        eth::BroadcastHooks hooks;
        if (w.record) {
            hooks.beforeSend = [broadcast, record = *w.record, fee = out.fee](eth::SignedTransaction tx) {
                return recordBeforeSending(broadcast, record, fee, std::move(tx));
            };
            hooks.refused = [broadcast](const eth::SignedTransaction &, const QString &) { broadcast->refused = true; };
            // The same bytes as a followed write: that write, whose row is stored already.
            hooks.followed = [broadcast](const eth::SignedTransaction &tx) { broadcast->recorded = tx; };
            // The hash of a stored row (one kept without its bytes): that row's write.
            hooks.known = [](eth::SignedTransaction tx) { return adoptStoredRow(std::move(tx)); };
        }
        hooks.waitsForTurn = w.onTurnWait;
        write = [recorded = w.recordedWrite, hooks](QString key, BigInt chainId) {
            return recorded(std::move(key), std::move(chainId), hooks);
        };
    }
    // (A recorded write tells its hooks' listener; another registers it.)
    const WriteAnswer answer = co_await signAndWrite(w.wallet, w.chain, write, w.context,
                                                     w.recordedWrite ? eth::TurnListener() : w.onTurnWait);
    reach(WriteStep::Answered);
    out.result = answer.result;
    out.unconfirmed = answer.unconfirmed;
    const bool sent = isTransactionHash(out.result);
    out.end = sent ? WriteOutcome::End::Sent : WriteOutcome::End::Failed;
    if (!sent)
        (w.errorToast == ToastKind::Plain ? BrevaneToast::show : BrevaneToast::showError)(w.context, out.result);
    else if (out.unconfirmed.isEmpty() && !w.sentToast.isEmpty())
        BrevaneToast::show(w.context, w.sentToast);
    if (w.owner && w.onResult)
        w.onResult(answer);
    bool stored = false;
    if (broadcast->recorded && broadcast->refused) {
        stored = w.record->storeFailure;
        co_await settleRefused(broadcast->recorded->hash, stored ? std::optional<QString>(out.result) : std::nullopt);
    } else if (broadcast->recorded) {
        stored = true; // before it was sent
    } else if (w.record && (sent || w.record->storeFailure)) {
        stored = true;
        co_await storeRow(*w.record, out.result, out.fee);
    }
    if (broadcast->recorded)
        out.signedAt = SignedAt{broadcast->recorded->from.toHex(), broadcast->recorded->nonce, broadcast->recorded->chainId};
    if (sent && w.pollReceipt && stored) {
        async::startDetached(
            followReceipt(w.chain.primaryRPCUrl, out.result, stored, w.owner, w.context, w.onReceipt, out.signedAt),
            QStringLiteral("Receipt"));
    } else if (sent && w.pollReceipt) {
        followWrite(w.label, w.wallet.walletAddress, w.chain, out.result);
        async::startDetached(tellReceipt(w.chain.primaryRPCUrl, out.result, w.owner, w.context, w.onReceipt),
                             QStringLiteral("Receipt"));
    }
    co_return out;
}

} // namespace flows
