#pragma once
// What the node information dialog shows of the node service's answer,
// worked out without widgets: each field as its text, the expiry as a local
// date and whether the node runs.
#include <QJsonObject>
#include <QString>

namespace node_info {

struct InfoRows
{
    QString nodeType;
    QString port;
    QString networkId;
    QString lastBlock;
    QString expiry; // "dd/MM/yyyy hh:mm a" in local time
    bool running = false;

    bool operator==(const InfoRows &) const = default;
};

// A field the answer lacks shows as "-".
[[nodiscard]] InfoRows infoRows(const QJsonObject &data);

} // namespace node_info
