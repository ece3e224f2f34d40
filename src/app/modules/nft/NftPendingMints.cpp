/*
 * Reads, filters and edits the list of pending mints purely as JSON values, without touching the
 * store. An edit parses the whole value through entries(), changes the resulting list and
 * serialises it again, so it also drops entries that do not read. The caller has to write the
 * returned array back or the edit is lost. Hashes are compared exactly, including letter case, and
 * an edit by hash affects every entry that carries it.
 */
#include "app/modules/nft/NftPendingMints.h"

#include <algorithm>

#include "app/flows/SentFollows.h"
#include "core/common/DecimalText.h"
#include "core/eth/Address.h"
#include "core/eth/SignedTransaction.h"
#include "core/utils/Web3Utils.h"

namespace {
// The longest text a field of an entry may hold (its signed bytes apart).
constexpr qsizetype kMaxFieldLength = 2048;
} // namespace

QJsonObject MintPendingTrx::toJson() const
{
    QJsonObject out{
        {QStringLiteral("trx_hash"), trxHash}, {QStringLiteral("status"), status}, {QStringLiteral("waits"), waits}};
    // A nonce and a hold mean nothing without the wallet they belong to, so the three are written
    // together or not at all. An entry with `held` set but no `from` therefore loses its hold when
    // stored.
    if (!from.isEmpty()) {
        out.insert(QStringLiteral("from"), from);
        out.insert(QStringLiteral("nonce"), nonce);
        out.insert(QStringLiteral("held"), held);
    }
    if (!chainId.isEmpty())
        out.insert(QStringLiteral("chain_id"), chainId);
    if (!signedBytes.isEmpty())
        out.insert(QStringLiteral("raw"), signedBytes);
    if (!cancel.isEmpty())
        out.insert(QStringLiteral("cancel"), cancel);
    return out;
}

// One failed check refuses the whole entry, except for "waits", "held" and "raw", which fall back
// to 0, false and empty.
std::optional<MintPendingTrx> MintPendingTrx::fromJson(const QJsonValue &value)
{
    // Every text is measured before anything else is done with it: what a
    // damaged entry holds is refused uncopied.
    const QJsonObject object = value.toObject();
    const auto text = [&object](const char *key, qsizetype longest) {
        return flows::measuredField(object, QLatin1String(key), longest);
    };
    const std::optional<QString> hash = text("trx_hash", kMaxFieldLength);
    const std::optional<QString> from = text("from", kMaxFieldLength);
    const std::optional<QString> nonceText = text("nonce", kMaxFieldLength);
    const std::optional<QString> chainId = text("chain_id", kMaxFieldLength);
    const std::optional<QString> cancel = text("cancel", kMaxFieldLength);
    // Only a missing result refuses the entry here; an empty text passes and is judged field by
    // field below.
    if (!hash || !from || !nonceText || !chainId || !cancel)
        return std::nullopt;
    // A chain or a cancel named in a form that does not read is no entry of ours.
    for (const QLatin1String key : {QLatin1String("chain_id"), QLatin1String("cancel")})
        if (object.contains(key) && !object.value(key).isString())
            return std::nullopt;
    if (!cancel->isEmpty() && !isTransactionHash(*cancel))
        return std::nullopt;
    const QJsonValue status = object.value(QLatin1String("status"));
    // JSON numbers are doubles, and toInt() gives 0 for one that is not a whole int. Comparing the
    // two refuses 1.5 (1.5 against 0) and values too large for an int, while a real 0 passes.
    if (!isTransactionHash(*hash) || !status.isDouble() || status.toDouble() != double(status.toInt()))
        return std::nullopt;
    const QJsonValue waits = object.value(QLatin1String("waits"));
    // The same whole-number test, but a bad count such as -1 or 2.5 becomes 0 and does not cost
    // the entry.
    const bool counted = waits.isDouble() && waits.toDouble() == double(waits.toInt()) && waits.toInt() > 0;
    // The values follow the member order of the struct. Most neighbours are texts, so reordering
    // the members there would mix up fields here without a compile error.
    MintPendingTrx entry{*hash,
                         status.toInt(),
                         counted ? waits.toInt() : 0,
                         *from,
                         *nonceText,
                         object.value(QLatin1String("held")).toBool(),
                         *chainId,
                         text("raw", eth::kMaxSignedText).value_or(QString()),
                         cancel->toLower()};
    // This stays unset when the entry names no wallet, and the check of the signed bytes further
    // down relies on that.
    std::optional<BigInt> nonce;
    if (!entry.from.isEmpty()) {
        nonce = plainCount(entry.nonce);
        if (!nonce || !eth::Address::isValidText(entry.from))
            return std::nullopt;
    }
    if (!entry.chainId.isEmpty()) {
        const std::optional<BigInt> id = plainCount(entry.chainId);
        if (!id || *id == 0)
            return std::nullopt;
    }
    // Bytes that are no such text (or too long to be), or with no account to
    // check them by, are not the entry's fault: it is followed without them.
    if (!nonce || !eth::isSignedBytesText(entry.signedBytes))
        entry.signedBytes.clear();
    return entry;
}

