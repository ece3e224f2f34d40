/*
 * Holds the rules for reading, merging and judging wallet entries, written as free functions that
 * keep no state between calls. Field tests go through textOf, so a missing field and a null one
 * give the same result. Service data is treated as possibly malformed: a wrong shape, an
 * unreadable number or an extreme expiry ends in a fallback value. merge is the one function here
 * that changes a list, and it relies on the index matching that list.
 */
#include "app/modules/node/wallets/NodeWalletRules.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <limits>

#include "core/decimal/Big.h"
#include "core/decimal/OutsideNumber.h"
#include "core/eth/Address.h"
#include "core/utils/CUtil.h"
#include "core/utils/HeldAmount.h"
#include "store/api/JsonText.h"

namespace node_wallets {

std::optional<QList<QVariantMap>> objectsOf(const QJsonValue &data, int *leftOut)
{
    if (!data.isArray())
        return std::nullopt;
    QList<QVariantMap> objects;
    int beyond = 0;
    for (const QJsonValue &item : data.toArray()) {
        // Items that are not objects are dropped without being counted in `beyond`.
        if (!item.isObject())
            continue;
        if (objects.size() < kMaxWallets)
            objects.append(item.toObject().toVariantMap());
        else
            ++beyond;
    }
    if (leftOut)
        *leftOut = beyond;
    return objects;
}

QString textOf(const QVariantMap &entry, const QString &key)
{
    const auto it = entry.constFind(key);
    if (it == entry.cend())
        return QStringLiteral("null");
    return json_text::of(QJsonValue::fromVariant(*it));
}

bool has(const QVariantMap &entry, const QString &key)
{
    return textOf(entry, key) != QLatin1String("null");
}

bool isBought(const QVariantMap &entry)
{
    return textOf(entry, kBuyKey) == QLatin1String("true");
}

bool isRunning(const QVariantMap &entry)
{
    return textOf(entry, kNodeRunning) == QLatin1String("true");
}

std::optional<qint64> expiryMillis(const QVariantMap &entry)
{
    if (!has(entry, kNodeExpire))
        return std::nullopt;
    const qint64 seconds = CUtil::parseInt(QVariant(textOf(entry, kNodeExpire)));
    // Beyond what a date holds the key never expires rather than wrapping round.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    // The bound is checked before multiplying, as signed overflow is undefined. An expiry of
    // 1700000000 s becomes 1700000000000 ms; one above 9223372036854775 s becomes the largest
    // qint64, which no clock value can exceed.
    if (seconds > limit)
        return std::numeric_limits<qint64>::max();
    // The other end is held at the smallest qint64, so such a key counts as long expired.
    if (seconds < -limit)
        return std::numeric_limits<qint64>::min();
    return seconds * 1000;
}

bool isExpired(const QVariantMap &entry, qint64 nowMillis)
{
    const std::optional<qint64> expiry = expiryMillis(entry);
    // An entry without an expiry never counts as expired.
    return expiry && nowMillis > *expiry;
}

std::optional<QString> addressOf(const QVariantMap &entry)
{
    const QString text = textOf(entry, kWalletAddress);
    if (!eth::Address::isValidPrefixedText(text))
        return std::nullopt;
    return text;
}

Counts merge(QList<QVariantMap> &wallets, const QList<QVariantMap> &answer, QHash<QString, int> *index)
{
    static const QStringList copied{kNodeRunning, kBuyKey, kNodeKey, kNodeName, kNodeExpire, kNodeIp};
    QHash<QString, int> local;
    QHash<QString, int> &ids = index ? *index : local;
    // Only the sizes are compared, so a caller that reorders or swaps entries must clear its index
    // to have it rebuilt. An empty index handed in with a filled list is built here.
    if (ids.size() != wallets.size()) {
        ids.clear();
        ids.reserve(wallets.size() + answer.size());
        for (int i = 0; i < wallets.size(); ++i)
            ids.insert(textOf(wallets[i], kWalletId), i);
    }
    Counts counts;
    for (const QVariantMap &object : answer) {
        const QString id = textOf(object, kWalletId);
        const auto found = ids.constFind(id);
        if (found == ids.cend()) {
            // At the cap a new id is skipped before the counting below, so the counts cover held
            // wallets only; known ids are still updated.
            if (wallets.size() >= kMaxWallets)
                continue;
            // The position is the size before the append, so this must come first: with 3 entries
            // held, the new one gets position 3.
            ids.insert(id, int(wallets.size()));
            wallets.append(object);
        } else {
            // Read through as_const, because plain indexing would detach a shared list and copy it
            // even when nothing changes.
            const QVariantMap &shown = std::as_const(wallets)[*found];
            const bool same = std::all_of(copied.cbegin(), copied.cend(), [&](const QString &key) {
                // contains() is compared too, since value() alone gives an invalid QVariant for a
                // missing key and would hide the difference from a stored invalid one.
                return shown.contains(key) == object.contains(key) && shown.value(key) == object.value(key);
            });
            if (!same) {
                QVariantMap &entry = wallets[*found];
                // This must run before the copy loop, which overwrites the old IP it compares
                // with.
                if (textOf(entry, kNodeIp) != textOf(object, kNodeIp))
                    entry.remove(kLocation);
                for (const QString &key : copied) {
                    if (object.contains(key))
                        entry.insert(key, object.value(key));
                    else
                        entry.remove(key);
                }
            }
        }
        const QString bought = textOf(object, kBuyKey);
        // A wallet whose bought field reads neither "true" nor "false" is held but not counted.
        if (bought == QLatin1String("true"))
            ++(isRunning(object) ? counts.active : counts.inactive);
        else if (bought == QLatin1String("false"))
            ++counts.unbought;
    }
    return counts;
}

int indexOf(const QList<QVariantMap> &wallets, const QString &walletId)
{
    // A linear scan that returns the first match; merge uses the hash instead because it looks up
    // every answer object.
    for (int i = 0; i < wallets.size(); ++i)
        if (textOf(wallets[i], kWalletId) == walletId)
            return i;
    return -1;
}

bool isIpAddress(const QString &text)
{
    QHostAddress address;
    // A percent sign marks an IPv6 scope such as "fe80::1%eth0", which QHostAddress would accept.
    if (text.contains(QLatin1Char('%')) || !address.setAddress(text))
        return false;
    const auto protocol = address.protocol();
    return protocol == QAbstractSocket::IPv4Protocol || protocol == QAbstractSocket::IPv6Protocol;
}

QString locationOf(const std::optional<QJsonValue> &answer, const QString &ip)
{
    if (!answer || !answer->isObject())
        return ip;
    const QJsonObject object = answer->toObject();
    QStringList parts;
    for (const char *key : {"city", "region", "country"}) {
        // A place is a name: anything else (an object, a list, a number) is no location.
        const QJsonValue value = object.value(QLatin1String(key));
        // One missing or non-text part gives up the whole place, so a partial name such as "Oslo,
        // , Norway" never appears.
        if (!value.isString())
            return ip;
        parts.append(value.toString().left(kPlaceTextMax));
    }
    return parts.join(QStringLiteral(", "));
}

QString heldText(const QString &decimal)
{
    try {
        // The check comes before the rounding, and a throw from either falls through to the zero
        // below. "12.34567" gives "12.3456".
        outside_number::check(decimal);
        return held_amount::roundedDown(decimal, 4);
    } catch (const std::exception &) {
        // An unreadable amount shows as none.
    }
    return held_amount::roundedDown(QStringLiteral("0"), 4);
}

QString heldText(const QVariantMap &entry, const QString &key)
{
    return heldText(has(entry, key) ? textOf(entry, key) : QStringLiteral("0"));
}

bool canClaim(const QVariantMap &entry)
{
    try {
        // has() short-circuits, so an unread balance is never parsed. "10" passes and "9.9999"
        // does not.
        return has(entry, kBalance) && outside_number::toBig(textOf(entry, kBalance)).gte(Big(10));
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace node_wallets
