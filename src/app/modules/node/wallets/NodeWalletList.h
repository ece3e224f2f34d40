#pragma once
// The node wallet list as the screen holds it: the entries in the order they
// first came, their positions by id and the left pane's row of each. A list
// answer is merged into a copy of it on a worker thread (by a hash of the
// ids, so 16,000 entries cost one pass), and the copy replaces the list.
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "app/modules/node/wallets/NodeWalletRows.h"
#include "app/modules/node/wallets/NodeWalletRules.h"

namespace node_wallets {

struct WalletList
{
    QList<QVariantMap> entries;
    QHash<QString, int> index; // id text -> position in entries
    QList<node_rows::ListRow> rows;
};

struct Merged
{
    WalletList list;
    Counts counts;
    int leftOut = 0; // the answer's objects beyond the cap
};

// Merges a list answer into `list` (see merge()) and works out every row
// for `nowMillis`; nothing when the answer is not a list. Runs off the UI thread.
[[nodiscard]] std::optional<Merged> mergeAnswer(WalletList list, const QJsonValue &data, qint64 nowMillis);

// The fields the wallet adds to an entry (location, unclaimed, balances),
// copied from `from`: a write of the balance run made while a merge ran.
void copyAdded(QVariantMap &to, const QVariantMap &from);

} // namespace node_wallets
