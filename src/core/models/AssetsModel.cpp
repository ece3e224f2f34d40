/*
 * Turns an asset into an ordered JsonFields record; the order of the insert calls is the order of
 * the keys.
 */
#include "core/models/AssetsModel.h"

namespace {
// An invalid QVariant stands for an absent value, so the key stays in the record and is written as
// null.
QVariant optionalText(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}
} // namespace

JsonFields AssetsModel::toJson() const
{
    JsonFields json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("icon"), optionalText(icon));
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("ticker"), ticker);
    json.insert(QStringLiteral("decimal"), decimal);
    json.insert(QStringLiteral("balance"), balance);
    json.insert(QStringLiteral("usdValue"), optionalText(usdValue));
    json.insert(QStringLiteral("contractAddress"), contractAddress);
    json.insert(QStringLiteral("assetType"), enums::name(assetType));
    json.insert(QStringLiteral("chainId"), chainId);
    return json;
}
