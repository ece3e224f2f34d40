// The home screen's transaction rows: the detail dialog, and cancel and
// speed-up of a pending own send, of the coin or a token.
#include "app/modules/home/HomeController.h"

#include <QPointer>

#include "app/flows/SignedWriteFlow.h"
#include "app/modules/home/detail/TransactionDetailView.h"
#include "core/common/DecimalText.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/eth/Address.h"
#include "core/eth/Units.h"
#include "core/wallet/Token.h"
#include "core/wallet/WalletUtil.h"
#include "store/DBController.h"
#include "ui/overlay/OverlayHost.h"

namespace {

// Marks the row being replaced, so its list row shows the waiting dots.
QCoro::Task<void> markReplacing(QPointer<DBController> store, QString hash, ActionType action)
{
    if (!store)
        co_return;
    try {
        co_await store->changeTrxUserAction(hash, action);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Update Transaction Action Error == ") + errorText(e));
    }
}

// After a replacement that was not sent the row keeps its status unless its
// receipt tells it, and its user action goes back to none.
QCoro::Task<void> settleNotReplaced(QPointer<DBController> store, QString rpcUrl, QString hash)
{
    std::optional<Status> status;
    const int mined = co_await WalletUtil::checkTrxStatus(rpcUrl, hash);
    if (mined == 1)
        status = Status::Confirm;
    else if (mined == 2)
        status = Status::Failed;
    if (!store)
        co_return;
    try {
        if (status)
            co_await store->changeTrxUserStatus(hash, *status);
        if (store)
            co_await store->changeTrxUserAction(hash, ActionType::Nothing);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Update Transaction Status Error == ") + errorText(e));
    }
}

// What the row says of its transaction, for a replacement signed anew when
// neither a node nor the wallet holds its bytes: its nonce (none: no row to
// sign from), and for a speed-up what it pays, to whom, on `asset`.
std::optional<PendingRow> pendingRowOf(const TransactionModel &trx, const AssetsModel &asset)
{
    const std::optional<BigInt> nonce = plainCount(trx.nonce);
    if (!nonce)
        return std::nullopt;
    PendingRow row{*nonce, std::nullopt, 0, {}};
    try {
        const eth::Address recipient = eth::Address::parse(trx.to);
        if (asset.assetType == AssetType::token) {
            row.data = web3_wallet_backend::Token::transferCallData(recipient, eth::parseUnits(trx.value, asset.decimal));
            row.to = eth::Address::parse(asset.contractAddress);
        } else {
            row.value = eth::parseEther(trx.value);
            row.to = recipient;
        }
    } catch (const std::exception &e) {
        // A cancel needs none of it; a speed-up says why it cannot be made.
        Log::write(QStringLiteral("Read Transaction Error == ") + errorText(e));
        row = PendingRow{*nonce, std::nullopt, 0, {}};
    }
    return row;
}

// The replacement of `hash`, with the signed bytes stored with its row: a
// node that dropped the transaction no longer describes it; the row itself
// when neither holds its bytes.
QCoro::Task<QString> replaceSigned(QPointer<DBController> store, QString rpcUrl, BigInt chainId, QString hash, QString key,
                                   bool cancel, eth::BroadcastHooks hooks, std::optional<PendingRow> row)
{
    QString stored;
    try {
        if (store)
            stored = co_await store->signedBytesOf(hash);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Read Transaction Error == ") + errorText(e));
    }
    if (cancel)
        co_return co_await WalletUtil::cancelCoinTrX(rpcUrl, chainId, hash, key, 0, std::move(hooks), stored,
                                                     std::move(row));
    co_return co_await WalletUtil::speedUpCoinTrX(rpcUrl, chainId, hash, key, 0, std::move(hooks), stored, std::move(row));
}

} // namespace

std::optional<Chain> HomeController::transactionChain() const
{
    if (m_selectedChain)
        return m_selectedChain;
    if (!chains().isEmpty())
        return chains().first();
    return std::nullopt;
}

QString HomeController::selectedExplorerBase() const
{
    return explorerBase(m_selectedChain ? m_selectedChain->blockExplorerUrl : std::nullopt);
}

home_detail::OpenPrices HomeController::detailPrices() const
{
    home_detail::OpenPrices prices;
    if (m_selectedAsset)
        prices.asset = m_selectedAsset->usdValue;
    if (!m_assets.isEmpty())
        prices.coin = m_assets.first().usdValue;
    return prices;
}

