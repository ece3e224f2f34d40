#include "app/flows/SentFollows.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <stdexcept>

#include "app/flows/HeldCancel.h"
#include "core/common/Async.h"
#include "core/common/Completion.h"
#include "core/common/DecimalText.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/OutsideText.h"
#include "core/common/Registry.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/SentBytes.h"
#include "core/net/JsonParse.h"
#include "core/net/WebAddress.h"
#include "core/storage/Storage.h"
#include "core/utils/HeldAmount.h"
#include "core/utils/Web3Utils.h"
#include "store/DBController.h"
#include "ui/toast/BrevaneToast.h"

namespace flows {

namespace {

// The follow of each sent transaction is owned by an object of its own (a
// child of the store or of the module's controller), so that one follow can
// be ended alone.
QHash<QString, QPointer<QObject>> &pollOwners()
{
    static QHash<QString, QPointer<QObject>> owners;
    return owners;
}

QPointer<QObject> ownFollow(const QString &hash, QObject *lifetime)
{
    QPointer<QObject> owner = new QObject(lifetime);
    pollOwners().insert(hash.toLower(), owner);
    return owner;
}

void endFollow(const QString &hash, const QPointer<QObject> &owner)
{
    if (pollOwners().value(hash.toLower()) == owner)
        pollOwners().remove(hash.toLower());
    delete owner.data();
}

// The chain id of a pending send's chain row (0 when it does not read).
BigInt chainIdOf(const Database::PendingSend &send)
{
    const std::optional<BigInt> id = plainCount(send.chainId);
    return id.value_or(BigInt(0));
}

Status statusOf(eth::SentEnd end)
{
    return end == eth::SentEnd::Success ? Status::Confirm : Status::Failed;
}

// The row's status as its receipt tells, in the block it names.
QCoro::Task<void> setStatus(QString hash, Status status, std::optional<BigInt> minedIn)
{
    try {
        if (QPointer<DBController> store = Registry::find<DBController>())
            co_await store->changeTrxUserStatus(hash.toLower(), status, minedIn);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Update Transaction Status Error == ") + errorText(e));
    }
}

// A stored row's transaction followed with spaced reads until the chain
// settles it; nothing changes once `owner` is gone.
QCoro::Task<void> followStored(QString rpcUrl, QString hash, SignedAt at, QPointer<QObject> owner)
{
    const eth::FollowEnd end = co_await eth::followSent(rpcUrl, hash, at, owner);
    if (end.end == eth::SentEnd::Stopped)
        co_return;
    if (end.end != eth::SentEnd::NonceTaken) {
        co_await setStatus(hash, statusOf(end.end), end.block);
        co_return;
    }
    Log::write(QStringLiteral("Pending Transaction == ") + hash
               + QStringLiteral(": its nonce was taken by another transaction; marked failed"));
    // Never mined: Failed, and no fee (none was charged).
    try {
        // (The list named first: gcc 12 cannot build a braced list inside co_await.)
        const QStringList hashes{hash.toLower()};
        if (QPointer<DBController> store = Registry::find<DBController>())
            co_await store->settleSharedNonce(hashes, QString(), Status::Failed);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Update Transaction Status Error == ") + errorText(e));
    }
}

// Whether the member of a stored nonce group that outbids the others can be
// sent again: every member that may be a replacement (any but an original
// whose replacement was asked) has bytes that read back as its own
// (`sendable`), and the one of them that outbids the rest is no such
// original. Otherwise sending the member that the bytes rank newest could
// bring back a payment the user replaced.
bool outbidderSendable(const QList<Database::PendingSend> &group, const QSet<QString> &sendable)
{
    QStringList hashes;
    for (const Database::PendingSend &send : group) {
        if (!send.marked && !sendable.contains(send.hash.toLower()))
            return false;
        hashes << send.hash;
    }
    const std::optional<eth::SignedTransaction> newest = eth::SentBytes::newestOf(hashes);
    return !newest || std::none_of(group.begin(), group.end(), [&newest](const Database::PendingSend &send) {
        return send.marked && send.hash.compare(newest->hash, Qt::CaseInsensitive) == 0;
    });
}

// A receipt poll of a followed transaction while its follow runs, as a
// write just sent has: the poller, once it sees a receipt, wakes the follow
// (ReceiptPoller::wait), which then settles every row of its group, within
// seconds of the chain's end however far apart its own reads have grown.
QCoro::Task<void> pollWhileFollowed(QString rpcUrl, QString hash, QPointer<QObject> owner)
{
    if (owner)
        (void)co_await eth::ReceiptPoller::shared().wait(std::move(rpcUrl), std::move(hash), owner);
}

// One pending send of an earlier run.
QCoro::Task<void> followPendingSend(Database::PendingSend send)
{
    QPointer<DBController> store = Registry::find<DBController>();
    if (!store)
        co_return;
    // The transaction's own nonce where the node knows it; else the one its
    // row was stored with.
    BigInt nonce = -1;
    try {
        const eth::JsonRpcClient node{QUrl(send.rpcUrl)};
        const std::optional<eth::TransactionInfo> known = co_await eth::transactionByHash(node, send.hash);
        if (known && known->nonce)
            nonce = *known->nonce;
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Pending Transaction Error == ") + errorText(e));
    }
    if (const std::optional<BigInt> stored = plainCount(send.nonce); nonce < 0 && stored)
        nonce = *stored;
    if (nonce < 0) {
        // Without a nonce only the receipt can tell.
        co_await followReceipt(send.rpcUrl, send.hash, true, nullptr, nullptr, {}, std::nullopt);
        co_return;
    }
    if (!store)
        co_return;
    const QPointer<QObject> owner = ownFollow(send.hash, store);
    async::startDetached(pollWhileFollowed(send.rpcUrl, send.hash, owner), QStringLiteral("Receipt"));
    co_await followStored(send.rpcUrl, send.hash, SignedAt{send.fromAddress, nonce, chainIdOf(send)}, owner);
    endFollow(send.hash, owner);
}

// The follows of sends with replacements, by nonce group.
struct SharedNonce
{
    QStringList hashes; // lower case
    QPointer<QObject> owner;
};

QHash<QString, SharedNonce> &sharedNonces()
{
    static QHash<QString, SharedNonce> follows;
    return follows;
}

void followShared(QString rpcUrl, QStringList hashes, SignedAt at);

// What the chain charged the mined one, as whole coins; nothing when it
// cannot be read.
QCoro::Task<std::optional<QString>> chargedFeeText(QString rpcUrl, QString hash)
{
    try {
        if (const std::optional<BigInt> wei = co_await eth::chargedFee(eth::JsonRpcClient(QUrl(rpcUrl)), hash))
            co_return held_amount::exactText(*wei, 18);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Transaction Fee Error == ") + errorText(e));
    }
    co_return std::nullopt;
}

QCoro::Task<void> settleShared(QString rpcUrl, QString key, QStringList hashes, SignedAt at, QPointer<QObject> owner)
{
    const eth::FollowEnd end = co_await eth::followSharedNonce(rpcUrl, hashes, at, owner);
    if (sharedNonces().value(key).owner == owner)
        sharedNonces().remove(key);
    delete owner.data();
    if (end.end == eth::SentEnd::Stopped)
        co_return;
    if (end.end == eth::SentEnd::NonceTaken)
        Log::write(QStringLiteral("Pending Transaction == ") + hashes.join(QStringLiteral(", "))
                   + QStringLiteral(": their nonce was taken by another transaction; marked failed"));
    // (Awaited apart: GCC 12 mishandles a co_await inside a conditional expression.)
    std::optional<QString> fee;
    if (!end.mined.isEmpty())
        fee = co_await chargedFeeText(rpcUrl, end.mined);
    try {
        if (QPointer<DBController> store = Registry::find<DBController>())
            co_await store->settleSharedNonce(hashes, end.mined, statusOf(end.end), fee, end.block);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Update Transaction Status Error == ") + errorText(e));
    }
}

// Follows `hashes` (and those already followed at the same nonce) as one;
// each of them is also polled at the receipt poller's pace for as long as
// its wait lasts, as a write just sent is.
void followShared(QString rpcUrl, QStringList hashes, SignedAt at)
{
    QPointer<DBController> store = Registry::find<DBController>();
    if (!store)
        return;
    const QString key = at.key();
    SharedNonce &follow = sharedNonces()[key];
    if (!follow.owner)
        follow.hashes.clear(); // none runs (or one of a store that closed)
    for (const QString &hash : hashes)
        if (!follow.hashes.contains(hash.toLower()))
            follow.hashes << hash.toLower();
    delete follow.owner.data(); // a follow of fewer of them ends
    follow.owner = new QObject(store);
    for (const QString &hash : std::as_const(follow.hashes))
        stopReceiptPoll(hash);
    async::startDetached(settleShared(rpcUrl, key, follow.hashes, at, follow.owner), QStringLiteral("Receipt"));
    for (const QString &hash : std::as_const(follow.hashes))
        async::startDetached(pollWhileFollowed(rpcUrl, hash, follow.owner), QStringLiteral("Receipt"));
}

} // namespace

QCoro::Task<void> followReceipt(QString rpcUrl, QString hash, bool stored, QPointer<QObject> owner,
                                QPointer<QWidget> context, std::function<void(eth::ReceiptOutcome)> onReceipt,
                                std::optional<SignedAt> signedAt)
{
    QPointer<DBController> store = Registry::find<DBController>();
    QObject *lifetime = stored ? static_cast<QObject *>(store.data()) : owner.data();
    if (!lifetime)
        co_return;
    const QPointer<QObject> follow = ownFollow(hash, lifetime);
    const eth::ReceiptEnd end = co_await eth::ReceiptPoller::shared().wait(rpcUrl, hash, follow);
    const eth::ReceiptOutcome outcome = end.outcome;
    // A stored row whose wait gave up is followed on, more slowly.
    const bool followOn = stored && signedAt && follow && outcome == eth::ReceiptOutcome::StillPending;
    if (!followOn)
        endFollow(hash, follow);
    if (stored && (outcome == eth::ReceiptOutcome::Success || outcome == eth::ReceiptOutcome::Failed))
        co_await setStatus(hash, outcome == eth::ReceiptOutcome::Success ? Status::Confirm : Status::Failed, end.block);
    if (outcome == eth::ReceiptOutcome::StillPending)
        BrevaneToast::show(context, stillPendingText(hash));
    if (owner && onReceipt)
        onReceipt(outcome);
    if (!followOn)
        co_return;
    co_await followStored(rpcUrl, hash, *signedAt, follow);
    endFollow(hash, follow);
}

QCoro::Task<void> followPendingSends()
{
    QPointer<DBController> store = Registry::find<DBController>();
    if (!store)
        co_return;
    const QList<Database::PendingSend> sends = co_await store->pendingOwnSends();
    // Their signed bytes: the newest of a nonce group, the one sent again, is
    // the one that outbids the others (SentBytes), never the latest stamp.
    QSet<QString> sendable; // the hashes (lower case) whose bytes read back as their row's
    for (const Database::PendingSend &send : sends) {
        const std::optional<BigInt> nonce = plainCount(send.nonce);
        if (nonce && !send.signedBytes.isEmpty()
            && rememberSignedBytes(send.signedBytes, send.hash, SignedAt{send.fromAddress, *nonce, chainIdOf(send)}))
            sendable.insert(send.hash.toLower());
    }
    // The rows of one nonce group, followed together when a replacement was
    // asked or every one of them holds its signed bytes: the chain mines one
    // of them, and that ends them all. (A row's nonce is the one it was
    // signed with where it holds its bytes or a replacement was asked;
    // others may hold "0" and ask the node.)
    QHash<QString, QList<Database::PendingSend>> byNonce;
    for (const Database::PendingSend &send : sends) {
        const std::optional<BigInt> nonce = plainCount(send.nonce);
        const QString key = nonce ? SignedAt{send.fromAddress, *nonce, chainIdOf(send)}.key() : send.hash;
        byNonce[key].append(send);
    }
    for (const QList<Database::PendingSend> &group : std::as_const(byNonce)) {
        const std::optional<BigInt> nonce = plainCount(group.first().nonce);
        const bool replaced = std::any_of(group.begin(), group.end(), [](const auto &s) { return s.marked; });
        const bool signedAll = std::all_of(group.begin(), group.end(),
                                           [](const auto &s) { return !s.signedBytes.isEmpty(); });
        if (group.size() > 1 && (replaced || signedAll) && nonce) {
            const SignedAt at{group.first().fromAddress, *nonce, chainIdOf(group.first())};
            QStringList hashes;
            for (const Database::PendingSend &send : group)
                hashes << send.hash;
            if (!outbidderSendable(group, sendable))
                eth::SentBytes::sendNothingAgain(at.key());
            followShared(group.first().rpcUrl, hashes, at);
            continue;
        }
        for (const Database::PendingSend &send : group)
            async::startDetached(followPendingSend(send), QStringLiteral("Receipt"));
    }
}

void followReplaced(QString rpcUrl, QString original, QString replacement, SignedAt signedAt)
{
    followShared(std::move(rpcUrl), QStringList{std::move(original), std::move(replacement)}, std::move(signedAt));
}

void stopReceiptPoll(const QString &hash)
{
    if (QPointer<QObject> owner = pollOwners().take(hash.toLower()))
        delete owner.data();
}

QString stillPendingText(const QString &hash)
{
    return QStringLiteral("The transaction %1 is still pending.").arg(web3_wallet_backend::Utils::shortForm(hash, 8));
}

namespace {
// The follows of remembered transactions, by chain and hash (a follow on one
// chain never answers for another): each of the store it started with, and
// ended with it.
struct RememberedFollow
{
    async::Completion<eth::FollowEnd> done;
    QPointer<QObject> store;
    quint64 id = 0;
};

QHash<QString, RememberedFollow> &remembered()
{
    static QHash<QString, RememberedFollow> follows;
    return follows;
}

QString chainText(const BigInt &n)
{
    return QString::fromStdString(n.str());
}

void logNotFollowed(const QString &hash, const QString &why)
{
    Log::write(QStringLiteral("Pending Transaction == ") + hash + QStringLiteral(": ") + why
               + QStringLiteral("; not followed"));
}

// The chain `send` is followed on: the one its entry names, else its bytes'
// (an entry of an earlier version), else the chain row's it was paid on;
// none, with a log line, when it names none of them, or when its bytes of
// its own hash are signed for another chain than it names (that transaction
// can be mined on no other).
std::optional<BigInt> chainOf(const RememberedSend &send)
{
    std::optional<eth::SignedTransaction> tx;
    if (!send.signedBytes.isEmpty())
        tx = eth::signedTransactionFromText(send.signedBytes, send.hash);
    const BigInt named = send.signedAt.chainId;
    if (named > 0) {
        if (tx && tx->chainId != named) {
            logNotFollowed(send.hash, QStringLiteral("its bytes are for chain %1, not %2")
                                          .arg(chainText(tx->chainId), outside_text::excerpt(chainText(named))));
            return std::nullopt;
        }
        return named;
    }
    if (tx && tx->chainId > 0)
        return tx->chainId;
    if (send.paidOn > 0)
        return send.paidOn;
    logNotFollowed(send.hash, QStringLiteral("it names no chain"));
    return std::nullopt;
}

// One follow per chain and hash.
QString rememberedKey(const RememberedSend &send)
{
    return chainText(send.signedAt.chainId) + u'|' + send.hash.toLower();
}

// The current node of the chain row that serves the chain of `send`; none
// when no chain row does. The node it was sent to when the rows cannot be
// read (its reads are checked against the chain all the same).
QCoro::Task<std::optional<QString>> nodeOf(RememberedSend send)
{
    QPointer<DBController> store = Registry::find<DBController>();
    if (!store)
        co_return send.rpcUrl; // (its follow stops at once)
    try {
        const QList<Chain> chains = co_await store->getAllChain();
        for (const Chain &chain : chains)
            if (plainCount(chain.chainId) == send.signedAt.chainId && isNodeUrl(chain.primaryRPCUrl))
                co_return chain.primaryRPCUrl;
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Pending Transaction Error == ") + errorText(e));
        co_return send.rpcUrl;
    }
    logNotFollowed(send.hash, QStringLiteral("no network of the wallet serves chain %1")
                                  .arg(outside_text::excerpt(chainText(send.signedAt.chainId))));
    co_return std::nullopt;
}

QCoro::Task<void> followOnce(RememberedSend send, RememberedFollow follow)
{
    const std::optional<QString> rpcUrl = co_await nodeOf(send);
    eth::FollowEnd end{eth::SentEnd::Unfollowable, {}};
    if (rpcUrl) {
        // Replaced by a cancel: read, never sent again.
        if (!send.cancel.isEmpty())
            heldWriteCancelled(send.hash, send.cancel);
        else if (!send.signedBytes.isEmpty())
            (void)rememberSignedBytes(send.signedBytes, send.hash, send.signedAt);
        end = co_await eth::followSent(*rpcUrl, send.hash, send.signedAt, follow.store);
    }
    const QString key = rememberedKey(send);
    if (remembered().value(key).id == follow.id)
        remembered().remove(key);
    follow.done.resolve(end);
}
} // namespace

QCoro::Task<void> rememberOnDisk(QString key, std::function<QJsonValue(const QJsonValue &stored)> change, QString what,
                                 int maxEntries)
{
    if (!storageIsOpen())
        throw std::runtime_error(
            QStringLiteral("The %1 was not sent: the wallet's data is not open to remember it").arg(what).toStdString());
    const QJsonValue before = storage().read(key);
    const QJsonValue after = change(before);
    // A full list takes no more: an entry past the cap would be dropped when
    // the list is read, and its write offered again while it may be mined.
    if (after.toArray().size() > maxEntries)
        throw std::runtime_error(QStringLiteral("The %1 was not sent: %2 earlier ones are still waiting to be mined; "
                                                "try again once they are")
                                     .arg(what)
                                     .arg(before.toArray().size())
                                     .toStdString());
    const QString error = co_await storage().writeAndFlush(key, after);
    if (!error.isEmpty()) {
        // Not sent, so it may not stay in memory either: the next write that
        // reaches the disk would store it as if it had been.
        if (storageIsOpen() && storage().read(key) == after) {
            if (before.isUndefined())
                storage().remove(key);
            else
                storage().write(key, before);
        }
        throw std::runtime_error(
            QStringLiteral("The %1 was not sent: it could not be remembered (%2)").arg(what, error).toStdString());
    }
}

QCoro::Task<eth::FollowEnd> followRemembered(RememberedSend send)
{
    QPointer<DBController> store = Registry::find<DBController>();
    if (!store)
        co_return eth::FollowEnd{};
    const std::optional<BigInt> chainId = chainOf(send);
    if (!chainId)
        co_return eth::FollowEnd{eth::SentEnd::Unfollowable, {}};
    send.signedAt.chainId = *chainId;
    const QString key = rememberedKey(send);
    RememberedFollow follow = remembered().value(key);
    if (follow.store != store.data() || !follow.store) {
        static quint64 lastId = 0;
        follow = RememberedFollow{async::Completion<eth::FollowEnd>(), store.data(), ++lastId};
        remembered().insert(key, follow);
        async::startDetached(followOnce(std::move(send), follow), QStringLiteral("Receipt"));
    } else {
        eth::nudgeFollow(send.hash); // an opening that waits for it
    }
    co_return co_await follow.done.wait();
}

QCoro::Task<void> settleRefused(QString hash, std::optional<QString> failure)
{
    eth::SentBytes::forget(hash);
    try {
        if (QPointer<DBController> store = Registry::find<DBController>())
            co_await store->settleRefusedTransaction(hash, failure);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Save Transaction Error == ") + errorText(e));
    }
}

namespace {
// What becomes of an entry of a remembered list.
enum class Verdict { Kept, Unreadable, TooMany };

// At most `maxEntries` entries that `readable` accepts are kept.
QList<Verdict> verdictsOf(const QJsonValue &stored, const std::function<bool(const QJsonValue &)> &readable, int maxEntries)
{
    QList<Verdict> verdicts;
    int kept = 0;
    for (const QJsonValue &item : stored.toArray()) {
        const Verdict verdict = kept >= maxEntries ? Verdict::TooMany : readable(item) ? Verdict::Kept : Verdict::Unreadable;
        kept += verdict == Verdict::Kept ? 1 : 0;
        verdicts.append(verdict);
    }
    return verdicts;
}

// The kept entries of `stored`; the rest are dropped from the store, a log
// line each.
QJsonArray keepOnly(const QString &key, const QJsonValue &stored, const QList<Verdict> &verdicts, const QString &logTag)
{
    QJsonArray kept;
    bool dropped = !stored.isArray();
    if (dropped)
        Log::write(logTag + QStringLiteral("dropped a stored value that is no list"));
    const QJsonArray items = stored.toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (verdicts.value(i) == Verdict::Kept) {
            kept.append(items.at(i));
            continue;
        }
        dropped = true;
        Log::write(logTag
                   + QStringLiteral("dropped entry %1 of %2: %3")
                         .arg(i + 1)
                         .arg(items.size())
                         .arg(verdicts.value(i) == Verdict::TooMany ? QStringLiteral("too many entries")
                                                                    : QStringLiteral("it does not read")));
    }
    if (dropped)
        storage().write(key, kept);
    return kept;
}

// The last copy of what was dropped (a damaged entry's megabytes) is freed
// on the work pool.
void releaseDropped(QJsonValue stored, const QJsonArray &kept)
{
    if (!stored.isArray() || stored.toArray().size() != kept.size())
        async::releaseOffThread(std::move(stored));
}
} // namespace

