/*
 * Reads and edits the stored list of unsettled top-ups, and runs at most one follow per hash at a
 * time. The functions in pending_top_ups work only on the value handed to them, and the static
 * methods of PendingTopUps apply them to the store. A follow waits for the chain's end, settles
 * the entry and then tells the end, in that order. Hashes are compared in lower case throughout,
 * so an argument in mixed case still finds its entry. The set of followed hashes lives in memory
 * and is separate from the list: a stopped follow leaves the set while its entry stays stored.
 */
#include "app/modules/node/keys/PendingTopUps.h"

#include <QJsonObject>
#include <QSet>

#include "app/flows/FollowedWrites.h"
#include "app/flows/SentFollows.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/keys/NodeKeys.h"
#include "core/common/Async.h"
#include "core/common/DecimalText.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "core/eth/Address.h"
#include "core/eth/SignedTransaction.h"
#include "core/storage/Storage.h"
#include "core/utils/Web3Utils.h"
#include "store/DBController.h"
#include "ui/toast/BrevaneToast.h"

namespace node_keys {

namespace pending_top_ups {

namespace {
// The node address stands beside the top-up because it is the key the list is searched by.
struct Entry
{
    QString nodeAddress; // lower case
    PendingTopUp topUp;
};

// The longest text a field of an entry may hold (a node address included).
constexpr qsizetype kMaxFieldLength = 2048;

// Turns one stored item into an Entry, or nothing when a required field fails. An item that is no
// object becomes an empty one and fails at its hash and addresses.
std::optional<Entry> entryOf(const QJsonValue &value)
{
    // Every field is measured before anything else is done with it: a
    // damaged entry's megabytes are refused uncopied, never lower-cased or
    // parsed.
    const QJsonObject o = value.toObject();
    // No value here means the field was refused when measured. An absent optional field must come
    // through as empty text, since cancel and chainId are tested for emptiness below.
    const auto text = [&o](const char *key, qsizetype longest) {
        return flows::measuredField(o, QLatin1String(key), longest);
    };
    const std::optional<QString> nodeAddress = text("nodeAddress", kMaxFieldLength);
    const std::optional<QString> hash = text("hash", kMaxFieldLength);
    const std::optional<QString> rpcUrl = text("rpcUrl", kMaxFieldLength);
    const std::optional<QString> from = text("from", kMaxFieldLength);
    const std::optional<QString> nonce = text("nonce", kMaxFieldLength);
    const std::optional<QString> chainId = text("chainId", kMaxFieldLength);
    const std::optional<QString> cancel = text("cancel", kMaxFieldLength);
    if (!nodeAddress || !hash || !rpcUrl || !from || !nonce || !chainId || !cancel)
        return std::nullopt;
    // A cancel noted in a form that does not read could be any: the entry is
    // no entry of ours.
    if ((o.contains(QLatin1String("cancel")) && !o.value(QLatin1String("cancel")).isString())
        || (!cancel->isEmpty() && !isTransactionHash(*cancel)))
        return std::nullopt;
    // A chain named in a form that does not read is no entry of ours.
    if (o.contains(QLatin1String("chainId")) && !o.value(QLatin1String("chainId")).isString())
        return std::nullopt;
    // "0" is a plain count but is refused, because followed() uses 0 to say that the entry names
    // no chain.
    if (!chainId->isEmpty()) {
        const std::optional<BigInt> id = plainCount(*chainId);
        if (!id || *id == 0)
            return std::nullopt;
    }
    // Bytes that are no such text are not the entry's fault: it is followed
    // without them (what they say is read when they are to be sent again).
    QString raw = text("raw", eth::kMaxSignedText).value_or(QString());
    if (!eth::isSignedBytesText(raw))
        raw.clear();
    // The inner braces fill PendingTopUp by position, and all its fields are QString: a changed
    // field order would still compile and mix them up. Only the addresses looked up and the hashes
    // are lowered; the paying address keeps its stored case.
    Entry entry{nodeAddress->toLower(), {hash->toLower(), *rpcUrl, *from, *nonce, raw, *chainId, cancel->toLower()}};
    if (!plainCount(entry.topUp.nonce) || !isTransactionHash(entry.topUp.hash) || !flows::isNodeUrl(entry.topUp.rpcUrl)
        || !eth::Address::isValidText(entry.nodeAddress) || !eth::Address::isValidText(entry.topUp.from))
        return std::nullopt;
    return entry;
}

// The inverse of entryOf. The object is built anew, so a key not named here is lost when an entry
// is rewritten.
QJsonObject toJson(const QString &nodeAddress, const PendingTopUp &topUp)
{
    QJsonObject out{{QStringLiteral("nodeAddress"), nodeAddress.toLower()},
                    {QStringLiteral("hash"), topUp.hash.toLower()},
                    {QStringLiteral("rpcUrl"), topUp.rpcUrl},
                    {QStringLiteral("from"), topUp.from},
                    {QStringLiteral("nonce"), topUp.nonce}};
    // The optional keys are left out when empty, which reads back as empty text.
    if (!topUp.signedBytes.isEmpty())
        out.insert(QStringLiteral("raw"), topUp.signedBytes);
    if (!topUp.chainId.isEmpty())
        out.insert(QStringLiteral("chainId"), topUp.chainId);
    if (!topUp.cancel.isEmpty())
        out.insert(QStringLiteral("cancel"), topUp.cancel.toLower());
    return out;
}
} // namespace

bool readable(const QJsonValue &entry)
{
    return entryOf(entry).has_value();
}

QList<PendingTopUp> all(const QJsonValue &stored)
{
    QList<PendingTopUp> out;
    for (const QJsonValue &item : stored.toArray())
        if (const std::optional<Entry> entry = entryOf(item))
            out.append(entry->topUp);
    return out;
}

// Runs through the whole list, so the last match wins: with payments A1, B1, A2 stored in that
// order, node wallet A gets A2.
std::optional<PendingTopUp> of(const QJsonValue &stored, const QString &nodeAddress)
{
    std::optional<PendingTopUp> newest;
    for (const QJsonValue &item : stored.toArray())
        if (const std::optional<Entry> entry = entryOf(item); entry && entry->nodeAddress == nodeAddress.toLower())
            newest = entry->topUp;
    return newest;
}

// Removing the hash first keeps it in the list once; a top-up remembered again moves to the end
// and counts as the newest.
QJsonArray with(const QJsonValue &stored, const QString &nodeAddress, const PendingTopUp &topUp)
{
    QJsonArray out = without(stored, topUp.hash);
    out.append(toJson(nodeAddress, topUp));
    return out;
}

flows::RememberedSend followed(const PendingTopUp &topUp, const BigInt &paidOn)
{
    // Nonce "7" with an empty chainId gives a SignedAt of nonce 7 and chain 0.
    const BigInt nonce = plainCount(topUp.nonce).value_or(BigInt(0));     // (an entry that reads has one)
    const BigInt chainId = plainCount(topUp.chainId).value_or(BigInt(0)); // 0: it names none
    return flows::RememberedSend{topUp.rpcUrl,      topUp.hash, flows::SignedAt{topUp.from, nonce, chainId},
                                 topUp.signedBytes, paidOn,     topUp.cancel};
}

// Kept items are copied as stored, not rebuilt. Items that do not read are dropped along with the
// match.
QJsonArray without(const QJsonValue &stored, const QString &hash)
{
    QJsonArray out;
    for (const QJsonValue &item : stored.toArray())
        if (const std::optional<Entry> entry = entryOf(item); entry && entry->topUp.hash != hash.toLower())
            out.append(item);
    return out;
}

// Rebuilds each entry that reads, in the same order. An empty cancel removes the key, since toJson
// writes none for it.
QJsonArray withCancel(const QJsonValue &stored, const QString &hash, const QString &cancel)
{
    QJsonArray out;
    for (const QJsonValue &item : stored.toArray()) {
        std::optional<Entry> entry = entryOf(item);
        if (!entry)
            continue;
        if (entry->topUp.hash == hash.toLower())
            entry->topUp.cancel = cancel.toLower();
        out.append(toJson(entry->nodeAddress, entry->topUp));
    }
    return out;
}

} // namespace pending_top_ups

namespace {
// The stored list, its entries that do not read dropped with a log line.
QJsonArray readableList()
{
    return flows::keepReadable(pending_top_ups::kKey, &pending_top_ups::readable, pending_top_ups::kMaxEntries,
                               kNodeLogTag + QStringLiteral("Pending Top-Up == "));
}

QSet<QString> &followedHashes()
{
    static QSet<QString> hashes;
    return hashes;
}

// Both parameters are taken by value so that they live in the coroutine's frame after the caller
// has returned.
QCoro::Task<void> followAndTell(PendingTopUp topUp, BigInt paidOn)
{
    const eth::FollowEnd end = co_await flows::followRemembered(pending_top_ups::followed(topUp, paidOn));
    // Taken out as soon as the follow ends, so that the same hash can be followed again.
    followedHashes().remove(topUp.hash.toLower());
    PendingTopUps::settle(topUp.hash, end.end);
    // A stopped follow has no end to tell, and an unfollowable one was logged by settle().
    if (end.end == eth::SentEnd::Stopped || end.end == eth::SentEnd::Unfollowable)
        co_return;
    // This call may use up the dialog's mark for the hash, so it is asked once per end.
    if (!NodeKeys::endToldByADialog(topUp.hash)) {
        const QString text = flows::writeEndText({QString(), PendingTopUps::kName}, topUp.hash, end.end);
        Log::write(kNodeLogTag + QStringLiteral("Pending Top-Up == ") + text);
        (end.end == eth::SentEnd::Success ? BrevaneToast::show : BrevaneToast::showError)(nullptr, text);
    }
}

QCoro::Task<void> followEach(QList<PendingTopUp> topUps)
{
    // Top-ups are paid on the node screen's chain row: the first.
    BigInt paidOn = 0;
    // A failed read of the chain rows is only logged: paidOn stays 0, for not known, and the
    // follows still start.
    try {
        if (QPointer<DBController> store = Registry::find<DBController>()) {
            const QList<Chain> chains = co_await store->getAllChain();
            if (!chains.isEmpty())
                paidOn = plainCount(chains.first().chainId).value_or(BigInt(0));
        }
    } catch (const std::exception &e) {
        Log::write(kNodeLogTag + QStringLiteral("Pending Top-Up Error == ") + errorText(e));
    }
    for (const PendingTopUp &topUp : topUps)
        PendingTopUps::follow(topUp, paidOn);
}
} // namespace

std::optional<PendingTopUp> PendingTopUps::of(const QString &nodeAddress)
{
    return pending_top_ups::of(readableList(), nodeAddress);
}

QCoro::Task<void> PendingTopUps::remember(QString nodeAddress, PendingTopUp topUp)
{
    // The change is a function of the stored value, so the top-up is added to the list handed in
    // at that time, not to a copy read earlier.
    auto change = [nodeAddress, topUp](const QJsonValue &stored) {
        return QJsonValue(pending_top_ups::with(stored, nodeAddress, topUp));
    };
    co_await flows::rememberOnDisk(pending_top_ups::kKey, change, QStringLiteral("payment"), pending_top_ups::kMaxEntries);
}

void PendingTopUps::forget(const QString &hash)
{
    if (!storageIsOpen())
        return;
    const QJsonValue stored = storage().read(pending_top_ups::kKey);
    const QJsonArray next = pending_top_ups::without(stored, hash);
    // Compares sizes to skip a needless write. Unreadable items count too: of three items with one
    // unreadable and no match, two remain and the list is written.
    if (next.size() != stored.toArray().size())
        storage().write(pending_top_ups::kKey, next);
}

QCoro::Task<void> PendingTopUps::rememberCancel(QString hash, QString cancel)
{
    auto change = [hash, cancel](const QJsonValue &stored) {
        return QJsonValue(pending_top_ups::withCancel(stored, hash, cancel));
    };
    co_await flows::rememberOnDisk(pending_top_ups::kKey, change, QStringLiteral("cancel"), pending_top_ups::kMaxEntries);
}

void PendingTopUps::forgetCancel(const QString &hash, const QString &cancel)
{
    if (!storageIsOpen())
        return;
    const QJsonValue stored = storage().read(pending_top_ups::kKey);
    // all() gives hashes in lower case already, so only the argument is lowered.
    const std::optional<PendingTopUp> topUp = [&stored, &hash]() -> std::optional<PendingTopUp> {
        for (const PendingTopUp &each : pending_top_ups::all(stored))
            if (each.hash == hash.toLower())
                return each;
        return std::nullopt;
    }();
    // Cleared only while the entry still names this very cancel; another one noted since then
    // stays.
    if (topUp && topUp->cancel == cancel.toLower())
        storage().write(pending_top_ups::kKey, pending_top_ups::withCancel(stored, hash, QString()));
}

void PendingTopUps::settle(const QString &hash, eth::SentEnd end)
{
    if (end == eth::SentEnd::Stopped)
        return;
    // Logs and then goes on to forget the entry, as for an end the chain gave.
    if (end == eth::SentEnd::Unfollowable)
        Log::write(kNodeLogTag + QStringLiteral("Pending Top-Up == dropped ") + hash
                   + QStringLiteral(": its chain cannot be followed"));
    forget(hash);
}

QCoro::Task<void> PendingTopUps::dropUnreadable()
{
    (void)co_await flows::keepReadableOnWorkPool(pending_top_ups::kKey, &pending_top_ups::readable,
                                                 pending_top_ups::kMaxEntries,
                                                 kNodeLogTag + QStringLiteral("Pending Top-Up == "));
}

void PendingTopUps::followAll()
{
    QList<PendingTopUp> topUps = pending_top_ups::all(readableList());
    if (!topUps.isEmpty())
        async::startDetached(followEach(std::move(topUps)), kNodeLogTag + QStringLiteral("pending top-up"));
}

void PendingTopUps::follow(PendingTopUp topUp, BigInt paidOn)
{
    // Copied before topUp is moved into the coroutine below.
    const QString hash = topUp.hash.toLower();
    if (followedHashes().contains(hash))
        return;
    // Marked before the start: followAndTell may run at once, and a mark set after its end would
    // never be removed and would block later follows of this hash.
    followedHashes().insert(hash);
    async::startDetached(followAndTell(std::move(topUp), std::move(paidOn)), kNodeLogTag + QStringLiteral("pending top-up"));
}

// Tells of a running follow only; an entry may be stored without one.
bool PendingTopUps::isFollowed(const QString &hash)
{
    return followedHashes().contains(hash.toLower());
}

} // namespace node_keys
