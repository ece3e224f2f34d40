#include "app/modules/node/wallets/NodeWalletRules.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <exception>
#include <limits>

#include "core/decimal/Big.h"
#include "core/eth/Address.h"
#include "core/utils/CUtil.h"
#include "store/api/JsonText.h"

namespace node_wallets {

std::optional<QList<QVariantMap>> objectsOf(const QJsonValue &data)
{
    if (!data.isArray())
        return std::nullopt;
    QList<QVariantMap> objects;
    for (const QJsonValue &item : data.toArray())
        if (item.isObject())
            objects.append(item.toObject().toVariantMap());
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
    if (seconds > limit)
        return std::numeric_limits<qint64>::max();
    if (seconds < -limit)
        return std::numeric_limits<qint64>::min();
    return seconds * 1000;
}

bool isExpired(const QVariantMap &entry, qint64 nowMillis)
{
    const std::optional<qint64> expiry = expiryMillis(entry);
    return expiry && nowMillis > *expiry;
}

std::optional<QString> addressOf(const QVariantMap &entry)
{
    const QString text = textOf(entry, kWalletAddress);
    if (!eth::Address::isValidPrefixedText(text))
        return std::nullopt;
    return text;
}

Counts merge(QList<QVariantMap> &wallets, const QList<QVariantMap> &answer)
{
    static const QStringList copied{kNodeRunning, kBuyKey, kNodeKey, kNodeName, kNodeExpire, kNodeIp};
    Counts counts;
    for (const QVariantMap &object : answer) {
        const int at = indexOf(wallets, textOf(object, kWalletId));
        if (at < 0) {
            wallets.append(object);
        } else {
            QVariantMap &entry = wallets[at];
            if (textOf(entry, kNodeIp) != textOf(object, kNodeIp))
                entry.remove(kLocation);
            for (const QString &key : copied) {
                if (object.contains(key))
                    entry.insert(key, object.value(key));
                else
                    entry.remove(key);
            }
        }
        const QString bought = textOf(object, kBuyKey);
        if (bought == QLatin1String("true"))
            ++(isRunning(object) ? counts.active : counts.inactive);
        else if (bought == QLatin1String("false"))
            ++counts.unbought;
    }
    return counts;
}

int indexOf(const QList<QVariantMap> &wallets, const QString &walletId)
{
    for (int i = 0; i < wallets.size(); ++i)
        if (textOf(wallets[i], kWalletId) == walletId)
            return i;
    return -1;
}

bool isIpAddress(const QString &text)
{
    QHostAddress address;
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
        const QString name = QString::fromLatin1(key);
        if (!object.contains(name))
            return ip;
        parts.append(json_text::of(object.value(name)));
    }
    return parts.join(QStringLiteral(", "));
}

QString fixed4(const QVariantMap &entry, const QString &key)
{
    try {
        if (has(entry, key))
            return Big(textOf(entry, key)).toStringAsFixed(4);
    } catch (const std::exception &) {
        // An unreadable amount shows as none.
    }
    return Big::zero().toStringAsFixed(4);
}

bool canClaim(const QVariantMap &entry)
{
    try {
        return has(entry, kBalance) && Big(textOf(entry, kBalance)).gte(Big(10));
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace node_wallets
