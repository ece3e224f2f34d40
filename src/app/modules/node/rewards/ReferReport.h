#pragma once
// The refer report as the node screen draws it: the answer's nodes read,
// sorted (oldest purchase first) and made into rows at one moment, off the
// UI thread (a report may hold 20,000 nodes), and when the next of its
// closed Claim buttons opens, so the rows are worked out again only then.
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QVariantMap>

#include <optional>

#include "app/modules/node/rewards/RewardRules.h"

namespace node_rewards {

struct ReferReport
{
    QList<QVariantMap> nodes;
    QList<ReferRow> rows; // one per node, in the same order
    // The first moment after the report's one at which a row that is
    // neither claimed nor open opens; none when no row waits.
    std::optional<QDateTime> nextOpening;
};

// The report of an answer's data; nothing when the data is not a list.
[[nodiscard]] std::optional<ReferReport> referReport(const QJsonValue &data, const QDateTime &now);
// The rows of `nodes` (sorted already) at `now`.
[[nodiscard]] ReferReport referReportAt(QList<QVariantMap> nodes, const QDateTime &now);

} // namespace node_rewards
