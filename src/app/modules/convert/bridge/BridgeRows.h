#pragma once
// What one entry of the bridge history shows, worked out without widgets:
// the time, the status and its colour, both networks with their icons, the
// amount with each side's token, and the explorer links (only for values
// that are transaction hashes).
#include <QJsonObject>
#include <QList>
#include <QString>

#include "app/modules/convert/bridge/BridgeConfig.h"
#include "store/rows/Chain.h"

namespace bridge_rows {

enum class StatusColour { Primary, Green, Error, Gold };

struct Status
{
    QString text;
    StatusColour colour = StatusColour::Gold;
    bool operator==(const Status &) const = default;
};

// "0"/"1" Active, "2" Passed, "3" Executed, "4" Cancelled, else Hash Pending.
Status statusOf(const QString &statusText);
// A JSON number or text as the decimal text the status table compares.
QString statusTextOf(const QJsonValue &value);

struct HistoryRow
{
    qint64 depositTimeMs = 0;
    QString timeText; // local time, "dd/MM/yyyy hh:mm a"
    Status status;
    QString sourceName, destinationName;
    QString sourceIcon, destinationIcon;
    QString amount;
    QString sourceToken, destinationToken;
    QString sourceLink, destinationLink; // explorer pages; "" when the hash is none
    bool operator==(const HistoryRow &) const = default;
};

// What the lookups need: the configuration, the non-debug chain rows and
// the explorer to fall back to (the own network's).
struct Lookup
{
    QList<BridgeConfigEntry> config;
    QList<Chain> chains;
    QString fallbackExplorer;

    QString chainName(const QString &domainId) const;
    QString tokenName(const QString &domainId, const QString &resourceId) const;
    QString iconUrl(const QString &name) const;
    QString explorerUrl(const QString &name) const;
};

// True only for a transaction hash.
bool canOpenLink(const QString &hash);

HistoryRow rowOf(const QJsonObject &entry, const Lookup &lookup);

} // namespace bridge_rows
