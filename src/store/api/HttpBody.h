#pragma once
// Decoding of HTTP answer bodies.
#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace http_body {

// The decoded body: none for an empty body; the JSON value (any kind, a bare
// scalar included) when the content type contains "application/json" and the
// text parses; otherwise the text itself as a JSON string value.
[[nodiscard]] std::optional<QJsonValue> decode(const QByteArray &body, const QByteArray &contentType);

} // namespace http_body
