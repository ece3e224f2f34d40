/*
 * Builds the next state of the wallet list from a service answer, working on its own copy so that
 * a refused answer leaves the caller's list as it was.
 */
#include "app/modules/node/wallets/NodeWalletList.h"

namespace node_wallets {

std::optional<Merged> mergeAnswer(WalletList list, const QJsonValue &data, qint64 nowMillis)
{
    Merged merged;
    const std::optional<QList<QVariantMap>> answer = objectsOf(data, &merged.leftOut);
    if (!answer)
        return std::nullopt;
    merged.counts = merge(list.entries, *answer, &list.index);
    list.rows.clear();
    list.rows.reserve(list.entries.size());
    // Every row is rebuilt, even for untouched entries, because expiry depends on `nowMillis`;
    // rows[i] belongs to entries[i].
    for (const QVariantMap &entry : std::as_const(list.entries))
        list.rows.append(node_rows::listRow(entry, nowMillis));
    merged.list = std::move(list);
    return merged;
}

void copyAdded(QVariantMap &to, const QVariantMap &from)
{
    for (const QString &key : {kLocation, kBalance, kBalBrv, kBalBrvn}) {
        const auto it = from.constFind(key);
        if (it == from.cend())
            to.remove(key);
        else
            to.insert(key, *it);
    }
}

} // namespace node_wallets
