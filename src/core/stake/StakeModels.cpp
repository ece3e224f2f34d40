/*
 * Turns one native-coin stake into a JSON object, its amount as fixed-point text.
 */
#include "core/stake/StakeModels.h"

QJsonObject StakingModel::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("amount"), amount.toStringAsFixed(18)},
            {QStringLiteral("startTime"), startTime.toString(Qt::ISODateWithMs)},
            {QStringLiteral("status"), status}};
}
