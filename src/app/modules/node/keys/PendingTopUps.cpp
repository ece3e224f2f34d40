#include "app/modules/node/keys/PendingTopUps.h"

#include <QJsonObject>

#include "app/flows/SentFollows.h"
#include "core/common/DecimalText.h"
#include "core/eth/Address.h"
#include "core/storage/Storage.h"
#include "core/utils/Web3Utils.h"

namespace node_keys {

namespace pending_top_ups {

namespace {
struct Entry
{
    QString nodeAddress; // lower case
    PendingTopUp topUp;
};

std::optional<Entry> entryOf(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    const auto text = [&o](const char *key) { return o.value(QLatin1String(key)).toString(); };
    Entry entry{text("nodeAddress").toLower(), {text("hash").toLower(), text("rpcUrl"), text("from"), text("nonce")}};
    if (!plainCount(entry.topUp.nonce) || !isTransactionHash(entry.topUp.hash) || entry.topUp.rpcUrl.isEmpty()
        || !eth::Address::isValidText(entry.nodeAddress) || !eth::Address::isValidText(entry.topUp.from))
        return std::nullopt;
    return entry;
}

QJsonObject toJson(const QString &nodeAddress, const PendingTopUp &topUp)
{
    return QJsonObject{{QStringLiteral("nodeAddress"), nodeAddress.toLower()},
                       {QStringLiteral("hash"), topUp.hash.toLower()},
                       {QStringLiteral("rpcUrl"), topUp.rpcUrl},
                       {QStringLiteral("from"), topUp.from},
                       {QStringLiteral("nonce"), topUp.nonce}};
}
} // namespace

std::optional<PendingTopUp> of(const QJsonValue &stored, const QString &nodeAddress)
{
    std::optional<PendingTopUp> newest;
    for (const QJsonValue &item : stored.toArray())
        if (const std::optional<Entry> entry = entryOf(item); entry && entry->nodeAddress == nodeAddress.toLower())
            newest = entry->topUp;
    return newest;
}

QJsonArray with(const QJsonValue &stored, const QString &nodeAddress, const PendingTopUp &topUp)
{
    QJsonArray out = without(stored, topUp.hash);
    out.append(toJson(nodeAddress, topUp));
    return out;
}

QJsonArray without(const QJsonValue &stored, const QString &hash)
{
    QJsonArray out;
    for (const QJsonValue &item : stored.toArray())
        if (const std::optional<Entry> entry = entryOf(item); entry && entry->topUp.hash != hash.toLower())
            out.append(item);
    return out;
}

} // namespace pending_top_ups

std::optional<PendingTopUp> PendingTopUps::of(const QString &nodeAddress)
{
    if (!storageIsOpen())
        return std::nullopt;
    return pending_top_ups::of(storage().read(pending_top_ups::kKey), nodeAddress);
}

QCoro::Task<void> PendingTopUps::remember(QString nodeAddress, PendingTopUp topUp)
{
    auto change = [nodeAddress, topUp](const QJsonValue &stored) {
        return QJsonValue(pending_top_ups::with(stored, nodeAddress, topUp));
    };
    co_await flows::rememberOnDisk(pending_top_ups::kKey, change, QStringLiteral("payment"));
}

void PendingTopUps::forget(const QString &hash)
{
    if (!storageIsOpen())
        return;
    const QJsonValue stored = storage().read(pending_top_ups::kKey);
    const QJsonArray next = pending_top_ups::without(stored, hash);
    if (next.size() != stored.toArray().size())
        storage().write(pending_top_ups::kKey, next);
}

} // namespace node_keys
