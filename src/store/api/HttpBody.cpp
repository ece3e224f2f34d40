#include "store/api/HttpBody.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace http_body {

namespace {

// QJsonDocument takes only objects and arrays; wrapping the text in an array
// lets bare scalars ("true", "12.5", "\"x\"") through as well.
std::optional<QJsonValue> parseJson(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson('[' + text + ']', &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

} // namespace

std::optional<QJsonValue> decode(const QByteArray &body, const QByteArray &contentType)
{
    if (body.isEmpty())
        return std::nullopt;
    if (contentType.toLower().contains("application/json")) {
        if (auto value = parseJson(body))
            return value;
    }
    return QJsonValue(QString::fromUtf8(body));
}

} // namespace http_body
