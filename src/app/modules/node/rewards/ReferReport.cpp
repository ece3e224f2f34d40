/*
 * Turns the refer answer into sorted nodes, their rows at one given moment and the time of the
 * next Claim opening. referReport() reads and sorts a fresh answer, then hands over to
 * referReportAt(), which can also run alone on nodes sorted earlier. Neither touches shared state.
 */
#include "app/modules/node/rewards/ReferReport.h"

#include <exception>

#include "core/utils/Web3Utils.h"

namespace node_rewards {

namespace {

// When a node's Claim opens by itself (10 days after its purchase); nothing
// for one without a readable buy time.
std::optional<QDateTime> claimOpensAt(const QVariantMap &node)
{
    using web3_wallet_backend::Utils;
    const QString buyTime = textOf(node, QStringLiteral("nodeBuyTime"));
    if (buyTime == QStringLiteral("null"))
        return std::nullopt;
    try {
        // 864000 s is 10 days: a node bought on 1 March at 12:00 UTC opens on 11 March at 12:00
        // UTC.
        return Utils::timestampToDateTime(Utils::parseInt(buyTime)).addSecs(864000);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<ReferReport> referReport(const QJsonValue &data, const QDateTime &now)
{
    std::optional<QList<QVariantMap>> nodes = node_wallets::objectsOf(data);
    if (!nodes)
        return std::nullopt;
    sortReferNodes(*nodes);
    return referReportAt(std::move(*nodes), now);
}

ReferReport referReportAt(QList<QVariantMap> nodes, const QDateTime &now)
{
    ReferReport report;
    report.rows.reserve(nodes.size());
    for (int i = 0; i < nodes.size(); ++i) {
        report.rows.append(referRow(nodes.at(i), i, now));
        const ReferRow &row = report.rows.last();
        if (row.claimed || row.claimEnabled)
            continue;
        const std::optional<QDateTime> opens = claimOpensAt(nodes.at(i));
        // Keeps the earliest opening still ahead: with rows opening in 3 days and in 1 day, the
        // one in 1 day stays.
        if (opens && *opens > now && (!report.nextOpening || *opens < *report.nextOpening))
            report.nextOpening = opens;
    }
    // Moved only after the loop, which still reads the nodes.
    report.nodes = std::move(nodes);
    return report;
}

} // namespace node_rewards