home_detail::TransactionDetail HomeController::transactionDetail(const TransactionModel &trx, TrXType type,
                                                                 const home_detail::OpenPrices &prices) const
{
    return home_detail::transactionDetail(trx, type, m_selectedAsset, m_selectedChain, prices, selectedExplorerBase());
}

void HomeController::trXDetailDialog(QWidget *context, TransactionModel trx, TrXType type)
{
    ui::OverlayHost *host = context ? ui::OverlayHost::of(context) : ui::OverlayHost::primary();
    if (!host)
        return;
    auto *view = new TransactionDetailView(this, context, std::move(trx), type);
    host->push(view, ui::OverlayOptions::dialog(true, true));
}

QCoro::Task<void> HomeController::speedUp(TransactionModel trx)
{
    return replaceTrx(std::move(trx), ActionType::SpeedUp);
}

QCoro::Task<void> HomeController::cancel(TransactionModel trx)
{
    return replaceTrx(std::move(trx), ActionType::Cancel);
}

QCoro::Task<void> HomeController::replaceTrx(TransactionModel trx, ActionType action)
{
    const std::optional<Chain> chain = transactionChain();
    if (!m_selectedAsset || !m_selectedWallet || !chain)
        co_return;
    const bool isCancel = action == ActionType::Cancel;
    const QString hash = trx.hash.toLower();
    if (m_replacing.contains(hash))
        co_return;
    m_replacing.insert(hash);
    QPointer<HomeController> self(this);
    const QString rpcUrl = chain->primaryRPCUrl;
    QPointer<DBController> store = dbController();

    flows::SignedWrite w;
    w.owner = this;
    w.context = m_homeContext;
    w.wallet = *m_selectedWallet;
    w.chain = *chain;
    w.beforeWrite = [store, hash, action] { return markReplacing(store, hash, action); };
    // The replacement takes the nonce, sender and data the pending
    // transaction was signed with (as the node describes it, or as the
    // wallet's own signed bytes say, else as its row says), not the
    // account's next nonce: that would replace the oldest pending send
    // instead.
    w.recordedWrite = [store, rpcUrl, hash, isCancel, row = pendingRowOf(trx, *m_selectedAsset)](QString key, BigInt chainId,
                                                                                                 eth::BroadcastHooks hooks) {
        return replaceSigned(store, rpcUrl, std::move(chainId), hash, std::move(key), isCancel, std::move(hooks), row);
    };
    w.sentToast = isCancel ? QStringLiteral("Transaction cancel successful")
                           : QStringLiteral("Transaction speed up successful");
    w.errorToast = flows::ToastKind::Plain;
    // The replacement's row shows what it sends: a cancel 0 to the wallet
    // itself, a speed-up the original's amount to its recipient; its own fee
    // (at its own, higher gas price), never the original's. Its nonce, the
    // original's own, is the one it is signed with. A cancel is a coin send
    // of 0 to the wallet itself whatever it replaces (it calls no token
    // contract), so its row goes with the network coin's, where the list
    // reads it as "Cancellation"; with a token's it would read as a payment
    // of 0 tokens. A token speed-up is the same token payment at a higher
    // price: its row goes with the token's. (The nonce group's settling
    // reads both tables.)
    const bool token = m_selectedAsset->assetType == AssetType::token;
    flows::TrxRecord record = isCancel ? flows::TrxRecord{QString::number(chain->id), false, trx.from, trx.from,
                                                          QStringLiteral("0")}
                                       : flows::TrxRecord{m_selectedAsset->id, token, trx.from, trx.to, trx.value};
    record.feeOfSigned = true;
    record.storeFailure = false;
    w.record = record;
    // Followed with the original below, not alone.
    w.pollReceipt = false;

    // From here on the controller may close: the rows are settled anyway.
    const flows::WriteOutcome out = co_await flows::runSignedWrite(std::move(w));
    if (out.end == flows::WriteOutcome::End::Sent && out.signedAt) {
        // Both share one nonce: whichever is mined decides both rows, and
        // the mark stays until then. (A replacement whose answer was lost
        // may never have left: the original's own receipt decides then.)
        flows::followReplaced(rpcUrl, hash, out.result, *out.signedAt);
    } else if (out.end == flows::WriteOutcome::End::Sent || out.end == flows::WriteOutcome::End::Failed) {
        co_await settleNotReplaced(store, rpcUrl, hash);
    }
    if (self)
        self->m_replacing.remove(hash);
}
