/*
 * Flattens a JSON value of any kind to one string, so callers can compare or parse it without
 * caring which type the server sent: true and "true" give the same text.
 */
#include "store/api/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

#include "core/decimal/Big.h"
#include "core/decimal/NumberText.h"

namespace json_text {

QString of(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // 137 takes the integer branch; 12.5 fails the trunc test and 1e21 the strict bound, so
        // both go to doubleText.
        const double number = value.toDouble();
        // Whole numbers print as integers (a nonce 7, a chain id 137), not "7.0".
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e21)
            return Big(number).toStringAsFixed(0);
        return doubleText(number);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Looking up an absent key in a QJsonObject yields Undefined, which ends here.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

} // namespace json_text
