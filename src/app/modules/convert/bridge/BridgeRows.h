#pragma once
// What one entry of the bridge history shows, worked out without widgets:
// the time, the status and its colour, both networks with their icons, the
// amount with each side's token, and the explorer links (only for values
// that are transaction hashes).
#include <QJsonArray>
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
    // What the row is merged by: the entry's fields that stay while its
    // transfer goes on (networks, token, amount, deposit hash, time), not its
    // status or destination hash.
    QString key;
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
// Every entry's row, in order; the lookups are made once per network and
// token. For a worker thread: a history may hold tens of thousands of entries.
QList<HistoryRow> rowsOf(const QJsonArray &entries, const Lookup &lookup);

// How a new history follows the shown one, worked out by key: the same rows;
// the shown rows in their order with new ones above and below them and some
// changed in place; or anything else, a new list whose keys repeat included
// (shown anew).
struct HistoryChange
{
    enum class Kind { Same, Follows, Reset };
    Kind kind = Kind::Reset;
    qsizetype addedAbove = 0;
    qsizetype addedBelow = 0;
    QList<qsizetype> changed; // positions in the new list
};
HistoryChange changeFrom(const QList<HistoryRow> &shown, const QList<HistoryRow> &next);

} // namespace bridge_rows