QJsonArray keepReadable(const QString &key, const std::function<bool(const QJsonValue &)> &readable, int maxEntries,
                        const QString &logTag)
{
    if (!storageIsOpen())
        return {};
    QJsonValue stored = storage().read(key);
    if (stored.isUndefined())
        return {};
    QJsonArray kept = keepOnly(key, stored, verdictsOf(stored, readable, maxEntries), logTag);
    releaseDropped(std::move(stored), kept);
    return kept;
}

QCoro::Task<QJsonArray> keepReadableOnWorkPool(QString key, std::function<bool(const QJsonValue &)> readable, int maxEntries,
                                               QString logTag)
{
    if (!storageIsOpen())
        co_return QJsonArray();
    const QPointer<KeyValueStore> store = &storage();
    QJsonValue stored = store->read(key);
    if (stored.isUndefined())
        co_return QJsonArray();
    // The worker reads a copy that shares the list with the store.
    auto changed = std::make_shared<bool>(false);
    const KeyValueStore::Subscription watch = store->listen(key, nullptr,
                                                            [changed](const QJsonValue &) { *changed = true; });
    auto work = [stored, readable, maxEntries] { return verdictsOf(stored, readable, maxEntries); };
    const QList<Verdict> verdicts = co_await async::offThread(std::move(work));
    if (!store || !storageIsOpen() || &storage() != store.data())
        co_return QJsonArray();
    if (*changed)
        co_return keepReadable(key, readable, maxEntries, logTag);
    QJsonArray kept = keepOnly(key, stored, verdicts, logTag);
    releaseDropped(std::move(stored), kept);
    co_return kept;
}