bool MintPendingTrx::isOn(const QString &id) const
{
    // The ids are compared as text, so the caller must pass the same decimal form: "1" and "01" do
    // not match.
    return chainId.isEmpty() || chainId == id;
}

namespace nft_pending {

bool readable(const QJsonValue &entry)
{
    return MintPendingTrx::fromJson(entry).has_value();
}

QList<MintPendingTrx> entries(const QJsonValue &stored)
{
    QList<MintPendingTrx> out;
    for (const QJsonValue &item : stored.toArray())
        if (const auto entry = MintPendingTrx::fromJson(item))
            out.append(*entry);
    return out;
}

QList<MintPendingTrx> entriesOn(const QJsonValue &stored, const QString &chainId)
{
    QList<MintPendingTrx> list = entries(stored);
    list.removeIf([&chainId](const MintPendingTrx &entry) { return !entry.isOn(chainId); });
    return list;
}

QJsonArray toJson(const QList<MintPendingTrx> &list)
{
    QJsonArray out;
    for (const MintPendingTrx &entry : list)
        out.append(entry.toJson());
    return out;
}

QJsonArray appended(const QJsonValue &stored, const QString &hash)
{
    // The defaults leave `from` empty and `held` false, so an entry added by hash alone is never
    // returned by heldBy().
    MintPendingTrx entry;
    entry.trxHash = hash;
    return appended(stored, entry);
}

QJsonArray appended(const QJsonValue &stored, const MintPendingTrx &entry)
{
    QList<MintPendingTrx> list = entries(stored);
    // Entries are not merged: a hash appended twice is stored twice.
    list.append(entry);
    return toJson(list);
}

QJsonArray released(const QJsonValue &stored, const QString &hash)
{
    QList<MintPendingTrx> list = entries(stored);
    // Only the hold ends here; the entry stays in the list and is still watched until
    // withoutHash() removes it.
    for (MintPendingTrx &entry : list)
        if (entry.trxHash == hash)
            entry.held = false;
    return toJson(list);
}

QJsonArray withCancel(const QJsonValue &stored, const QString &hash, const QString &cancel)
{
    QList<MintPendingTrx> list = entries(stored);
    for (MintPendingTrx &entry : list)
        if (entry.trxHash == hash)
            entry.cancel = cancel.toLower();
    return toJson(list);
}

QList<MintPendingTrx> heldBy(const QJsonValue &stored, const QString &from, const QString &chainId)
{
    QList<MintPendingTrx> list = entriesOn(stored, chainId);
    // Addresses are compared without regard to case because the same hex address may be written
    // with checksum capitals. An entry that names no chain has already passed entriesOn() for
    // whichever chain was asked.
    list.removeIf([&from](const MintPendingTrx &entry) {
        return !entry.held || entry.from.isEmpty() || entry.from.compare(from, Qt::CaseInsensitive) != 0;
    });
    return list;
}

QJsonArray withoutHash(const QJsonValue &stored, const QString &hash)
{
    QList<MintPendingTrx> list = entries(stored);
    list.removeIf([&hash](const MintPendingTrx &entry) { return entry.trxHash == hash; });
    return toJson(list);
}

QJsonArray movedToEnd(const QJsonValue &stored, const QString &hash)
{
    QList<MintPendingTrx> list = entries(stored);
    QList<MintPendingTrx> moved;
    // The predicate collects while it removes, so moved entries keep their order among themselves.
    // Moving A in [A, B, C] gives [B, C, A] with A's waits raised from 0 to 1; an unknown hash
    // leaves the order as it was.
    list.removeIf([&hash, &moved](const MintPendingTrx &entry) {
        if (entry.trxHash != hash)
            return false;
        moved.append(entry);
        ++moved.last().waits;
        return true;
    });
    return toJson(list + moved);
}

bool contains(const QJsonValue &stored, const QString &hash)
{
    const QList<MintPendingTrx> list = entries(stored);
    return std::any_of(list.begin(), list.end(), [&hash](const MintPendingTrx &entry) { return entry.trxHash == hash; });
}

bool isHeld(const QJsonValue &stored, const QString &hash)
{
    const QList<MintPendingTrx> list = entries(stored);
    // One held entry is enough, even if another with the same hash was released. Unlike heldBy(),
    // this looks at neither wallet nor chain.
    return std::any_of(list.begin(), list.end(),
                       [&hash](const MintPendingTrx &entry) { return entry.trxHash == hash && entry.held; });
}

int waitsOf(const QJsonValue &stored, const QString &hash)
{
    // If several entries share the hash, the highest count wins, so a duplicate with fewer waits
    // does not lower the result.
    int waits = 0;
    for (const MintPendingTrx &entry : entries(stored))
        if (entry.trxHash == hash)
            waits = std::max(waits, entry.waits);
    return waits;
}

} // namespace nft_pending
