/*
 * Flattens an asset into a field map; balanceRead is left out, so a reader of the map can't tell
 * an unread "0" from a stored one.
 */
#include "app/modules/convert/swap/Asset.h"

JsonFields Asset::toJson() const
{
    JsonFields json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("iconUrl"), iconUrl);
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("ticker"), ticker);
    json.insert(QStringLiteral("balance"), balance);
    json.insert(QStringLiteral("chainName"), chainName);
    json.insert(QStringLiteral("contract"), contract);
    json.insert(QStringLiteral("isToken"), isToken);
    return json;
}
