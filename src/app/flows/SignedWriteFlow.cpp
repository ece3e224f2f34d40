#include "app/flows/SignedWriteFlow.h"

#include <QDateTime>
#include <QHash>
#include <QUrl>

#include <memory>

#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "core/decimal/NumberText.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/EthErrors.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/TxSender.h"
#include "core/utils/Web3Utils.h"
#include "store/DBController.h"
#include "store/wallet/WalletService.h"
#include "ui/dialogs/LoadingUtils.h"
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

// The poll of each sent transaction is owned by an object of its own (a
// child of the store or of the module's controller), so that one poll can be
// ended alone.
QHash<QString, QPointer<QObject>> &pollOwners()
{
    static QHash<QString, QPointer<QObject>> owners;
    return owners;
}

// The nonce a sent transaction was signed with, as the node tells it.
QCoro::Task<QString> signedNonce(QString rpcUrl, QString hash)
{
    try {
        const std::optional<eth::TransactionInfo> info = co_await eth::transactionByHash(eth::JsonRpcClient(QUrl(rpcUrl)),
                                                                                         hash);
        if (info && info->nonce)
            co_return QString::fromStdString(info->nonce->str());
        Log::write(QStringLiteral("Transaction Nonce Error == the node does not know ") + hash);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Transaction Nonce Error == ") + errorText(e));
    }
    co_return QStringLiteral("0");
}

QCoro::Task<void> storeRow(TrxRecord record, QString result, double fee)
{
    DBController *store = Registry::find<DBController>();
    if (!store) {
        Log::write(QStringLiteral("Save Transaction Error == no store"));
        co_return;
    }
    const Status status = isTransactionHash(result) ? Status::Pending : Status::Failed;
    try {
        co_await store->addTransaction(record.assetId, record.isToken, result, record.fromAddress, record.toAddress,
                                       record.value, record.fee.value_or(doubleText(fee)),
                                       record.nonce.value_or(QStringLiteral("0")), status, false,
                                       QString::number(QDateTime::currentMSecsSinceEpoch()));
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Save Transaction Error == ") + errorText(e));
    }
}

// Step 6 for one sent write. A stored row is followed for as long as the
// store lives; otherwise only while the module's controller does.
QCoro::Task<void> followReceipt(QString rpcUrl, QString hash, bool stored, QPointer<QObject> owner,
                                QPointer<QWidget> context, std::function<void(eth::ReceiptOutcome)> onReceipt)
{
    QPointer<DBController> store = Registry::find<DBController>();
    QObject *lifetime = stored ? static_cast<QObject *>(store.data()) : owner.data();
    if (!lifetime)
        co_return;
    const QString key = hash.toLower();
    QPointer<QObject> pollOwner = new QObject(lifetime);
    pollOwners().insert(key, pollOwner);
    const eth::ReceiptOutcome outcome = co_await awaitReceipt(rpcUrl, hash, pollOwner);
    if (pollOwners().value(key) == pollOwner)
        pollOwners().remove(key);
    delete pollOwner.data();
    if (stored && store && (outcome == eth::ReceiptOutcome::Success || outcome == eth::ReceiptOutcome::Failed)) {
        const Status status = outcome == eth::ReceiptOutcome::Success ? Status::Confirm : Status::Failed;
        try {
            co_await store->changeTrxUserStatus(hash.toLower(), status);
        } catch (const std::exception &e) {
            Log::write(QStringLiteral("Update Transaction Status Error == ") + errorText(e));
        }
    }
    if (outcome == eth::ReceiptOutcome::StillPending)
        BrevaneToast::show(context, stillPendingText(hash));
    if (owner && onReceipt)
        onReceipt(outcome);
}

} // namespace

void stopReceiptPoll(const QString &hash)
{
    if (QPointer<QObject> pollOwner = pollOwners().take(hash.toLower()))
        delete pollOwner.data();
}

QString stillPendingText(const QString &hash)
{
    return QStringLiteral("The transaction %1 is still pending.").arg(web3_wallet_backend::Utils::shortForm(hash, 8));
}

QCoro::Task<std::optional<double>> estimateFee(std::function<QCoro::Task<double>()> estimate, FeeFailure failure,
                                               QPointer<QWidget> context)
{
    QPointer<ui::OverlayEntry> loading = loadingUtils.showLoadingDialog();
    double fee = 0;
    std::optional<QString> error;
    try {
        fee = co_await estimate();
    } catch (const std::exception &e) {
        error = errorText(e);
    } catch (...) {
        error = QStringLiteral("The fee could not be estimated");
    }
    if (loading)
        loading->close();
    if (!error)
        co_return fee;
    Log::write(QStringLiteral("Fee Estimate Error == ") + *error);
    if (failure == FeeFailure::Refuse) {
        BrevaneToast::showError(context, *error);
        co_return std::nullopt;
    }
    co_return 0.0;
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

QCoro::Task<WriteAnswer> signAndWrite(Wallet wallet, Chain chain, Write write)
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
        // (Awaited apart: GCC mishandles initializer lists that span a suspension.)
        const QString result = co_await write(key, chainId);
        co_return WriteAnswer{result, {}};
    } catch (const eth::UnconfirmedBroadcastError &e) {
        co_return WriteAnswer{e.sentHash(), errorText(e)};
    } catch (const std::exception &e) {
        co_return WriteAnswer{errorText(e), {}};
    }
}

QCoro::Task<eth::ReceiptOutcome> awaitReceipt(QString rpcUrl, QString hash, QObject *owner)
{
    return eth::ReceiptPoller::shared().wait(std::move(rpcUrl), std::move(hash), owner);
}

QCoro::Task<WriteOutcome> runSignedWrite(SignedWrite w)
{
    WriteOutcome out;
    if (w.knownFee) {
        out.fee = *w.knownFee;
    } else if (w.estimateFee) {
        const std::optional<double> fee = co_await estimateFee(w.estimateFee, w.feeFailure, w.context);
        if (!w.owner)
            co_return out;
        if (!fee) {
            out.end = WriteOutcome::End::FeeRefused;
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

    const WriteAnswer answer = co_await signAndWrite(w.wallet, w.chain, w.write);
    out.result = answer.result;
    out.unconfirmed = answer.unconfirmed;
    const bool sent = isTransactionHash(out.result);
    out.end = sent ? WriteOutcome::End::Sent : WriteOutcome::End::Failed;
    if (!out.unconfirmed.isEmpty())
        BrevaneToast::showError(w.context, out.unconfirmed);
    else if (!sent)
        (w.errorToast == ToastKind::Plain ? BrevaneToast::show : BrevaneToast::showError)(w.context, out.result);
    else if (!w.sentToast.isEmpty())
        BrevaneToast::show(w.context, w.sentToast);
    if (w.owner && w.onResult)
        w.onResult(out.result);
    const bool stored = w.record && (sent || w.record->storeFailure);
    if (stored) {
        TrxRecord record = *w.record;
        if (sent && !record.nonce)
            record.nonce = co_await signedNonce(w.chain.primaryRPCUrl, out.result);
        co_await storeRow(std::move(record), out.result, out.fee);
    }
    if (sent && w.pollReceipt)
        async::startDetached(followReceipt(w.chain.primaryRPCUrl, out.result, stored, w.owner, w.context, w.onReceipt),
                             QStringLiteral("Receipt"));
    co_return out;
}

} // namespace flows
