#include "app/flows/FollowedWrites.h"

#include <QHash>
#include <QUrl>

#include <algorithm>

#include "app/flows/WriteWait.h"
#include "core/common/Async.h"
#include "core/common/Completion.h"
#include "core/common/DecimalText.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/SentBytes.h"
#include "core/utils/Web3Utils.h"
#include "store/DBController.h"
#include "ui/toast/BrevaneToast.h"

namespace flows {

namespace {

// One followed write.
struct Follow
{
    HeldWrite write;
    quint64 id = 0;
    QPointer<QObject> lifetime; // a child of the store (or the poller): the follow ends with it
    QPointer<QObject> polling;  // the poller's wait, a child of `lifetime`
    bool withGroup = false;     // a replacement was sent: the group is followed from now on
    // The poller's end, for the screens that wait for it.
    async::Completion<eth::ReceiptEnd> polled;
    QList<QPointer<QObject>> waiters;
};

QHash<QString, Follow> &follows()
{
    static QHash<QString, Follow> all;
    return all;
}

QString shortHash(const QString &hash)
{
    return web3_wallet_backend::Utils::shortForm(hash, 8);
}

bool waitedFor(const Follow &follow)
{
    return std::any_of(follow.waiters.cbegin(), follow.waiters.cend(),
                       [](const QPointer<QObject> &w) { return !w.isNull(); });
}

// The follow of `hash` when it is still the one numbered `id`.
Follow *current(const QString &hash, quint64 id)
{
    auto it = follows().find(hash);
    return it != follows().end() && it->id == id ? &*it : nullptr;
}

void endFollow(const QString &hash, quint64 id)
{
    Follow *follow = current(hash, id);
    if (!follow)
        return;
    follow->polled.resolve(eth::ReceiptEnd{}); // Stopped, unless told already
    delete follow->lifetime.data();
    follows().remove(hash);
    emit FollowedWrites::instance().changed();
}

void tellEnd(const HeldWrite &write, eth::SentEnd end)
{
    const QString text = writeEndText(write.label, write.hash, end);
    Log::write(QStringLiteral("Followed Write == ") + text);
    if (end == eth::SentEnd::Success)
        BrevaneToast::show(nullptr, text);
    else
        BrevaneToast::showError(nullptr, text);
}

// Its nonce group, for the reads that follow the poller's limit: from the
// bytes this run signed, else from the node.
QCoro::Task<std::optional<eth::NonceGroup>> nonceGroupOf(QString rpcUrl, QString hash, QString chainId)
{
    if (const std::optional<eth::SignedTransaction> tx = eth::SentBytes::newestOf({hash}))
        co_return eth::NonceGroup{tx->from.toHex(), tx->nonce, tx->chainId};
    try {
        const std::optional<eth::TransactionInfo> known = co_await eth::transactionByHash(eth::JsonRpcClient(QUrl(rpcUrl)),
                                                                                          hash);
        if (known && known->nonce)
            co_return eth::NonceGroup{known->from.toHex(), *known->nonce, plainCount(chainId).value_or(BigInt(0))};
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Followed Write Error == ") + errorText(e));
    }
    co_return std::nullopt;
}

// What a screen hears of a write its group's follow ended.
eth::ReceiptOutcome outcomeOf(eth::SentEnd end)
{
    switch (end) {
    case eth::SentEnd::Success:
        return eth::ReceiptOutcome::Success;
    case eth::SentEnd::Failed:
    case eth::SentEnd::NonceTaken: // replaced: it did not take place
        return eth::ReceiptOutcome::Failed;
    case eth::SentEnd::Stopped:
    case eth::SentEnd::Unfollowable:
        break;
    }
    return eth::ReceiptOutcome::Stopped;
}

QCoro::Task<void> runFollow(QString rpcUrl, QString hash, quint64 id, QPointer<QObject> lifetime)
{
    const QPointer<QObject> polling = current(hash, id) ? current(hash, id)->polling : lifetime;
    const eth::ReceiptEnd polled = co_await eth::ReceiptPoller::shared().wait(rpcUrl, hash, polling);
    Follow *follow = current(hash, id);
    if (!follow)
        co_return;
    const HeldWrite write = follow->write;
    // Its group followed from now on: the screens hear the group's end.
    const bool withGroup = follow->withGroup && polled.outcome == eth::ReceiptOutcome::Stopped && follow->lifetime;
    const bool waited = waitedFor(*follow);
    if (!withGroup)
        follow->polled.resolve(polled);
    switch (withGroup ? eth::ReceiptOutcome::StillPending : polled.outcome) {
    case eth::ReceiptOutcome::Success:
    case eth::ReceiptOutcome::Failed:
        if (!waited)
            tellEnd(write, polled.outcome == eth::ReceiptOutcome::Success ? eth::SentEnd::Success : eth::SentEnd::Failed);
        endFollow(hash, id);
        co_return;
    case eth::ReceiptOutcome::Stopped:
        endFollow(hash, id);
        co_return;
    case eth::ReceiptOutcome::StillPending:
        break;
    }
    // The poller gave up: the screen that waited says so; the follow goes on.
    if (!waited && !withGroup)
        BrevaneToast::show(nullptr, stillPendingText(hash));
    const std::optional<eth::NonceGroup> at = co_await nonceGroupOf(rpcUrl, hash, write.chainId);
    if (!current(hash, id))
        co_return;
    if (!at) {
        Log::write(QStringLiteral("Followed Write == ") + hash
                   + QStringLiteral(": its nonce is not known; no longer followed"));
        endFollow(hash, id);
        co_return;
    }
    const eth::FollowEnd end = co_await eth::followSent(rpcUrl, hash, *at, lifetime);
    Follow *ended = current(hash, id);
    if (!ended)
        co_return;
    // A screen that still waits for it (its wait not ended by the poller's
    // limit) tells the end itself.
    const bool told = !ended->polled.isResolved() && waitedFor(*ended);
    ended->polled.resolve(
        eth::ReceiptEnd{.outcome = outcomeOf(end.end), .block = end.block, .replaced = end.end == eth::SentEnd::NonceTaken});
    if (end.end != eth::SentEnd::Stopped && end.end != eth::SentEnd::Unfollowable && !told)
        tellEnd(write, end.end);
    endFollow(hash, id);
}

} // namespace

FollowedWrites &FollowedWrites::instance()
{
    static FollowedWrites *hub = new FollowedWrites; // lives for the run, as the follows
    return *hub;
}

std::optional<HeldWrite> FollowedWrites::heldBy(const QString &kind, const QString &wallet,
                                                const QStringList &chainIds) const
{
    std::optional<HeldWrite> newest;
    quint64 newestId = 0;
    for (const Follow &follow : std::as_const(follows())) {
        const HeldWrite &w = follow.write;
        if (w.label.kind != kind || w.wallet.compare(wallet, Qt::CaseInsensitive) != 0 || !chainIds.contains(w.chainId))
            continue;
        if (!newest || follow.id > newestId) {
            newest = w;
            newestId = follow.id;
        }
    }
    return newest;
}

QList<HeldWrite> FollowedWrites::all() const
{
    QList<HeldWrite> list;
    for (const Follow &follow : std::as_const(follows()))
        list.append(follow.write);
    return list;
}

void followWrite(WriteLabel label, QString wallet, Chain chain, QString hash)
{
    hash = hash.toLower();
    DBController *store = Registry::find<DBController>();
    if (!store)
        return; // its screen's wait alone (awaitFollowed)
    if (auto it = follows().find(hash); it != follows().end()) {
        if (it->lifetime && it->lifetime->parent() == store)
            return; // followed already
        // One of a store that closed, whose end has not run yet: it ends now.
        it->polled.resolve(eth::ReceiptEnd{});
        follows().erase(it);
    }
    static quint64 lastId = 0;
    Follow follow;
    follow.write = HeldWrite{std::move(label), std::move(wallet), chain.chainId, hash};
    follow.id = ++lastId;
    follow.lifetime = new QObject(store);
    follow.polling = new QObject(follow.lifetime);
    follows().insert(hash, follow);
    async::startDetached(runFollow(chain.primaryRPCUrl, hash, follow.id, follow.lifetime), QStringLiteral("Followed Write"));
    emit FollowedWrites::instance().changed();
}

void followWithItsGroup(const QString &hash)
{
    auto it = follows().find(hash.toLower());
    if (it == follows().end() || it->withGroup)
        return;
    it->withGroup = true;
    delete it->polling.data(); // the poller's wait ends: the group's follow takes over
}

QCoro::Task<WriteAnswer> sendFollowed(WriteLabel label, Wallet wallet, Chain chain, Write write, QPointer<QWidget> context,
                                      QPointer<QObject> owner)
{
    const QString address = wallet.walletAddress;
    // The owner's wait on its way says what the write waits for its turn.
    eth::TurnListener turnWait = [owner](const QString &before) {
        if (owner)
            for (WriteWait *wait : owner->findChildren<WriteWait *>())
                wait->waitsForTurn(before);
    };
    const WriteAnswer answer = co_await signAndWrite(std::move(wallet), chain, std::move(write), context,
                                                     std::move(turnWait));
    if (isTransactionHash(answer.result))
        followWrite(label, address, chain, answer.result);
    else if (!owner)
        BrevaneToast::showError(context, notSentText(label, answer.result));
    co_return answer;
}

QCoro::Task<eth::ReceiptEnd> awaitFollowed(QString hash, QPointer<QObject> owner, QString rpcUrl)
{
    hash = hash.toLower();
    auto it = follows().find(hash);
    if (it == follows().end())
        co_return co_await eth::ReceiptPoller::shared().wait(rpcUrl, hash, owner);
    it->waiters.removeAll(nullptr);
    it->waiters.append(owner);
    const async::Completion<eth::ReceiptEnd> polled = it->polled;
    const eth::ReceiptEnd end = co_await polled.wait();
    co_return owner ? end : eth::ReceiptEnd{};
}

QString writeEndText(const WriteLabel &label, const QString &hash, eth::SentEnd end)
{
    switch (end) {
    case eth::SentEnd::Success:
        return QStringLiteral("%1 %2 succeeded.").arg(label.name, shortHash(hash));
    case eth::SentEnd::Failed:
        return QStringLiteral("%1 %2 failed.").arg(label.name, shortHash(hash));
    case eth::SentEnd::NonceTaken:
        return QStringLiteral("%1 %2 was not mined: another transaction took its place.").arg(label.name, shortHash(hash));
    case eth::SentEnd::Unfollowable: // (a write of a chain row always names its chain)
    case eth::SentEnd::Stopped:
        break;
    }
    return {};
}

void tellWriteEnd(const WriteLabel &label, const QString &hash, eth::ReceiptOutcome outcome, QPointer<QWidget> context)
{
    switch (outcome) {
    case eth::ReceiptOutcome::Success:
        BrevaneToast::show(context, writeEndText(label, hash, eth::SentEnd::Success));
        break;
    case eth::ReceiptOutcome::Failed:
        BrevaneToast::showError(context, writeEndText(label, hash, eth::SentEnd::Failed));
        break;
    case eth::ReceiptOutcome::StillPending:
        BrevaneToast::show(context, stillPendingText(hash));
        break;
    case eth::ReceiptOutcome::Stopped:
        break;
    }
}

QString notSentText(const WriteLabel &label, const QString &error)
{
    return QStringLiteral("%1 not sent: %2").arg(label.name, error);
}

QString heldNote(const HeldWrite &write)
{
    return QStringLiteral("%1 %2 is followed until it is mined: a new one is offered once it ends.")
        .arg(write.label.name, shortHash(write.hash));
}

} // namespace flows
