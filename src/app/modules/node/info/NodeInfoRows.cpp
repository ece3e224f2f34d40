/*
 * Turns the node service's JSON answer into ready display texts, so that whoever draws them needs
 * no knowledge of its keys or of how a missing value looks.
 */
#include "app/modules/node/info/NodeInfoRows.h"

#include <exception>

#include "core/common/OutsideText.h"
#include "core/utils/CUtil.h"
#include "core/utils/Web3Utils.h"
#include "store/api/JsonText.h"

namespace node_info {

namespace {

QString fieldText(const QJsonObject &data, const char *key)
{
    // Qt returns an undefined value for a key that is not there, so a missing field and an
    // explicit null both end as the dash.
    const QJsonValue value = data.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("-");
    return json_text::of(value);
}

} // namespace

InfoRows infoRows(const QJsonObject &data)
{
    using web3_wallet_backend::Utils;
    InfoRows rows;
    rows.nodeType = fieldText(data, "nodeType");
    rows.port = fieldText(data, "nodePort");
    rows.networkId = fieldText(data, "nodeNetworkID");
    rows.lastBlock = fieldText(data, "nodeLastBlockNumber");
    const QString expiryText = json_text::of(data.value(QLatin1String("nodeExpiryData")));
    const qint64 seconds = CUtil::parseInt(QVariant(expiryText));
    // A timestamp that cannot be turned into a date costs only the expiry text; the other rows are
    // still returned.
    try {
        rows.expiry = Utils::parseTimestamp(Utils::timestampToDateTime(seconds), QStringLiteral("dd/MM/yyyy hh:mm a"));
    } catch (const std::exception &) {
        // Beyond what a date holds: the answer as it came, cut to a quote.
        rows.expiry = outside_text::excerpt(expiryText);
    }
    // Only a value whose text is exactly "1" counts as running.
    rows.running = json_text::of(data.value(QLatin1String("nodeRunningStatus"))) == QLatin1String("1");
    return rows;
}

} // namespace node_info
