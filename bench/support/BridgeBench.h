#pragma once
// The bridge configuration a benchmark's token server answers: the two
// bridges, "Brevane" (id 1) and "Polygon" (id 2), each with BRVN, their
// relay nodes on a closed port.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "support/StoreFixture.h"

namespace bench {

inline const QString kBridgeResource = QStringLiteral("0x") + QString(63, QLatin1Char('0')) + QLatin1Char('1');

inline QJsonObject bridgeConfigEntry(const QString &name, int id)
{
    const QString address = QStringLiteral("0x%1").arg(id, 40, 16, QLatin1Char('0'));
    return QJsonObject{
        {"name", name},      {"id", id},
        {"bridge", address}, {"erc20Handler", address},
        {"relay", address},  {"endpoint", kNowhere},
        {"gasNeed", 100000}, {"tokens", QJsonArray{QJsonObject{{"symbol", "BRVN"}, {"resourceId", kBridgeResource}}}}};
}

// "/bridgeConfig.json"
inline QByteArray bridgeConfigBody()
{
    return QJsonDocument(QJsonArray{bridgeConfigEntry("Brevane", 1), bridgeConfigEntry("Polygon", 2)})
        .toJson(QJsonDocument::Compact);
}

} // namespace bench
