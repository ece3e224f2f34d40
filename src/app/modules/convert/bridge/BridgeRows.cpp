#include "app/modules/convert/bridge/BridgeRows.h"

#include <QDateTime>

#include "core/utils/CUtil.h"
#include "core/utils/Web3Utils.h"

namespace bridge_rows {

Status statusOf(const QString &statusText)
{
    if (statusText == QLatin1String("0") || statusText == QLatin1String("1"))
        return {QStringLiteral("Active"), StatusColour::Primary};
    if (statusText == QLatin1String("2"))
        return {QStringLiteral("Passed"), StatusColour::Green};
    if (statusText == QLatin1String("3"))
        return {QStringLiteral("Executed"), StatusColour::Green};
    if (statusText == QLatin1String("4"))
        return {QStringLiteral("Cancelled"), StatusColour::Error};
    return {QStringLiteral("Hash Pending"), StatusColour::Gold};
}

QString statusTextOf(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}

QString Lookup::chainName(const QString &domainId) const
{
    const std::optional<BridgeConfigEntry> e = bridge_config::entryWithId(config, domainId);
    return e ? e->name : QString();
}

QString Lookup::tokenName(const QString &domainId, const QString &resourceId) const
{
    const std::optional<BridgeConfigEntry> e = bridge_config::entryWithId(config, domainId);
    if (!e)
        return {};
    for (const BridgeConfigToken &t : e->tokens)
        if (t.resourceId.compare(resourceId, Qt::CaseInsensitive) == 0)
            return t.symbol;
    return {};
}

QString Lookup::iconUrl(const QString &name) const
{
    const std::optional<Chain> c = bridge_config::chainNamed(chains, name);
    return c ? c->chainIcon : QString();
}

QString Lookup::explorerUrl(const QString &name) const
{
    const std::optional<Chain> c = bridge_config::chainNamed(chains, name);
    return c && c->blockExplorerUrl ? *c->blockExplorerUrl : fallbackExplorer;
}

bool canOpenLink(const QString &hash)
{
    return isTransactionHash(hash);
}

HistoryRow rowOf(const QJsonObject &entry, const Lookup &lookup)
{
    HistoryRow row;
    row.depositTimeMs = CUtil::parseInt(entry.value(QLatin1String("transactionDepositTimestamp")).toVariant());
    row.timeText = web3_wallet_backend::Utils::parseTimestamp(QDateTime::fromMSecsSinceEpoch(row.depositTimeMs),
                                                              QStringLiteral("dd/MM/yyyy hh:mm a"));
    row.status = statusOf(statusTextOf(entry.value(QLatin1String("transactionStatus"))));
    const QString source = statusTextOf(entry.value(QLatin1String("transactionDepositSourceChain")));
    const QString destination = statusTextOf(entry.value(QLatin1String("transactionDepositDestinationChain")));
    const QString resource = entry.value(QLatin1String("transactionDepositResourceID")).toString();
    row.sourceName = lookup.chainName(source);
    row.destinationName = lookup.chainName(destination);
    row.sourceIcon = lookup.iconUrl(row.sourceName);
    row.destinationIcon = lookup.iconUrl(row.destinationName);
    row.amount = entry.value(QLatin1String("transactionDepositAmount")).toString();
    row.sourceToken = lookup.tokenName(source, resource);
    row.destinationToken = lookup.tokenName(destination, resource);
    const QString depositHash = entry.value(QLatin1String("transactionDepositHash")).toString();
    const QString destinationHash = entry.value(QLatin1String("transactionDestinationHash")).toString();
    if (canOpenLink(depositHash))
        row.sourceLink = lookup.explorerUrl(row.sourceName) + QStringLiteral("/tx/") + depositHash;
    if (canOpenLink(destinationHash))
        row.destinationLink = lookup.explorerUrl(row.destinationName) + QStringLiteral("/tx/") + destinationHash;
    return row;
}

} // namespace bridge_rows
