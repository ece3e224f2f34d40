#include "app/flows/HeldCancel.h"

#include <QHash>
#include <QSet>

#include "app/flows/SignedWriteFlow.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "core/eth/FollowWord.h"
#include "core/eth/SentBytes.h"
#include "core/eth/SentFollow.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/WalletUtil.h"
#include "store/DBController.h"
#include "ui/toast/BrevaneToast.h"

namespace flows {

namespace {

QSet<QString> &underWay()
{
    static QSet<QString> hashes;
    return hashes;
}

// The cancel sent for each held write, by the held write's hash.
QHash<QString, QString> &sentCancels()
{
    static QHash<QString, QString> cancels;
    return cancels;
}

// Cancel offered, under way or sent: the screens that show it redraw.
void tell(const QString &hash)
{
    emit HeldCancels::instance().changed(hash);
}

// The held write's entry learns of the cancel before its row is stored and it
// leaves; the entry forgets it again when it does not leave.
QCoro::Task<void> rememberThenRecord(std::function<QCoro::Task<void>(QString)> remember, std::function<void(QString)> forget,
                                     std::function<QCoro::Task<void>(eth::SignedTransaction)> record,
                                     eth::SignedTransaction tx)
{
    co_await remember(tx.hash);
    std::exception_ptr failure;
    try {
        if (record)
            co_await record(tx);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (forget)
            forget(tx.hash);
        std::rethrow_exception(failure);
    }
}

// The pipeline's hooks, with the held write's entry told of the cancel.
eth::BroadcastHooks withEntry(eth::BroadcastHooks hooks, const HeldCancel &held)
{
    if (!held.rememberCancel)
        return hooks;
    hooks.beforeSend = [remember = held.rememberCancel, forget = held.forgetCancel,
                        record = hooks.beforeSend](eth::SignedTransaction tx) {
        return rememberThenRecord(remember, forget, record, std::move(tx));
    };
    hooks.refused = [forget = held.forgetCancel, refused = hooks.refused](const eth::SignedTransaction &tx,
                                                                          const QString &error) {
        if (refused)
            refused(tx, error);
        if (forget)
            forget(tx.hash);
    };
    return hooks;
}

// From now on the cancel is the held write's: its notice names it, and the
// follow of the held write ends at the cancel's receipt.
void joinCancel(const QString &hash, const QString &cancel)
{
    sentCancels().insert(hash, cancel);
    // The word was the node's on the held bytes, which are sent no more.
    eth::FollowWords::instance().forget(QStringList{hash});
    eth::joinFollow(hash, cancel);
}

QCoro::Task<std::optional<HeldCancel>> rowsOf(HeldWrite held)
{
    QPointer<DBController> store = Registry::find<DBController>();
    if (!store)
        co_return std::nullopt;
    HeldCancel cancel{held.hash, {}, {}, {}, {}, {}};
    bool walletFound = false;
    bool chainFound = false;
    try {
        const QList<Wallet> wallets = co_await store->getAllWallets();
        for (const Wallet &wallet : wallets)
            if (wallet.walletAddress.compare(held.wallet, Qt::CaseInsensitive) == 0) {
                cancel.wallet = wallet;
                walletFound = true;
            }
        if (!store)
            co_return std::nullopt;
        const QList<Chain> chains = co_await store->getAllChain();
        for (const Chain &chain : chains)
            if (chain.chainId == held.chainId && !chainFound) {
                cancel.chain = chain;
                chainFound = true;
            }
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Cancel Error == ") + errorText(e));
    }
    if (!walletFound || !chainFound)
        co_return std::nullopt;
    co_return cancel;
}

} // namespace

HeldCancels &HeldCancels::instance()
{
    static HeldCancels *hub = new HeldCancels; // lives for the run
    return *hub;
}

bool cancelOffered(const QString &hash)
{
    const QString key = hash.toLower();
    if (underWay().contains(key))
        return false;
    const std::optional<eth::FollowWord> word = eth::FollowWords::instance().of(key);
    return word && word->refused() && eth::SentBytes::newest(key).has_value();
}

QString cancelOf(const QString &hash)
{
    return sentCancels().value(hash.toLower());
}

QString cancelNote(const QString &hash)
{
    const QString cancel = cancelOf(hash);
    if (cancel.isEmpty())
        return QString();
    return QStringLiteral("Its cancellation %1 was sent: the form is free once the chain takes either.")
        .arg(web3_wallet_backend::Utils::shortForm(cancel, 8));
}

void heldWriteCancelled(const QString &hash, const QString &cancel)
{
    Log::write(QStringLiteral("Cancel == ") + hash.toLower() + QStringLiteral(" was replaced by ") + cancel.toLower()
               + QStringLiteral("; it is never sent again"));
    joinCancel(hash.toLower(), cancel.toLower());
    tell(hash.toLower());
}

QCoro::Task<void> cancelHeld(HeldCancel held, QPointer<QWidget> context, QPointer<QObject> owner)
{
    const QString hash = held.hash.toLower();
    if (!cancelOffered(hash))
        co_return;
    underWay().insert(hash);
    tell(hash);

    const QString rpcUrl = held.chain.primaryRPCUrl;
    const QString from = held.wallet.walletAddress;
    SignedWrite w;
    w.owner = owner;
    w.context = context;
    w.wallet = held.wallet;
    w.chain = held.chain;
    // Signed at the held write's own nonce from its own bytes (or the node's
    // copy): 0 with no data to the sender itself, at the replacement price.
    w.recordedWrite = [rpcUrl, hash, held](QString key, BigInt chainId, eth::BroadcastHooks hooks) {
        return WalletUtil::cancelCoinTrX(rpcUrl, std::move(chainId), hash, std::move(key), 0,
                                         withEntry(std::move(hooks), held), held.signedBytes);
    };
    // Stored as the home screen's cancel is: a coin send of 0 to the wallet
    // itself ("Cancellation"), with the most it may pay as its fee until the
    // chain says what it charged; no row when it never left.
    TrxRecord record{QString::number(held.chain.id), false, from, from, QStringLiteral("0")};
    record.feeOfSigned = true;
    record.storeFailure = false;
    w.record = record;
    w.sentToast = QStringLiteral("Transaction cancel successful");
    w.errorToast = ToastKind::Error;
    // Followed with the held write below, not alone.
    w.pollReceipt = false;
    const WriteOutcome out = co_await runSignedWrite(std::move(w));

    underWay().remove(hash);
    if (out.end == WriteOutcome::End::Sent) {
        const QString cancel = out.result.toLower();
        Log::write(QStringLiteral("Cancel == ") + hash + QStringLiteral(" replaced by ") + cancel);
        eth::FollowWords::instance().forget(eth::SentBytes::members(hash));
        joinCancel(hash, cancel);
        // Its follow reads the group now: the one mined of the two ends it,
        // and the cancel's row with it.
        followWithItsGroup(hash);
        if (out.signedAt)
            followReplaced(rpcUrl, hash, cancel, *out.signedAt);
    }
    tell(hash);
}

QCoro::Task<void> cancelHeld(HeldWrite held, QPointer<QWidget> context, QPointer<QObject> owner)
{
    const std::optional<HeldCancel> rows = co_await rowsOf(held);
    if (!rows) {
        BrevaneToast::showError(context, QStringLiteral("Cancel Error: the wallet or the network of %1 is not known")
                                             .arg(web3_wallet_backend::Utils::shortForm(held.hash, 8)));
        co_return;
    }
    co_await cancelHeld(*rows, context, owner);
}

} // namespace flows