std::optional<QString> measuredField(const QJsonObject &entry, QLatin1String key, qsizetype longest)
{
    // Its UTF-8 length first, read as stored: a UTF-16 code unit takes at
    // most three bytes, so a text that passes three times the cap is refused
    // before any of it is copied, and a copy is never more than that.
    if (net::stringMemberBytes(entry, key) / 3 > longest)
        return std::nullopt;
    QString text = entry.value(key).toString();
    if (text.size() > longest)
        return std::nullopt;
    return text;
}

bool isNodeUrl(const QString &text)
{
    return text.size() <= 2048 && net::isWebUrl(text);
}

bool rememberSignedBytes(const QString &text, const QString &hash, const SignedAt &at)
{
    // Read back strictly: the signed transaction `hash` of `at.from` at
    // `at.nonce` for `at.chainId`, nothing else.
    const std::optional<eth::SignedTransaction> tx = eth::signedTransactionFromText(text, hash);
    const auto decimal = [](const BigInt &n) { return QString::fromStdString(n.str()); };
    QString disagrees;
    if (!tx)
        disagrees = QStringLiteral("they are no signed transaction of that hash");
    else if (tx->from.toHex().compare(at.from, Qt::CaseInsensitive) != 0)
        disagrees =
            QStringLiteral("they are signed by %1, not %2").arg(tx->from.toHex(), outside_text::bounded(at.from, 64));
    else if (tx->nonce != at.nonce)
        disagrees = QStringLiteral("they are at nonce %1, not %2").arg(decimal(tx->nonce), decimal(at.nonce));
    else if (tx->chainId != at.chainId)
        disagrees = QStringLiteral("they are for chain %1, not %2").arg(decimal(tx->chainId), decimal(at.chainId));
    if (!disagrees.isEmpty()) {
        Log::write(QStringLiteral("Pending Transaction == ") + hash + QStringLiteral(": its stored bytes dropped (")
                   + disagrees + QStringLiteral("); followed without them, never sent"));
        return false;
    }
    eth::SentBytes::remember(*tx, false);
    return true;
}

} // namespace flows
