#pragma once
// The companion rows a transaction is stored from, for a single send and for
// a fetched history list alike.
#include <QString>

#include <optional>

#include "core/models/Enums.h"
#include "core/models/TrxFields.h"
#include "store/rows/TrxRows.h"
#include "store/sync/HistoryItems.h"

namespace trx_companions {

// Hash and addresses lower-cased, the codes of status and isNotified,
// userAction 0.
template <typename Companion>
Companion of(const QString &assetId, const TrxFields &trx, Status status, bool isNotified,
             const std::optional<QString> &createdAT)
{
    Companion c;
    c.assetId = assetId;
    c.hash = trx.hash.toLower();
    c.fromAddress = trx.from.toLower();
    c.toAddress = trx.to.toLower();
    c.value = trx.value;
    c.fee = trx.fee;
    c.nonce = trx.nonce;
    c.status = std::optional<qint64>(enums::code(status));
    c.userAction = std::optional<qint64>(0);
    c.isNotified = std::optional<qint64>(isNotified ? 1 : 0);
    c.createdAT = createdAT;
    return c;
}

// An imported item: notified already, created at the explorer's time.
template <typename Companion>
Companion ofImported(const QString &assetId, const history::Item &item)
{
    return of<Companion>(assetId, item, item.status, true, item.createdAT);
}

} // namespace trx_companions
